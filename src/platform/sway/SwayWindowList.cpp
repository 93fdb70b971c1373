// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sway/SwayWindowList.h"

#include <QJsonArray>

#include <algorithm>

namespace vesk::platform {

namespace {

// Windows under this workspace are flagged as in the scratchpad and get no workspace or output,
// and the name is dropped from the visible workspaces in snapshotOf.
const QString scratchpadWorkspace = QStringLiteral("__i3_scratch");

// A missing or non-object value gives a rectangle of zeros, since QJsonValue::toInt() returns 0
// for undefined.
QRect rectOf(const QJsonValue& value)
{
    const QJsonObject rect = value.toObject();
    return QRect(rect.value(QStringLiteral("x")).toInt(), rect.value(QStringLiteral("y")).toInt(),
                 rect.value(QStringLiteral("width")).toInt(), rect.value(QStringLiteral("height")).toInt());
}

// Where a node lies in the tree, handed down while walking it.
struct Place {
    QString output;
    QString workspace;
    QRect parentRect;
    bool floating = false;
};

// Turns one leaf container into a SwayWindow, using the place its ancestors handed down for the
// workspace, the output and the parent rectangle.
SwayWindow windowOf(const QJsonObject& node, const Place& place)
{
    SwayWindow window;
    window.id = node.value(QStringLiteral("id")).toInteger();
    window.pid = node.value(QStringLiteral("pid")).toInteger();
    window.xwayland = node.value(QStringLiteral("shell")).toString() == QLatin1String("xwayland");
    // Xwayland windows carry their X11 class under window_properties instead of an app_id.
    window.appId =
        window.xwayland
            ? node.value(QStringLiteral("window_properties")).toObject().value(QStringLiteral("class")).toString()
            : node.value(QStringLiteral("app_id")).toString();
    window.title = node.value(QStringLiteral("name")).toString();
    const QRect rect = rectOf(node.value(QStringLiteral("rect")));
    const QRect decoration = rectOf(node.value(QStringLiteral("deco_rect")));
    // deco_rect is relative to the parent container, so it is moved by the parent's top-left
    // before the union. Example: parent at (100,30), rect (100,50,400,300) and deco (0,0,400,20)
    // give deco (100,30,400,20) and frame (100,30,400,320).
    window.frame = decoration.isEmpty() ? rect : rect.united(decoration.translated(place.parentRect.topLeft()));
    // window_rect is relative to the container's own rect.
    window.content = rectOf(node.value(QStringLiteral("window_rect"))).translated(rect.topLeft());
    window.focused = node.value(QStringLiteral("focused")).toBool();
    window.visible = node.value(QStringLiteral("visible")).toBool();
    window.inScratchpad = place.workspace == scratchpadWorkspace;
    window.workspace = window.inScratchpad ? QString() : place.workspace;
    window.output = window.inScratchpad ? QString() : place.output;
    // A window counts as floating if any ancestor was a floating_con or if it is one itself.
    window.floating = place.floating || node.value(QStringLiteral("type")).toString() == QLatin1String("floating_con");
    window.fullscreen = node.value(QStringLiteral("fullscreen_mode")).toInt() != 0;
    for (const QJsonValue& mark : node.value(QStringLiteral("marks")).toArray())
        window.marks.append(mark.toString());
    return window;
}

// Walks the tree depth first. An output names the place and adds its shown workspace, and a
// workspace names the place. Any node with a "shell" key is taken as a window and its children are
// not walked.
void collect(const QJsonObject& node, Place place, SwayWindowList::Snapshot& snapshot)
{
    const QString type = node.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("output")) {
        place.output = node.value(QStringLiteral("name")).toString();
        const QString shown = node.value(QStringLiteral("current_workspace")).toString();
        if (!shown.isEmpty())
            snapshot.visibleWorkspaces.append(shown);
    } else if (type == QLatin1String("workspace")) {
        place.workspace = node.value(QStringLiteral("name")).toString();
    } else if (node.contains(QStringLiteral("shell"))) {
        snapshot.windows.push_back(windowOf(node, place));
        return;
    }
    // Floating is inherited, so tiled children nested in a floating container stay floating.
    place.floating = place.floating || type == QLatin1String("floating_con");
    const QRect rect = rectOf(node.value(QStringLiteral("rect")));
    for (const QJsonValue& child : node.value(QStringLiteral("nodes")).toArray())
        collect(child.toObject(), Place{place.output, place.workspace, rect, place.floating}, snapshot);
    for (const QJsonValue& child : node.value(QStringLiteral("floating_nodes")).toArray())
        collect(child.toObject(), Place{place.output, place.workspace, rect, true}, snapshot);
}

// The output the root's focus goes to first, and the workspace it shows.
QString focusedWorkspaceOf(const QJsonObject& tree)
{
    // The root's focus array lists its children's ids, most recently focused first. An empty
    // array, or an id matching no output, gives an empty name.
    const QJsonArray focus = tree.value(QStringLiteral("focus")).toArray();
    if (focus.isEmpty())
        return {};
    const qint64 outputId = focus.first().toInteger();
    for (const QJsonValue& output : tree.value(QStringLiteral("nodes")).toArray()) {
        if (output.toObject().value(QStringLiteral("id")).toInteger() == outputId)
            return output.toObject().value(QStringLiteral("current_workspace")).toString();
    }
    return {};
}

} // namespace

SwayWindowList::SwayWindowList(SwayIpc& ipc, QObject* parent) : QObject(parent), ipc_(ipc)
{
    // Only window and workspace events start a read; any other subscribed event is ignored here.
    connect(&ipc_, &SwayIpc::event, this, [this](SwayIpc::Event type) {
        if (type == SwayIpc::Event::window || type == SwayIpc::Event::workspace)
            read();
    });
}

bool SwayWindowList::start()
{
    // Subscribing comes first so that no event falls between the read and the subscription. If the
    // subscription fails, the tree is not read.
    return ipc_.subscribe({SwayIpc::Event::window, SwayIpc::Event::workspace}) && refresh();
}

bool SwayWindowList::refresh()
{
    // This is a blocking call, unlike read. A failed call leaves the current snapshot untouched.
    const std::optional<QJsonDocument> tree = ipc_.call(SwayIpc::Message::getTree);
    if (!tree)
        return false;
    // current_ now comes from a tree that lastRead_ never saw. Clearing it keeps a later
    // asynchronous read of the older text from being skipped as unchanged.
    lastRead_.clear();
    take(*tree);
    return true;
}

// The pointer goes into current_.windows, so it is valid only until the next take replaces the
// snapshot.
const SwayWindow* SwayWindowList::window(qint64 id) const
{
    const auto found = std::find_if(current_.windows.begin(), current_.windows.end(),
                                    [id](const SwayWindow& window) { return window.id == id; });
    return found == current_.windows.end() ? nullptr : &*found;
}

// Returns copies in tree order; an empty vector when the process has no window.
std::vector<SwayWindow> SwayWindowList::windowsOf(qint64 pid) const
{
    std::vector<SwayWindow> found;
    std::copy_if(current_.windows.begin(), current_.windows.end(), std::back_inserter(found),
                 [pid](const SwayWindow& window) { return window.pid == pid; });
    return found;
}

SwayWindowList::Snapshot SwayWindowList::snapshotOf(const QJsonObject& tree)
{
    Snapshot snapshot;
    collect(tree, Place{}, snapshot);
    snapshot.visibleWorkspaces.removeAll(scratchpadWorkspace);
    snapshot.focusedWorkspace = focusedWorkspaceOf(tree);
    return snapshot;
}

// Keeps at most one get_tree request in flight. Any number of read calls made while it is pending
// set readAgain_ once. Example: three events during a read give exactly one more read.
void SwayWindowList::read()
{
    if (reading_) {
        readAgain_ = true;
        return;
    }
    reading_ = true;
    ipc_.sendForPayload(SwayIpc::Message::getTree, {}, [this](const QByteArray& tree) {
        // reading_ is cleared before take emits changed, so a read called from a changed handler
        // starts a new request instead of only setting the flag.
        reading_ = false;
        // Byte-identical text skips parsing and comparison.
        if (tree != lastRead_) {
            lastRead_ = tree;
            take(QJsonDocument::fromJson(tree));
        }
        // The flag is reset before read runs again, so the next round starts from false.
        if (std::exchange(readAgain_, false))
            read();
    });
}

void SwayWindowList::take(const QJsonDocument& tree)
{
    // A tree with no change in windows, visible workspaces or focused workspace emits nothing.
    Snapshot snapshot = snapshotOf(tree.object());
    if (snapshot.windows == current_.windows && snapshot.visibleWorkspaces == current_.visibleWorkspaces
        && snapshot.focusedWorkspace == current_.focusedWorkspace)
        return;
    // current_ is replaced before the signal, so handlers see the new state through the accessors
    // and the old one through `before`.
    const Snapshot before = std::exchange(current_, std::move(snapshot));
    emit changed(before);
}

} // namespace vesk::platform
