// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/SetupColumnView.h"

#include "core/AppVersion.h"
#include "core/Clock.h"
#include "setup/AppSearchDropdown.h"
#include "setup/DesktopNoticeLine.h"
#include "setup/PermissionBannerCard.h"
#include "setup/PermissionBannerView.h"
#include "setup/SelectedAppTile.h"
#include "setup/SessionSetupModel.h"
#include "setup/SessionSummaryLine.h"
#include "setup/SetupHeaderView.h"
#include "setup/SetupVersionButton.h"
#include "setup/StartControl.h"
#include "ui/OpacityOffsetBlurEffect.h"
#include "ui/TextLabel.h"
#include "ui/VeskTheme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vesk {

namespace {

// The chrome fade at progress c: opacity 1 − c, 90 c points up, blur 2.5 c.
constexpr double chromeRise = 90;
constexpr double chromeBlur = 2.5;

// Wraps a row in a frame whose margins give its inset; for the banner and the desktop notice it is
// this frame that is kept, measured and shown or hidden.
QWidget* padded(QWidget* row, int left, int top, int right, int bottom, QWidget* parent)
{
    auto* frame = new QWidget(parent);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(left, top, right, bottom);
    layout->addWidget(row);
    return frame;
}

} // namespace

SetupColumnView::SetupColumnView(SessionSetupModel& model, Scheduler& scheduler, const Clock& clock,
                                 const ReducedMotion& reducedMotion, const Localizer& localizer, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , scheduler_(scheduler)
    , clock_(clock)
    , reducedMotion_(reducedMotion)
    , localizer_(localizer)
{
    // The column keeps this fixed width, and the row heights reported below are computed for it.
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new SetupHeaderView(model_, localizer, this);
    column->addWidget(header_);

    auto* versionRow = new QWidget(this);
    auto* versionLayout = new QHBoxLayout(versionRow);
    versionLayout->setContentsMargins(16, 0, 0, 0);
    versionButton_ = new SetupVersionButton(appVersionString(), localizer, versionRow);
    versionLayout->addWidget(versionButton_);
    versionLayout->addStretch(1);
    column->addWidget(versionRow);
    connect(versionButton_, &QAbstractButton::clicked, &model_, &SessionSetupModel::versionButtonTapped);

    // The chrome rows take all spare height (stretch 1), which keeps the start section at the
    // bottom of the column.
    column->addWidget(makeChromeRows(localizer), 1);
    column->addWidget(makeStartSection(localizer));

    connect(&model_, &SessionSetupModel::changed, this, &SetupColumnView::refresh);
    refresh();
}

QWidget* SetupColumnView::makeChromeRows(const Localizer& localizer)
{
    const VeskTheme& theme = VeskTheme::shared();
    chromeRows_ = new QWidget(this);
    // One effect on the container fades notice, banner, search and selection area together, so
    // applyAnimationFrame moves them as a single block.
    chromeFade_ = new OpacityOffsetBlurEffect(chromeRows_);
    chromeRows_->setGraphicsEffect(chromeFade_);
    auto* rows = new QVBoxLayout(chromeRows_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    // Before the card's rows: the desktop notice, when there is one.
    if (!model_.desktopNotice().isEmpty()) {
        // Built only for a non-empty notice; without it desktopNoticeRow_ is not set and
        // desktopNoticeRowHeight reports 0.
        desktopNotice_ = new DesktopNoticeLine(model_.desktopNotice(), localizer);
        desktopNoticeRow_ = padded(desktopNotice_, 20, 8, 20, 0, chromeRows_);
        rows->addWidget(desktopNoticeRow_);
    }

    // Row 3: the permission banner.
    auto* banner = new PermissionBannerView(model_, localizer);
    // The banner row is always built; refresh shows it only while showsPermissionBanner() holds.
    bannerRow_ = padded(new PermissionBannerCard(banner, chromeRows_), 20, 10, 20, 8, chromeRows_);
    rows->addWidget(bannerRow_);

    // Row 4: the application search; its list floats over the selection area.
    search_ = new AppSearchDropdown(
        {.showsTrailingPlus = true, .reservesDropdownSpace = false},
        [this](const InstalledApp& app) { model_.addPickedApp(app); }, localizer);
    // Typing goes to the model, and refresh writes the model's search text back into the dropdown,
    // so the model holds the one current value.
    connect(search_, &AppSearchDropdown::searchTextChanged, &model_, &SessionSetupModel::setSearchText);
    rows->addWidget(padded(search_, 20, 14, 20, 10, chromeRows_));

    // Row 5: the selection area, in one of three forms.
    selectionArea_ = new QStackedWidget(chromeRows_);
    grid_ = new QWidget(selectionArea_);
    auto* gridFrame = new QVBoxLayout(grid_);
    gridFrame->setContentsMargins(0, 4, 0, 0);
    // Tiles sit in a single row, one per column, with all gridColumns columns stretching equally
    // so the tiles share the width evenly.
    gridLayout_ = new QGridLayout();
    gridLayout_->setHorizontalSpacing(4);
    gridLayout_->setVerticalSpacing(12);
    for (int columnIndex = 0; columnIndex < gridColumns; ++columnIndex) {
        gridLayout_->setColumnStretch(columnIndex, 1);
        gridLayout_->setColumnMinimumWidth(columnIndex, 10);
    }
    gridFrame->addLayout(gridLayout_);
    gridFrame->addStretch(1);

    TextStyle hintStyle;
    hintStyle.font = VeskFont::interface(12);
    hintStyle.lineLimit = 0;
    hintStyle.alignment = Qt::AlignHCenter;
    auto* hintPage = new QWidget(selectionArea_);
    auto* hintLayout = new QVBoxLayout(hintPage);
    hintLayout->setContentsMargins(0, 8, 0, 0);
    hint_ = new TextLabel(localizer.translate("SessionSetupView", "Suche oben nach Apps, die du mitnehmen willst."),
                          hintStyle, theme.textMuted, hintPage);
    hintLayout->addWidget(hint_);
    hintLayout->addStretch(1);

    // refresh turns the selection form's integer value into the page index, so these pages must
    // stay in the order of SelectionForm's values: the tile grid, the hint, and an empty page.
    selectionArea_->addWidget(grid_);
    selectionArea_->addWidget(hintPage);
    selectionArea_->addWidget(new QWidget(selectionArea_));
    rows->addWidget(padded(selectionArea_, 20, 0, 20, 0, chromeRows_), 1);
    return chromeRows_;
}

QWidget* SetupColumnView::makeStartSection(const Localizer& localizer)
{
    auto* section = new QWidget(this);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(12);
    startControl_ = new StartControl(section);
    // The model refuses a start that is not ready; refresh also disables the control until
    // isStartReady() holds.
    connect(startControl_, &QAbstractButton::clicked, &model_, &SessionSetupModel::triggerAbsorption);
    layout->addWidget(startControl_);
    summaryLine_ = new SessionSummaryLine(model_, scheduler_, clock_, localizer, section);
    layout->addWidget(summaryLine_, 0, Qt::AlignHCenter);
    return section;
}

int SetupColumnView::bannerRowHeight() const
{
    // 0 while the banner is hidden; otherwise the row's height at the column's fixed width when
    // its height depends on width, else its size hint.
    if (!model_.showsPermissionBanner())
        return 0;
    return bannerRow_->hasHeightForWidth() ? bannerRow_->heightForWidth(width) : bannerRow_->sizeHint().height();
}

int SetupColumnView::desktopNoticeRowHeight() const
{
    if (!desktopNoticeRow_)
        return 0;
    return desktopNoticeRow_->hasHeightForWidth() ? desktopNoticeRow_->heightForWidth(width)
                                                  : desktopNoticeRow_->sizeHint().height();
}

SetupColumnView::SelectionForm SetupColumnView::selectionForm() const
{
    // White space in the search counts as a search.
    if (!model_.searchText().isEmpty())
        return SelectionForm::searching;
    // The hint appears only when no selected identifier has an installed application, since
    // selectedApps() leaves those out; a selection of only uninstalled identifiers still shows the
    // hint.
    return model_.selectedApps().empty() ? SelectionForm::hint : SelectionForm::grid;
}

void SetupColumnView::setCovered(bool covered)
{
    // An unchanged state does nothing; a change refreshes so the column's enabled state follows
    // it.
    if (covered == covered_)
        return;
    covered_ = covered;
    refresh();
}

void SetupColumnView::refresh()
{
    const bool idle = model_.animator().phase() == WormveskAnimator::Phase::idle;
    // The whole column takes no input while the start animation runs or while something covers it.
    setEnabled(idle && !covered_);
    bannerRow_->setVisible(model_.showsPermissionBanner());
    // Compared first so an unchanged application list is not handed to the dropdown again on every
    // model change.
    if (search_->apps() != model_.installedApps())
        search_->setApps(model_.installedApps());
    search_->setSelectedIDs(model_.selectedBundleIDs());
    search_->setSearchText(model_.searchText());
    selectionArea_->setCurrentIndex(static_cast<int>(selectionForm()));
    rebuildTiles();
    startControl_->setEnabled(model_.isStartReady());
    applyAnimationFrame();
}

// Reuses the tile of each still-shown application by identifier, creates tiles for new ones and
// deletes the rest; going from {A, B} to {B, C} keeps B's tile, creates C's, deletes A's and emits
// tilesChanged so the flyer frames are read again.
void SetupColumnView::rebuildTiles()
{
    std::vector<InstalledApp> shown = model_.selectedApps();
    // Only as many tiles as grid columns are placed, whatever the selection holds.
    if (shown.size() > static_cast<size_t>(gridColumns))
        shown.resize(gridColumns);
    const bool hidden = model_.animator().phase() != WormveskAnimator::Phase::idle;
    std::map<QString, SelectedAppTile*> kept;
    bool added = false;
    for (size_t index = 0; index < shown.size(); ++index) {
        const InstalledApp& app = shown[index];
        SelectedAppTile* tile = nullptr;
        if (auto found = tiles_.find(app.id); found != tiles_.end()) {
            tile = found->second;
            tiles_.erase(found);
        } else {
            tile = new SelectedAppTile(
                app, scheduler_, clock_, reducedMotion_, [this, app] { model_.removeSelectedApp(app); }, localizer_,
                grid_);
            connect(tile, &SelectedAppTile::iconFrameChanged, this, &SetupColumnView::tilesChanged);
            added = true;
        }
        // Each tile is placed in row 0 at its index in scan order, so removing an application
        // moves the later tiles one column left.
        gridLayout_->addWidget(tile, 0, static_cast<int>(index), Qt::AlignTop);
        // A tile whose icon flies keeps its place but draws nothing.
        tile->setHiddenForSuction(hidden);
        kept.emplace(app.id, tile);
    }
    // What is still in tiles_ after the loop belongs to applications no longer shown.
    for (auto& [id, tile] : tiles_)
        delete tile;
    // A non-empty remainder means a tile was removed; a reordering alone emits nothing.
    const bool changedTiles = added || !tiles_.empty();
    tiles_ = std::move(kept);
    if (changedTiles)
        emit tilesChanged();
}

std::map<QString, QRectF> SetupColumnView::tileIconFrames(const QWidget* root) const
{
    std::map<QString, QRectF> frames;
    for (const auto& [id, tile] : tiles_)
        frames.emplace(id, tile->iconFrame().translated(tile->mapTo(root, QPoint())));
    return frames;
}

void SetupColumnView::applyAnimationFrame()
{
    // With chrome progress 0.5 the rows are drawn at opacity 0.5, raised 45 points and blurred by
    // 1.25; at 0 they sit unchanged.
    const double progress = model_.animator().chromeProgress().valueAt(clock_.now());
    chromeFade_->setOpacity(1 - progress);
    chromeFade_->setOffset(QPointF(0, -chromeRise * progress));
    chromeFade_->setBlurRadius(chromeBlur * progress);
}

} // namespace vesk
