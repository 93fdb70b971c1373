// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/SoftwareUpdateView.h"

#include "core/AppVersion.h"
#include "ui/Shapes.h"
#include "ui/StyleSheetColor.h"
#include "ui/TextLabel.h"
#include "ui/VeskFont.h"
#include "ui/WormveskSymbol.h"
#include "update/SoftwareUpdateService.h"
#include "update/UpdatePanelText.h"
#include "update/UpdateProgressBar.h"
#include "update/UpdateSpinner.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

namespace {

// The tile is 52 px and the symbol 48 px, so the placement below insets the symbol by (52 − 48) /
// 2 = 2 px on each side.
constexpr int tileSide = 52;
constexpr double symbolSize = 48;
// The panel's content width less the notes box's padding, the bullet and its spacing.
constexpr int notesTextWidth = 384 - 2 * 22 - 2 * 13 - 5 - 9;

// A vertical layout with no margins. With an owner it becomes that widget's layout; with nullptr
// it is meant to be nested in another layout.
QVBoxLayout* column(QWidget* owner, int spacing)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Never given an owner: the caller adds it to a layout or sets it on a widget.
QHBoxLayout* row(int spacing)
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QLabel* symbolLabel(Symbol symbol, double pointSize, const QColor& color, QFont::Weight weight = QFont::Normal)
{
    auto* view = new QLabel;
    view->setPixmap(symbolPixmap(symbol, pointSize, color, weight, 2.0));
    view->setAttribute(Qt::WA_TranslucentBackground);
    return view;
}

// The radius is half the side, so the square frame draws as a circle. A 6 px side gives a 3 px
// radius.
QFrame* dot(const QColor& color, int side)
{
    auto* view = new QFrame;
    view->setFixedSize(side, side);
    view->setStyleSheet(
        QStringLiteral("QFrame { background: %1; border-radius: %2px; }").arg(styleSheetColor(color)).arg(side / 2.0));
    return view;
}

// The badge's dot colour by phase: accent while the flow runs, ok when it
// ended well, danger for an error.
QColor badgeColor(SoftwareUpdateViewModel::Phase phase, const VeskTheme& theme)
{
    using Phase = SoftwareUpdateViewModel::Phase;
    // Every phase not named here, such as checking or downloading, takes the accent colour.
    switch (phase) {
    case Phase::ready:
    case Phase::upToDate:
        return theme.ok;
    case Phase::error:
        return theme.danger;
    default:
        return theme.accent;
    }
}

QString badgeTitle(SoftwareUpdateViewModel::Phase phase)
{
    using Phase = SoftwareUpdateViewModel::Phase;
    // idle shares the checking title, just as showSection shows the checking section for idle.
    switch (phase) {
    case Phase::idle:
    case Phase::checking:
        return QStringLiteral("Suche nach Updates");
    case Phase::available:
        return QStringLiteral("Update verfügbar");
    case Phase::downloading:
        return QStringLiteral("Wird geladen");
    case Phase::ready:
        return QStringLiteral("Bereit zur Installation");
    case Phase::upToDate:
        return QStringLiteral("Aktuell");
    case Phase::error:
        return QStringLiteral("Fehler");
    }
    // Reached only for a value outside the enumeration's named cases.
    return {};
}

} // namespace

// Builds the header and then one section per phase, stacked in a single column. refresh then
// leaves only one of them visible. The overlay builds a new view each time the model is presented,
// so values taken here, such as autoUpdatesEnabled, hold for as long as this panel stays up.
SoftwareUpdateView::SoftwareUpdateView(SoftwareUpdateService& service, bool autoUpdatesEnabled, const VeskTheme& theme,
                                       const Environment& environment, QWidget* parent)
    : QWidget(parent)
    , service_(service)
    , model_(service.viewModel())
    , autoUpdatesEnabled_(autoUpdatesEnabled)
    , theme_(theme)
    , localizer_(environment.localizer)
{
    // The width is fixed, and fitHeight measures height at this same panelWidth.
    setFixedWidth(panelWidth);
    setAttribute(Qt::WA_TranslucentBackground);
    QVBoxLayout* content = column(this, 0);
    // The 22 px side margins are the ones notesTextWidth subtracts twice.
    content->setContentsMargins(22, 20, 22, 20);
    content->addLayout(makeHeader(environment));
    content->addSpacing(15);
    // The list's order is the order the sections take in the column. idle has no section of its
    // own.
    sections_ = {
        {Phase::checking, makeCheckingSection(environment)},
        {Phase::available, makeAvailableSection()},
        {Phase::downloading, makeDownloadingSection()},
        {Phase::ready, makeReadySection()},
        {Phase::upToDate, makeUpToDateSection()},
        {Phase::error, makeErrorSection()},
    };
    for (const auto& [phase, section] : sections_)
        content->addWidget(section);

    // Each of the five model signals runs a full refresh, which rebuilds every text, not just the
    // one that changed.
    for (auto changed : {&SoftwareUpdateViewModel::phaseChanged, &SoftwareUpdateViewModel::progressChanged,
                         &SoftwareUpdateViewModel::downloadedBytesChanged, &SoftwareUpdateViewModel::updateInfoChanged,
                         &SoftwareUpdateViewModel::errorMessageChanged})
        connect(&model_, changed, this, &SoftwareUpdateView::refresh);
    // The first refresh fills the texts and picks the section for the model's phase at the moment
    // the panel is built.
    refresh();
}

SoftwareUpdateView::~SoftwareUpdateView() = default;

TextLabel* SoftwareUpdateView::makeLabel(const QString& text, double pointSize, QFont::Weight weight,
                                         const QColor& color, int lineLimit, double lineSpacing)
{
    return new TextLabel(
        text, {.font = VeskFont::interface(pointSize, weight), .lineLimit = lineLimit, .lineSpacing = lineSpacing},
        color);
}

QLayout* SoftwareUpdateView::makeHeader(const Environment& environment)
{
    QHBoxLayout* header = row(13);
    header->setAlignment(Qt::AlignTop);

    auto* tile = new QFrame;
    // The id selector in the style sheet styles only the tile itself, not the symbol inside it.
    tile->setObjectName(QStringLiteral("iconTile"));
    tile->setFixedSize(tileSide, tileSide);
    tile->setStyleSheet(
        QStringLiteral("#iconTile { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2);"
                       " border: 1px solid %3; border-radius: 12px; }")
            .arg(styleSheetColor(theme_.panelTop), styleSheetColor(theme_.panelBottom),
                 styleSheetColor(theme_.hairlineStrong)));
    auto* symbol = new WormveskSymbol(environment.clock, environment.scheduler, environment.reducedMotion,
                                      WormveskStyle::solar, symbolSize, true, tile);
    symbol->setGeometry((tileSide - static_cast<int>(symbolSize)) / 2, (tileSide - static_cast<int>(symbolSize)) / 2,
                        static_cast<int>(symbolSize), static_cast<int>(symbolSize));
    header->addWidget(tile, 0, Qt::AlignTop);

    QVBoxLayout* names = column(nullptr, 3);
    names->addWidget(
        makeLabel(localizer_.translate("SoftwareUpdateView", "VESK"), 15, QFont::DemiBold, theme_.textPrimary));
    auto* badge = new QFrame;
    badge->setObjectName(QStringLiteral("badge"));
    QHBoxLayout* badgeRow = row(5);
    badge->setLayout(badgeRow);
    badgeRow->setContentsMargins(8, 2, 8, 2);
    badgeDot_ = dot(theme_.accent, 6);
    badgeRow->addWidget(badgeDot_, 0, Qt::AlignVCenter);
    badgeTitle_ = makeLabel({}, 10.5, QFont::DemiBold, theme_.textSecondary);
    badgeRow->addWidget(badgeTitle_, 0, Qt::AlignVCenter);
    // The radius is half the badge's size-hint height, which gives rounded pill ends. It is
    // measured once, while the title is still empty, and later texts change only the badge's
    // width.
    badge->setStyleSheet(QStringLiteral("#badge { background: %1; border: 1px solid %2; border-radius: %3px; }")
                             .arg(styleSheetColor(theme_.inset), styleSheetColor(theme_.hairline))
                             .arg(badge->sizeHint().height() / 2));
    names->addWidget(badge, 0, Qt::AlignLeft);
    header->addLayout(names);
    header->addStretch(1);

    auto* close = new QPushButton;
    close->setIcon(symbolPixmap(Symbol::xmark, 12, theme_.textMuted, QFont::Medium, 2.0));
    // The icon box is the 12 pt symbol's side, rounded up to whole pixels.
    const int side = static_cast<int>(std::ceil(symbolSide(12)));
    close->setIconSize(QSize(side, side));
    close->setToolTip(localizer_.translate("SoftwareUpdateView", "Schließen"));
    close->setAccessibleName(localizer_.translate("SoftwareUpdateView", "Schließen"));
    close->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; }"));
    close->setCursor(Qt::PointingHandCursor);
    close->setFocusPolicy(Qt::NoFocus);
    // The close button ends the flow through the driver, just as a click on the overlay's dimming
    // does.
    connect(close, &QPushButton::clicked, this, &SoftwareUpdateView::dismiss);
    header->addWidget(close, 0, Qt::AlignTop);
    return header;
}

// Lays out a secondary button with a border and an accent primary button. The primary has stretch
// 1 and an Expanding policy, so it takes all the width the secondary leaves.
QLayout* SoftwareUpdateView::makeActionRow(const QString& secondaryTitle, const std::function<void()>& secondary,
                                           const QString& primaryTitle, std::optional<Symbol> primarySymbol,
                                           const std::function<void()>& primary)
{
    QHBoxLayout* actions = row(9);
    auto* secondaryButton = new QPushButton(secondaryTitle);
    secondaryButton->setFont(VeskFont::interface(12.5, QFont::Medium));
    secondaryButton->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2; border-radius: 9px;"
                       " padding: 9px 18px; }")
            .arg(styleSheetColor(theme_.textSecondary), styleSheetColor(theme_.hairlineStrong)));
    // The primary button takes the room the secondary leaves.
    auto* primaryButton = new QPushButton(primaryTitle);
    primaryButton->setFont(VeskFont::interface(12.5, QFont::DemiBold));
    primaryButton->setStyleSheet(
        QStringLiteral(
            "QPushButton { color: %1; background: %2; border: none; border-radius: 9px; padding: 9px 12px; }")
            .arg(styleSheetColor(theme_.accentText), styleSheetColor(theme_.accent)));
    if (primarySymbol) {
        primaryButton->setIcon(symbolPixmap(*primarySymbol, 12, theme_.accentText, QFont::DemiBold, 2.0));
        const int side = static_cast<int>(std::ceil(symbolSide(12)));
        primaryButton->setIconSize(QSize(side, side));
    }
    // Neither button takes keyboard focus, and both show the pointing hand cursor.
    for (QPushButton* button : {secondaryButton, primaryButton}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::NoFocus);
    }
    primaryButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The functions are copied into connections whose context is this view, so they stop being
    // called once the view is gone.
    connect(secondaryButton, &QPushButton::clicked, this, secondary);
    connect(primaryButton, &QPushButton::clicked, this, primary);
    actions->addWidget(secondaryButton);
    actions->addWidget(primaryButton, 1);
    return actions;
}

// A borderless text button with no padding, used in the up-to-date footer.
QPushButton* SoftwareUpdateView::makeTextButton(const QString& title, const QColor& color)
{
    auto* button = new QPushButton(title);
    button->setFont(VeskFont::interface(12.5, QFont::DemiBold));
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 0; }")
            .arg(styleSheetColor(color)));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QWidget* SoftwareUpdateView::makeCheckingSection(const Environment& environment)
{
    auto* section = new QWidget;
    QVBoxLayout* layout = column(section, 0);
    QHBoxLayout* line = row(11);
    line->addWidget(new UpdateSpinner(environment.clock, environment.scheduler, environment.reducedMotion,
                                      theme_.textSecondary),
                    0, Qt::AlignVCenter);
    line->addWidget(makeLabel(localizer_.translate("SoftwareUpdateView", "Suche nach Updates …"), 15, QFont::DemiBold,
                              theme_.textPrimary),
                    1, Qt::AlignVCenter);
    layout->addLayout(line);
    return section;
}

QWidget* SoftwareUpdateView::makeAvailableSection()
{
    auto* section = new QWidget;
    QVBoxLayout* layout = column(section, 0);
    // availableTitle_ and availableDetail_ start empty; refreshAvailable fills them.
    availableTitle_ = makeLabel({}, 16, QFont::DemiBold, theme_.textPrimary);
    layout->addWidget(availableTitle_);
    layout->addSpacing(3);
    availableDetail_ = makeLabel({}, 11.5, QFont::Normal, theme_.textDim);
    layout->addWidget(availableDetail_);
    layout->addSpacing(14);

    auto* notes = new QFrame;
    notes->setObjectName(QStringLiteral("notes"));
    notes->setStyleSheet(QStringLiteral("#notes { background: %1; border: 1px solid %2; border-radius: 10px; }")
                             .arg(styleSheetColor(theme_.inset), styleSheetColor(theme_.hairline)));
    // The caption is item 0 of notesColumn_. refreshAvailable keeps that item and replaces
    // everything after it.
    notesColumn_ = column(notes, 9);
    notesColumn_->setContentsMargins(13, 12, 13, 12);
    TextLabel* caption = makeLabel(localizer_.translate("SoftwareUpdateView", "NEU IN DIESER VERSION"), 10.5,
                                   QFont::DemiBold, theme_.textDim);
    TextStyle captionStyle = caption->style();
    captionStyle.tracking = 0.5;
    caption->setStyle(captionStyle);
    notesColumn_->addWidget(caption);
    layout->addWidget(notes);
    layout->addSpacing(18);
    // "Später" only dismisses. "Jetzt aktualisieren" asks the driver to install the offered
    // update.
    layout->addLayout(makeActionRow(
        QStringLiteral("Später"), [this] { dismiss(); }, QStringLiteral("Jetzt aktualisieren"), Symbol::arrowDownCircle,
        [this] { install(); }));
    return section;
}

QWidget* SoftwareUpdateView::makeDownloadingSection()
{
    auto* section = new QWidget;
    QVBoxLayout* layout = column(section, 0);
    downloadingTitle_ = makeLabel({}, 15, QFont::DemiBold, theme_.textPrimary);
    layout->addWidget(downloadingTitle_);
    layout->addSpacing(16);
    progressBar_ = new UpdateProgressBar(theme_);
    layout->addWidget(progressBar_);
    layout->addSpacing(9);
    QHBoxLayout* bytes = row(6);
    byteText_ = makeLabel({}, 11.5, QFont::Normal, theme_.textDim);
    percentText_ = makeLabel({}, 11.5, QFont::DemiBold, theme_.textSecondary);
    TextStyle percentStyle = percentText_->style();
    percentStyle.alignment = Qt::AlignRight;
    percentText_->setStyle(percentStyle);
    bytes->addWidget(byteText_, 0, Qt::AlignVCenter);
    bytes->addStretch(1);
    bytes->addWidget(percentText_, 0, Qt::AlignVCenter);
    layout->addLayout(bytes);
    layout->addSpacing(18);
    // The panel has no background mode of its own: both end the flow here,
    // and the updater decides what goes on.
    layout->addLayout(makeActionRow(
        QStringLiteral("Abbrechen"), [this] { dismiss(); }, QStringLiteral("Im Hintergrund"), std::nullopt,
        [this] { dismiss(); }));
    return section;
}

QWidget* SoftwareUpdateView::makeReadySection()
{
    auto* section = new QWidget;
    QVBoxLayout* layout = column(section, 0);
    layout->addWidget(makeLabel(localizer_.translate("SoftwareUpdateView", "Update bereit"), 15, QFont::DemiBold,
                                theme_.textPrimary));
    layout->addSpacing(6);
    // readyText_ is filled on each refresh with the offered display version.
    readyText_ = makeLabel({}, 12.5, QFont::Normal, theme_.textSecondary, 0, 3);
    layout->addWidget(readyText_);
    layout->addSpacing(18);
    // "Später neu starten" only dismisses. "Jetzt neu starten" asks the driver to install and
    // relaunch.
    layout->addLayout(makeActionRow(
        QStringLiteral("Später neu starten"), [this] { dismiss(); }, QStringLiteral("Jetzt neu starten"),
        Symbol::arrowClockwise, [this] { installAndRelaunch(); }));
    return section;
}

QWidget* SoftwareUpdateView::makeUpToDateSection()
{
    auto* section = new QWidget;
    QVBoxLayout* layout = column(section, 0);
    layout->addSpacing(2);
    QHBoxLayout* status = row(11);
    status->addWidget(symbolLabel(Symbol::checkmarkCircle, 24, theme_.ok), 0, Qt::AlignVCenter);
    QVBoxLayout* texts = column(nullptr, 3);
    texts->addWidget(makeLabel(localizer_.translate("SoftwareUpdateView", "Du bist auf dem neuesten Stand"), 15,
                               QFont::DemiBold, theme_.textPrimary));
    // The version shown is the running one from appVersionString, set once when the section is
    // built.
    texts->addWidget(makeLabel(
        localizer_.translate("SoftwareUpdateView", "VESK %1 — zuletzt geprüft gerade eben").arg(appVersionString()), 12,
        QFont::Normal, theme_.textDim));
    status->addLayout(texts, 1);
    layout->addLayout(status);
    layout->addSpacing(14);
    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(
        QStringLiteral("QFrame { background: %1; border: none; }").arg(styleSheetColor(theme_.hairline)));
    layout->addWidget(divider);
    layout->addSpacing(14);
    QHBoxLayout* footer = row(0);
    // The on/off state comes from the value handed to the constructor. It does not follow a
    // setting changed while this panel is up.
    const QString state = autoUpdatesEnabled_ ? localizer_.translate("SoftwareUpdateView", "An")
                                              : localizer_.translate("SoftwareUpdateView", "Aus");
    footer->addWidget(makeLabel(localizer_.translate("SoftwareUpdateView", "Automatische Updates · %1").arg(state),
                                11.5, QFont::Normal, theme_.textDim),
                      0, Qt::AlignVCenter);
    footer->addStretch(1);
    QPushButton* again =
        makeTextButton(localizer_.translate("SoftwareUpdateView", "Erneut prüfen"), theme_.textSecondary);
    connect(again, &QPushButton::clicked, this, &SoftwareUpdateView::checkAgain);
    footer->addWidget(again, 0, Qt::AlignVCenter);
    footer->addSpacing(12);
    QPushButton* close = makeTextButton(localizer_.translate("SoftwareUpdateView", "Schließen"), theme_.accent);
    connect(close, &QPushButton::clicked, this, &SoftwareUpdateView::dismiss);
    footer->addWidget(close, 0, Qt::AlignVCenter);
    layout->addLayout(footer);
    return section;
}

QWidget* SoftwareUpdateView::makeErrorSection()
{
    auto* section = new QWidget;
    QVBoxLayout* layout = column(section, 0);
    layout->addSpacing(2);
    QHBoxLayout* status = row(11);
    status->addWidget(symbolLabel(Symbol::exclamationmarkTriangle, 22, theme_.danger), 0, Qt::AlignVCenter);
    QVBoxLayout* texts = column(nullptr, 3);
    texts->addWidget(makeLabel(localizer_.translate("SoftwareUpdateView", "Update fehlgeschlagen"), 15, QFont::DemiBold,
                               theme_.textPrimary));
    // Set on each refresh to the model's error message, or "Unbekannter Fehler." when there is
    // none.
    errorMessage_ = makeLabel({}, 12, QFont::Normal, theme_.textDim, 0);
    texts->addWidget(errorMessage_);
    status->addLayout(texts, 1);
    layout->addLayout(status);
    layout->addSpacing(18);
    // "Erneut prüfen" goes through the service, so it is logged as a check the user asked for.
    layout->addLayout(makeActionRow(
        QStringLiteral("Schließen"), [this] { dismiss(); }, QStringLiteral("Erneut prüfen"), std::nullopt,
        [this] { checkAgain(); }));
    return section;
}

// All sections' texts are refreshed whatever the phase, and showSection runs last, so fitHeight
// measures with the new texts in place.
void SoftwareUpdateView::refresh()
{
    const Phase phase = model_.phase();
    refreshBadge(phase);
    refreshAvailable();
    refreshDownloading();
    // Without update info the version is empty, and the sentence is filled with an empty string.
    const QString displayVersion = model_.updateInfo() ? model_.updateInfo()->displayVersion : QString();
    readyText_->setText(localizer_
                            .translate("SoftwareUpdateView",
                                       "VESK %1 ist heruntergeladen. Neu starten, um die Installation abzuschließen — "
                                       "deine laufende Session bleibt erhalten.")
                            .arg(displayVersion));
    errorMessage_->setText(
        model_.errorMessage().value_or(localizer_.translate("SoftwareUpdateView", "Unbekannter Fehler.")));
    showSection(phase);
}

// Exactly one section is visible afterwards, and the panel's height is fitted to it.
void SoftwareUpdateView::showSection(Phase phase)
{
    // Before the first check reports, the panel shows the check.
    const Phase shown = phase == Phase::idle ? Phase::checking : phase;
    for (const auto& [sectionPhase, section] : sections_)
        section->setVisible(sectionPhase == shown);
    fitHeight();
}

void SoftwareUpdateView::refreshBadge(Phase phase)
{
    badgeTitle_->setText(badgeTitle(phase));
    // The badge takes its new width with the panel's next layout pass, not
    // one event later.
    badgeTitle_->parentWidget()->layout()->activate();
    // The radius of 3 px is half of the 6 px dot built in makeHeader. Restyling it to the phase's
    // colour must keep that radius, or the dot would lose its round shape.
    badgeDot_->setStyleSheet(QStringLiteral("QFrame { background: %1; border-radius: 3px; }")
                                 .arg(styleSheetColor(badgeColor(phase, theme_))));
}

void SoftwareUpdateView::refreshAvailable()
{
    const std::optional<SoftwareUpdateViewModel::UpdateInfo>& info = model_.updateInfo();
    availableTitle_->setText(
        localizer_.translate("SoftwareUpdateView", "VESK %1 ist da").arg(info ? info->displayVersion : QString()));
    // Reads "Version <version> · <size> · läuft auf <running version>". It is empty while there is
    // no update info.
    availableDetail_->setText(info ? QStringLiteral("Version ") + info->version + QStringLiteral(" · ")
                                         + megabyteText(info->contentLength, localizer_.locale())
                                         + QStringLiteral(" · läuft auf ") + appVersionString()
                                   : QString());
    const QStringList notes = releaseNotesLines(info ? info->releaseNotesHTML : std::nullopt);
    // refresh also runs on every progress and byte change during a download. Comparing with the
    // lines already shown keeps the note widgets from being rebuilt on each of those changes.
    if (notes == shownNotes_)
        return;
    shownNotes_ = notes;
    // Always takes index 1, since the items after it move up; the caption at index 0 stays. Each
    // note line is a nested layout, so its bullet and text widgets are deleted before the layout
    // item itself.
    while (notesColumn_->count() > 1) {
        QLayoutItem* item = notesColumn_->takeAt(1);
        if (QLayout* line = item->layout()) {
            // takeAt gives null once the line is empty, which ends the loop.
            while (QLayoutItem* part = line->takeAt(0)) {
                delete part->widget();
                delete part;
            }
        }
        delete item;
    }
    for (const QString& note : notes) {
        QHBoxLayout* line = row(9);
        line->setAlignment(Qt::AlignTop);
        auto* bullet = new QWidget;
        auto* bulletColumn = column(bullet, 0);
        // The 6 px top margin lowers the 5 px bullet from the top of the line.
        bulletColumn->setContentsMargins(0, 6, 0, 0);
        bulletColumn->addWidget(dot(theme_.accent, 5));
        line->addWidget(bullet, 0, Qt::AlignTop);
        // The line is as high as its wrapped text at the box's inner width.
        TextLabel* text = makeLabel(note, 12, QFont::Normal, theme_.textSecondary, 0, 2);
        // notesTextWidth works out to 384 − 44 − 26 − 5 − 9 = 300 px. The height is fixed from the
        // wrapped height at that width, so the box's height does not depend on a later layout
        // pass.
        text->setFixedHeight(text->heightForWidth(notesTextWidth));
        line->addWidget(text, 1);
        notesColumn_->addLayout(line);
    }
}

void SoftwareUpdateView::refreshDownloading()
{
    const std::optional<SoftwareUpdateViewModel::UpdateInfo>& info = model_.updateInfo();
    downloadingTitle_->setText(localizer_.translate("SoftwareUpdateView", "VESK %1 wird geladen …")
                                   .arg(info ? info->displayVersion : QString()));
    progressBar_->setProgress(model_.progress());
    // The total is the offered size; the length the download announces does
    // not count here.
    const std::uint64_t total = info ? info->contentLength : 0;
    const QString received = megabyteText(model_.downloadedBytes(), localizer_.locale());
    // With no offered size (total 0), only the amount received is shown, without a "von" total.
    byteText_->setText(total != 0 ? localizer_.translate("SoftwareUpdateView", "%1 von %2")
                                        .arg(received, megabyteText(total, localizer_.locale()))
                                  : received);
    percentText_->setText(localizer_.translate("SoftwareUpdateView", "%1%").arg(roundedPercent(model_.progress())));
    // The minimum width fits "100%" plus 4 px, so the row does not shift as the percentage gains
    // digits.
    percentText_->setMinimumWidth(QFontMetrics(percentText_->style().font).horizontalAdvance(QStringLiteral("100%"))
                                  + 4);
}

// The panel is as high as its header and the section it shows.
void SoftwareUpdateView::fitHeight()
{
    // invalidate and then activate make the layout recompute now, with the section just shown or
    // hidden. Without this, the height would come from the previous section.
    layout()->invalidate();
    layout()->activate();
    // When labels wrap, the height is taken for the fixed panelWidth; otherwise it comes from the
    // size hint.
    const int height =
        layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(panelWidth) : layout()->totalSizeHint().height();
    // A fixed height means each change of section resizes the panel. The overlay sees that resize,
    // centres the panel again and grows the window if needed.
    setFixedHeight(height);
}

// Each button handler below forwards to the driver or the service and keeps no state of its own.
void SoftwareUpdateView::dismiss()
{
    service_.driver().dismissUpdateFlow();
}

void SoftwareUpdateView::install()
{
    service_.driver().installUpdate();
}

void SoftwareUpdateView::installAndRelaunch()
{
    service_.driver().installAndRelaunch();
}

void SoftwareUpdateView::checkAgain()
{
    service_.checkForUpdates();
}

void SoftwareUpdateView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The rectangle is inset by half a pixel, so the 1 px stroke falls on pixel centres. The 12 px
    // radius matches the icon tile's. The background attribute set in the constructor leaves the
    // corners outside the shape clear.
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12);
    // The gradient runs from the panel's top to its current height, so it stretches with
    // fitHeight.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, theme_.panelTop);
    gradient.setColorAt(1, theme_.panelBottom);
    painter.fillPath(shape, gradient);
    painter.strokePath(shape, strokePen(theme_.hairlineStrong, 1));
}

} // namespace vesk
