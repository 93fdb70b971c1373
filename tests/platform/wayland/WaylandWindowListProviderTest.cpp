// SPDX-License-Identifier: GPL-3.0-or-later
// The window list over what a compositor tells of the windows: each window
// mapped to its entry in the list's coordinates, the popups in front, Vesk's
// own windows at their levels, a number per window for its life, the list
// built again only after a change.
#include "platform/wayland/WaylandWindowListProvider.h"
#include "platform/OwnWindowRegistering.h"
#include "platform/WindowLevel.h"
#include "platform/wayland/CompositorWindows.h"

#include <QObject>
#include <QPointer>

#include <gtest/gtest.h>

namespace vesk::platform::testing {
namespace {

// The provider is told this is Vesk's own process. The compositor window reported with it ("vesk")
// is left out of every list, and Vesk's windows come from OwnWindows instead.
constexpr ProcessID ownPID = 4242;

// The windows a compositor reports, changed by the test.
class ReportedWindows final : public CompositorWindows {
public:
    // list is what windows() returns. reads counts those calls, so a test can tell whether the
    // provider asked again or used what it had built.
    std::vector<CompositorWindow> list;
    mutable int reads = 0;

    // Replaces the reported windows and calls each handler at once, before returning. A handler
    // whose receiver has been destroyed is skipped, because its QPointer has gone null.
    void report(std::vector<CompositorWindow> windows)
    {
        list = std::move(windows);
        for (const auto& [receiver, handler] : observers_) {
            if (receiver)
                handler();
        }
    }

    QString compositorName() const override { return QStringLiteral("test"); }
    std::vector<CompositorWindow> windows() const override
    {
        ++reads;
        return list;
    }
    // Only records the observer. The returned connection is empty, so nothing can be disconnected
    // through it.
    QMetaObject::Connection observeChanges(QObject* receiver, std::function<void()> handler) const override
    {
        observers_.emplace_back(receiver, std::move(handler));
        return {};
    }
    // Reports that popups come in the window list, so the provider does not have to find them
    // another way.
    bool listsPopups() const override { return true; }
    // The calls that act on windows do nothing here. These tests only check what gets listed.
    void hideProcess(qint64) override { }
    void showProcess(qint64) override { }
    void place(const QString&, const QRect&) override { }
    void activate(const QString&) override { }
    void close(const QString&) override { }
    void holdWorkspace(bool) override { }
    void setEmergencyHotkeyHandler(std::function<void()>) override { }

private:
    mutable std::vector<std::pair<QPointer<QObject>, std::function<void()>>> observers_;
};

// Only ownWindows() has any effect: it hands back whatever the test puts in list.
class OwnWindows final : public OwnWindowRegistering {
public:
    std::vector<OwnWindowInfo> list;

    WindowNumber addOwnWindow(const OwnWindowSpec&) override { return 0; }
    bool updateOwnWindow(WindowNumber, const OwnWindowSpec&) override { return false; }
    void removeOwnWindow(WindowNumber) override { }
    void setOwnWindowRenderer(WindowNumber, OwnWindowRenderer) override { }
    void setOwnWindowHandle(WindowNumber, QWindow*) override { }
    void makeOwnWindowKey(WindowNumber) override { }
    std::optional<WindowNumber> keyOwnWindow() const override { return std::nullopt; }
    std::vector<OwnWindowInfo> ownWindows() const override { return list; }
};

// Builds a shown window whose app id is "app." plus id and whose title is "Title of " plus id. The
// helpers below depend on that title form.
CompositorWindow window(const QString& id, qint64 pid, const QRect& frame)
{
    CompositorWindow window;
    window.id = id;
    window.pid = pid;
    window.appId = QStringLiteral("app.") + id;
    window.title = QStringLiteral("Title of ") + id;
    window.frame = frame;
    window.onShownWorkspace = true;
    return window;
}

// The list carries the title under kWindowName, so removing the "Title of " prefix gives back the
// id the window was made with.
QString idOf(const QVariantMap& entry)
{
    return entry.value(kWindowName).toString().remove(QStringLiteral("Title of "));
}

// Entries without a name are Vesk's own windows, written "own" and their number in decimal, so
// 0xE0000001 shows as "own 3758096385".
QStringList namesOf(const QList<QVariantMap>& list)
{
    QStringList names;
    for (const QVariantMap& entry : list)
        names.append(entry.contains(kWindowName) ? idOf(entry)
                                                 : QStringLiteral("own %1").arg(entry.value(kWindowNumber).toUInt()));
    return names;
}

QRectF boundsOf(const QVariantMap& entry)
{
    const QVariantMap bounds = entry.value(kWindowBounds).toMap();
    return QRectF(bounds.value(QStringLiteral("X")).toDouble(), bounds.value(QStringLiteral("Y")).toDouble(),
                  bounds.value(QStringLiteral("Width")).toDouble(), bounds.value(QStringLiteral("Height")).toDouble());
}

// Skips the own windows, which have no name. Returns nullptr when nothing matches. The pointer
// stays valid only while list does.
const QVariantMap* find(const QList<QVariantMap>& list, const QString& id)
{
    const auto found = std::find_if(list.begin(), list.end(), [&](const QVariantMap& entry) {
        return entry.contains(kWindowName) && idOf(entry) == id;
    });
    return found == list.end() ? nullptr : &*found;
}

class WaylandWindowListProviderTest : public ::testing::Test {
protected:
    // The list's coordinates start at the primary output's top-left corner, (640, 0). A frame at
    // (700, 100) is therefore listed at (60, 100), and one at (0, 0) at (-640, 0).
    WaylandWindowListProviderTest()
    {
        // The primary output right of another, as a compositor may lay them out.
        screens_.setDisplays({{QStringLiteral("HEADLESS-2"), QRectF(640, 0, 1280, 720), QRectF(640, 0, 1280, 720), 1.0},
                              {QStringLiteral("HEADLESS-1"), QRectF(0, 0, 640, 480), QRectF(0, 0, 640, 480), 2.0}});
    }

    ReportedWindows compositor_;
    OwnWindows own_;
    ScreenLayout screens_;
    // Declared after the three objects it is built from, so they exist before the provider and
    // outlive it.
    WaylandWindowListProvider provider_{compositor_, own_, screens_, ownPID, QStringLiteral("Vesk")};
};

TEST_F(WaylandWindowListProviderTest, ListsEveryWindowFrontToBackWithThePopupsInFrontAndVeskAtItsLevels)
{
    CompositorWindow hidden = window(QStringLiteral("hidden"), 12, QRect(700, 10, 100, 100));
    hidden.hidden = true;
    CompositorWindow elsewhere = window(QStringLiteral("elsewhere"), 13, QRect(700, 10, 100, 100));
    elsewhere.onShownWorkspace = false;
    CompositorWindow popup = window(QStringLiteral("popup"), 11, QRect(750, 300, 120, 240));
    popup.popup = true;
    CompositorWindow background = window(QStringLiteral("background"), 14, QRect(640, 0, 1280, 720));
    background.desktopBackground = true;
    CompositorWindow panel = window(QStringLiteral("panel"), 14, QRect(640, 680, 1280, 40));
    panel.dock = true;
    CompositorWindow unnamed = window(QStringLiteral("unnamed"), 0, QRect(0, 0, 50, 50));
    unnamed.appId.clear();
    // The compositor gives the windows front to back. The list keeps that order within a level and
    // puts the levels in order: status, dock, modal panel, popups, normal windows, then the
    // desktop background.
    compositor_.report({background, window(QStringLiteral("editor"), 11, QRect(700, 100, 600, 400)), popup,
                        window(QStringLiteral("vesk"), ownPID, QRect(640, 0, 1280, 720)), hidden, elsewhere, unnamed,
                        panel});
    own_.list = {OwnWindowInfo{0xE0000001, true, true, WindowLevel::status, QRectF(10, 20, 200, 100), 0},
                 OwnWindowInfo{0xE0000002, true, false, WindowLevel::modalPanel, QRectF(0, 0, 300, 200), 0}};

    const QList<QVariantMap> all = provider_.copyWindowInfo(WindowListAll);
    EXPECT_EQ(namesOf(all),
              (QStringList{QStringLiteral("own 3758096385"), QStringLiteral("panel"), QStringLiteral("own 3758096386"),
                           QStringLiteral("popup"), QStringLiteral("editor"), QStringLiteral("hidden"),
                           QStringLiteral("elsewhere"), QStringLiteral("unnamed"), QStringLiteral("background")}));
    // Showing only what is on screen and leaving out desktop elements drops the hidden window, the
    // one elsewhere, the background and the second own window. The dock panel and the unnamed
    // window stay.
    EXPECT_EQ(namesOf(provider_.copyWindowInfo(WindowListOnScreenOnly | WindowListExcludeDesktopElements)),
              (QStringList{QStringLiteral("own 3758096385"), QStringLiteral("panel"), QStringLiteral("popup"),
                           QStringLiteral("editor"), QStringLiteral("unnamed")}));
    EXPECT_EQ(find(all, QStringLiteral("panel"))->value(kWindowLayer).toInt(), WindowLevel::dock);
    EXPECT_EQ(find(all, QStringLiteral("background"))->value(kWindowLayer).toInt(), WindowLevel::desktopIcon);

    const QVariantMap* editor = find(all, QStringLiteral("editor"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->value(kWindowOwnerPID).toInt(), 11);
    // The owner's name is the reported app id.
    EXPECT_EQ(editor->value(kWindowOwnerName).toString(), QStringLiteral("app.editor"));
    EXPECT_EQ(editor->value(kWindowLayer).toInt(), WindowLevel::normal);
    EXPECT_EQ(editor->value(kWindowAlpha).toDouble(), 1.0);
    // From the primary output's top-left corner.
    EXPECT_EQ(boundsOf(*editor), QRectF(60, 100, 600, 400));
    EXPECT_TRUE(editor->value(kWindowIsOnscreen).toBool());
    // A popup is listed ahead of the normal windows yet keeps the normal level.
    EXPECT_EQ(find(all, QStringLiteral("popup"))->value(kWindowLayer).toInt(), WindowLevel::normal);
    EXPECT_EQ(boundsOf(*find(all, QStringLiteral("unnamed"))), QRectF(-640, 0, 50, 50));
    // With no app id there is no owner name at all, not an empty one.
    EXPECT_FALSE(find(all, QStringLiteral("unnamed"))->contains(kWindowOwnerName));
    EXPECT_FALSE(find(all, QStringLiteral("hidden"))->value(kWindowIsOnscreen).toBool());
    EXPECT_FALSE(find(all, QStringLiteral("elsewhere"))->value(kWindowIsOnscreen).toBool());

    // The first entry is the own window at status level, ahead even of the dock.
    const QVariantMap& bar = all.front();
    EXPECT_EQ(bar.value(kWindowOwnerPID).toInt(), ownPID);
    EXPECT_EQ(bar.value(kWindowOwnerName).toString(), QStringLiteral("Vesk"));
    EXPECT_EQ(bar.value(kWindowLayer).toInt(), WindowLevel::status);
    // Its bottom-left frame, 20 above the primary output's 720-high bottom edge.
    EXPECT_EQ(boundsOf(bar), QRectF(10, 600, 200, 100));
    EXPECT_TRUE(bar.value(kWindowIsOnscreen).toBool());
    // Entry 2 is the second own window, at modal panel level. It is listed but not on screen.
    EXPECT_FALSE(all.at(2).value(kWindowIsOnscreen).toBool());
}

TEST_F(WaylandWindowListProviderTest, AWindowKeepsItsNumberAndTheListIsBuiltAgainOnlyAfterAChange)
{
    int told = 0;
    QObject receiver;
    // The handler should run once for each report the compositor makes.
    provider_.observeWindowListChanges(&receiver, [&] { ++told; });
    const CompositorWindow editor = window(QStringLiteral("editor"), 11, QRect(700, 100, 600, 400));
    const CompositorWindow mail = window(QStringLiteral("mail"), 12, QRect(800, 100, 300, 200));
    compositor_.report({editor, mail});
    EXPECT_EQ(told, 1);
    const QList<QVariantMap> first = provider_.copyWindowInfo(WindowListAll);
    // A second read with no report in between must give an equal list without calling windows()
    // again.
    const int readsAfterFirst = compositor_.reads;
    EXPECT_EQ(provider_.copyWindowInfo(WindowListAll), first);
    EXPECT_EQ(compositor_.reads, readsAfterFirst);

    // A new window in front; the editor moved and stacked behind the mail.
    CompositorWindow moved = editor;
    moved.frame.translate(10, 0);
    // Reported front to back: a new terminal, then the mail, then the editor, moved 10 to the
    // right.
    compositor_.report({window(QStringLiteral("terminal"), 13, QRect(640, 0, 100, 100)), mail, moved});
    EXPECT_EQ(told, 2);
    const QList<QVariantMap> second = provider_.copyWindowInfo(WindowListAll);
    EXPECT_EQ(compositor_.reads, readsAfterFirst + 1);
    ASSERT_EQ(namesOf(second),
              (QStringList{QStringLiteral("terminal"), QStringLiteral("mail"), QStringLiteral("editor")}));
    // The editor was first and is now third, and it has moved, yet it keeps its number. The mail
    // keeps its number too.
    EXPECT_EQ(second.at(2).value(kWindowNumber), first.at(0).value(kWindowNumber));
    EXPECT_EQ(second.at(1).value(kWindowNumber), first.at(1).value(kWindowNumber));
    const QSet<uint> numbers{second.at(0).value(kWindowNumber).toUInt(), second.at(1).value(kWindowNumber).toUInt(),
                             second.at(2).value(kWindowNumber).toUInt()};
    // Three different numbers, so the new terminal has not taken an existing one.
    EXPECT_EQ(numbers.size(), 3);
    // 700 + 10 - 640 = 70 from the primary output's left edge.
    EXPECT_EQ(boundsOf(second.at(2)), QRectF(70, 100, 600, 400));

    // Vesk's own windows and the outputs are read at every read: what changed there is listed too.
    own_.list = {OwnWindowInfo{0xE0000001, false, true, WindowLevel::normal, QRectF(0, 0, 100, 100), 0}};
    // Listed at once without any compositor report, and first although it is at normal level.
    EXPECT_EQ(namesOf(provider_.copyWindowInfo(WindowListAll)).front(), QStringLiteral("own 3758096385"));
    // Now one 640x480 output at the origin, the same size HEADLESS-1 had.
    screens_.setDisplays({{QStringLiteral("HEADLESS-1"), QRectF(0, 0, 640, 480), QRectF(0, 0, 640, 480), 1.0}});
    const QList<QVariantMap> third = provider_.copyWindowInfo(WindowListAll);
    // With the origin at (0, 0) the moved editor's 710 is listed unchanged.
    EXPECT_EQ(boundsOf(third.back()), QRectF(710, 100, 600, 400));
    // Counted from the new 480-high bottom edge: 480 - 0 - 100 = 380.
    EXPECT_EQ(boundsOf(third.front()), QRectF(0, 380, 100, 100));
}

} // namespace
} // namespace vesk::platform::testing
