// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/StageVeskSidebarControlView.h"

#include "panels/StageVeskAppTile.h"
#include "panels/StageVeskCard.h"
#include "panels/StageVeskDrawing.h"
#include "panels/StageVeskPalette.h"
#include "settings/VeskDefaultsStore.h"
#include "stage/StageVeskService.h"
#include "ui/FilledButton.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk {

namespace {

using namespace stagepalette;

} // namespace

// Stores its dependencies and indexes the installed applications by identifier. It builds the
// header, the scrollable list with its parked title, the footer and the trailing line, then
// connects state and aging changes to `refresh` and fills the list once.
StageVeskSidebarControlView::StageVeskSidebarControlView(StageVeskService& stage, DisplayNameProvider displayName,
                                                         VeskDefaultsStore& defaults, StageVeskScreenID screenID,
                                                         bool isCollapsed, std::function<void()> onToggleCollapsed,
                                                         const std::vector<InstalledApp>& installedApps, Clock& clock,
                                                         const Localizer& localizer, QWidget* parent)
    : QWidget(parent)
    , stage_(&stage)
    , displayName_(std::move(displayName))
    , defaults_(&defaults)
    , screenID_(screenID)
    , isCollapsed_(isCollapsed)
    , onToggleCollapsed_(std::move(onToggleCollapsed))
    , clock_(clock)
    , localizer_(localizer)
{
    // Of two entries with the same identifier the earlier one wins.
    for (const InstalledApp& app : installedApps)
        installedApps_.emplace(app.id, app);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(makeHeader(localizer), 0, Qt::AlignLeft);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(stageScrollAreaStyleSheet());
    // The bar's width is the panel's, whatever the list would like.
    scroll->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    auto* listHolder = new QWidget;
    list_ = new QVBoxLayout(listHolder);
    // Collapsed, a tile fills the bar but for 5 pt on either side.
    const int listPadding = isCollapsed ? 5 : 8;
    list_->setContentsMargins(listPadding, 0, listPadding, 0);
    list_->setSpacing(6);
    // Created once and kept for the view's lifetime. `refresh` adds it back into the list between
    // the queued and parked tiles; clearing the layout deletes only its layout item, not the
    // label.
    parkedTitle_ = stageLabel(localizer.translate("StageVeskSidebarControlView", "GEPARKT"),
                              stageFont(9, QFont::DemiBold, true, 1.2), white(0.45), listHolder);
    parkedTitle_->setContentsMargins(0, 8, 0, 0);
    scroll->setWidget(listHolder);
    column->addWidget(scroll, 1);

    footer_ = stageLabel(localizer.translate("StageVeskSidebarControlView", "Klick: auf Bühne"),
                         stageFont(10, QFont::Medium, true), white(0.35), this);
    footer_->setContentsMargins(10, 0, 10, 12);
    column->addWidget(footer_);
    // `isCollapsed_` is set only at construction, so collapsing or expanding does not change this
    // view. The footer, like the header's queue count, stays hidden in a collapsed bar.
    footer_->setVisible(!isCollapsed);

    // The trailing line lies over the content.
    trailingLine_ = new StageVeskCard(0, white(0.08), Qt::transparent, this);

    // `stateChanged` fires often. `refresh` compares before it rebuilds, which keeps these calls
    // cheap.
    connect(&stage, &StageVeskService::stateChanged, this, &StageVeskSidebarControlView::refresh);
    connect(&defaults, &VeskDefaultsStore::stageVeskAgingMinutesChanged, this, &StageVeskSidebarControlView::refresh);
    refresh();
}

// Holds the queue count and the collapse toggle. Glyph and accessible name are chosen once from
// `isCollapsed_`. The toggle only calls `onToggleCollapsed_` and never changes the view's own
// state.
QWidget* StageVeskSidebarControlView::makeHeader(const Localizer& localizer)
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    const int horizontal = isCollapsed_ ? 12 : 10;
    row->setContentsMargins(horizontal, 12, horizontal, 0);
    row->setSpacing(6);
    queueCount_ = stageLabel({}, stageFont(9, QFont::DemiBold, true, 1.4), white(0.55), header);
    queueCount_->setVisible(!isCollapsed_);
    row->addWidget(queueCount_);

    FilledButton::Look look;
    look.textStyle.font = stageFont(12, QFont::DemiBold);
    look.textColor = white(0.72);
    look.fill = white(0.08);
    look.cornerRadius = 6;
    auto* toggle = new FilledButton(isCollapsed_ ? QStringLiteral("›") : QStringLiteral("‹"), look, header);
    toggle->setFixedSize(22, 22);
    toggle->setAccessibleName(isCollapsed_
                                  ? localizer.translate("StageVeskSidebarControlView", "Apps-Leiste aufklappen")
                                  : localizer.translate("StageVeskSidebarControlView", "Apps-Leiste einklappen"));
    connect(toggle, &FilledButton::clicked, this, [this] {
        if (onToggleCollapsed_)
            onToggleCollapsed_();
    });
    row->addWidget(toggle);
    return header;
}

// Queued entries come first, each with its stale flag from the state. Parked entries follow and
// are never marked stale. For example, queue [A, B] and parked [C] give A, B, C.
std::vector<StageVeskSidebarControlView::Listed> StageVeskSidebarControlView::listed(const StageVeskState& state,
                                                                                     StageVeskScreenID screenID,
                                                                                     const QDateTime& now,
                                                                                     double agingSeconds)
{
    std::vector<Listed> listed;
    for (const QString& bundleID : state.queuedBundleIDs(screenID))
        listed.push_back(Listed{*state.app(bundleID), state.isStale(bundleID, now, agingSeconds)});
    for (const QString& bundleID : state.parkedBundleIDs(screenID))
        listed.push_back(Listed{*state.app(bundleID), false});
    return listed;
}

// The status is chosen in this order: parked, then stale, then queued. Only stale tiles get
// `staleYellow`; all others keep the dim white set first. The icon is set only when the installed
// list knows the identifier; otherwise the content's default icon stays.
std::vector<StageVeskSidebarControlView::Tile>
StageVeskSidebarControlView::tiles(const std::vector<Listed>& listed, bool isCollapsed,
                                   const DisplayNameProvider& displayName,
                                   const std::map<QString, InstalledApp>& installedApps, const Localizer& localizer)
{
    std::vector<Tile> tiles;
    for (const Listed& entry : listed) {
        const QString& bundleID = entry.app.bundleID;
        StageVeskAppTile::Content content;
        content.displayName = displayName(bundleID);
        if (const auto installed = installedApps.find(bundleID); installed != installedApps.end())
            content.icon = installed->second.icon;
        content.isParked = entry.app.isParked;
        content.isCollapsed = isCollapsed;
        content.statusColor = white(0.40);
        if (content.isParked) {
            content.status = localizer.translate("StageVeskSidebarControlView", "geparkt");
        } else if (entry.isStale) {
            content.status = localizer.translate("StageVeskSidebarControlView", "Brauchst du das noch?");
            content.statusColor = staleYellow();
        } else {
            content.status = localizer.translate("StageVeskSidebarControlView", "in Queue");
        }
        tiles.push_back(Tile{bundleID, content});
    }
    return tiles;
}

// The tile is parented to the list's holder widget. Its click copies the identifier and asks the
// stage to restore that application onto this bar's screen. `tiles_` holds a `QPointer`, so a tile
// deleted elsewhere reads as null.
void StageVeskSidebarControlView::addTile(const Tile& tile)
{
    auto* button = new StageVeskAppTile(tile.content, list_->parentWidget());
    connect(button, &StageVeskAppTile::clicked, this, [this, bundleID = tile.bundleID] {
        if (stage_)
            stage_->restoreFromQueue(bundleID, screenID_);
    });
    tiles_.emplace_back(button);
    // Collapsed, tiles are centred horizontally; expanded, they take the layout's default
    // alignment.
    list_->addWidget(button, 0, isCollapsed_ ? Qt::AlignHCenter : Qt::Alignment());
}

// A dragged window changes the stage's state on every frame, but not what
// the bar lists: the bar looks up its texts only when the listing changed,
// and rebuilds the tiles only when what they show changed. The old tiles go
// once their events are done: the click of one of them may be what changed
// the state.
void StageVeskSidebarControlView::refresh()
{
    if (!stage_ || !defaults_)
        return;
    // The aging setting is in minutes and `listed` wants seconds: 15 minutes gives 900.
    std::vector<Listed> listing =
        listed(stage_->state(), screenID_, clock_.now(), double(defaults_->stageVeskAgingMinutes()) * 60);
    // Before the first refresh, `shownListing_` is empty and never equals a listing, so the first
    // call always builds.
    if (listing == shownListing_)
        return;
    std::vector<Tile> shown = tiles(listing, isCollapsed_, displayName_, installedApps_, localizer_);
    // The count covers every entry not parked. It is passed as the `%n` argument, so the
    // translation can pick its plural form.
    const auto queued =
        std::count_if(listing.begin(), listing.end(), [](const Listed& entry) { return !entry.app.isParked; });
    queueCount_->setText(localizer_.translate("StageVeskSidebarControlView", "QUEUE · %n", nullptr, int(queued)));
    shownListing_ = std::move(listing);
    // Texts and names may change without changing the tiles; in that case only the header was
    // updated.
    if (shown == builtTiles_)
        return;

    // Old tiles are hidden at once but deleted only after pending events, so a tile whose click
    // triggered this refresh is not destroyed inside its own handler.
    for (const QPointer<StageVeskAppTile>& tile : tiles_) {
        if (tile) {
            tile->hide();
            tile->deleteLater();
        }
    }
    tiles_.clear();
    // Frees every layout item, including the stretch added at the end of the last build. The
    // widgets those items held are not deleted.
    while (QLayoutItem* item = list_->takeAt(0))
        delete item;

    // `listed` puts all queued entries before the parked ones, so the first parked tile splits the
    // list in two.
    const auto firstParked =
        std::find_if(shown.begin(), shown.end(), [](const Tile& tile) { return tile.content.isParked; });
    for (auto tile = shown.begin(); tile != firstParked; ++tile)
        addTile(*tile);
    // The parked ones have a title only when the bar is expanded.
    const bool showParkedTitle = firstParked != shown.end() && !isCollapsed_;
    if (showParkedTitle)
        list_->addWidget(parkedTitle_);
    parkedTitle_->setVisible(showParkedTitle);
    for (auto tile = firstParked; tile != shown.end(); ++tile)
        addTile(*tile);
    list_->addStretch(1);
    builtTiles_ = std::move(shown);
}

// Converts each `QPointer` to a plain pointer. A tile already destroyed comes back as null. Tiles
// waiting for deletion are no longer in `tiles_`.
std::vector<StageVeskAppTile*> StageVeskSidebarControlView::tileButtons() const
{
    std::vector<StageVeskAppTile*> shown;
    for (const QPointer<StageVeskAppTile>& tile : tiles_)
        shown.push_back(tile);
    return shown;
}

QString StageVeskSidebarControlView::headerText() const
{
    // A collapsed bar hides the count, so it reports an empty header.
    return queueCount_->isHidden() ? QString() : queueCount_->text();
}

bool StageVeskSidebarControlView::showsParkedTitle() const
{
    return !parkedTitle_->isHidden();
}

bool StageVeskSidebarControlView::showsFooter() const
{
    return !footer_->isHidden();
}

void StageVeskSidebarControlView::paintEvent(QPaintEvent*)
{
    // Fills the whole widget with near-opaque black on every paint. The child widgets paint over
    // it.
    QPainter painter(this);
    painter.fillRect(rect(), black(0.88));
}

void StageVeskSidebarControlView::resizeEvent(QResizeEvent* event)
{
    // Keeps the one-pixel line on the right edge at full height. `raise` puts it above the scroll
    // area, which is why the line sits outside the layout.
    QWidget::resizeEvent(event);
    trailingLine_->setGeometry(width() - 1, 0, 1, height());
    trailingLine_->raise();
}

} // namespace vesk
