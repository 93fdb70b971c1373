// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/StageVeskSettingsControlView.h"

#include "panels/SessionControlling.h"
#include "panels/StageVeskCard.h"
#include "panels/StageVeskDrawing.h"
#include "panels/StageVeskPalette.h"
#include "settings/VeskDefaultsStore.h"
#include "stage/StageVeskService.h"
#include "ui/FilledButton.h"
#include "ui/ToggleSwitch.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vesk {

namespace {

using namespace stagepalette;

// The translation context for the function labels at runtime, matching the context
// `QT_TRANSLATE_NOOP` marks them with, so a marked label and its lookup meet.
const char* const context = "StageVeskSettingsControlView";

// A row offered in each screen section: the function its switch toggles and its label,
// untranslated until the sections are built.
struct FunctionRow {
    VeskScreenFunction function;
    const char* label;
};

// The rows of every screen section, in the order shown. An entry added here adds one row, and one
// `SwitchRow`, for each listed screen.
constexpr FunctionRow functionRows[] = {
    {VeskScreenFunction::appsBar, QT_TRANSLATE_NOOP("StageVeskSettingsControlView", "Apps-Leiste (Reinholen)")},
    {VeskScreenFunction::targetMode, QT_TRANSLATE_NOOP("StageVeskSettingsControlView", "Ziel & Modus")},
    {VeskScreenFunction::controlBar, QT_TRANSLATE_NOOP("StageVeskSettingsControlView", "Steuerleiste")},
};

// A one-pixel-high card used as a horizontal rule. The layout it is added to gives it its width.
QWidget* divider(QWidget* parent)
{
    auto* line = new StageVeskCard(0, white(0.12), Qt::transparent, parent);
    line->setFixedHeight(1);
    return line;
}

// The toolkit's switch in the stage's blue, with a white knob.
const VeskTheme& switchTheme()
{
    // Built once on first use and shared by every switch. It starts from a copy of the shared
    // theme, so other controls keep the shared colours, and later changes to the shared theme do
    // not reach it.
    static const VeskTheme theme = [] {
        VeskTheme tinted = VeskTheme::shared();
        tinted.accent = switchTint();
        tinted.accentText = Qt::white;
        tinted.insetStrong = white(0.2);
        tinted.hairlineStrong = Qt::transparent;
        tinted.textMuted = Qt::white;
        return tinted;
    }();
    return theme;
}

// The look of an action button whose text and leading symbol share `color`. The icon lambda
// captures symbol and colour by value, so the look stays usable after this call returns.
FilledButton::Look actionLook(Symbol symbol, const QColor& color)
{
    FilledButton::Look look;
    look.textStyle.font = stageFont(11, QFont::Medium);
    look.textColor = color;
    look.leadingIconSide = symbolSide(11);
    look.iconSpacing = 4;
    look.leadingIcon = [symbol, color](QPainter& painter, const QRectF& box) {
        paintSymbol(painter, symbol, box, color, QFont::Medium);
    };
    return look;
}

} // namespace

// Builds the card and its column: header with close button, warning, the scrollable screen
// sections, bug report, and the hardcore-only stop. It then routes three change signals to
// `refresh`. Session, stage and defaults are held through `QPointer`, so a refresh after one of
// them is destroyed returns early instead of touching it.
StageVeskSettingsControlView::StageVeskSettingsControlView(SessionControlling& session, StageVeskService& stage,
                                                           VeskDefaultsStore& defaults,
                                                           const platform::ScreenProviding& screens,
                                                           std::function<void()> onConfigChange,
                                                           std::function<void()> onClose, const Localizer& localizer,
                                                           QWidget* parent)
    : QWidget(parent)
    , session_(&session)
    , stage_(&stage)
    , defaults_(&defaults)
    , source_(defaults, std::move(onConfigChange))
    , onClose_(std::move(onClose))
    , localizer_(localizer)
{
    // The card is this widget's only child and is filled edge to edge by `fill`. Everything else
    // sits inside the card, 14 px from its border.
    card_ = new StageVeskCard(14, black(0.90), white(0.10), this);
    StageVeskCard* card = card_;
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->addWidget(stageLabel(localizer.translate("StageVeskSettingsControlView", "Stage Vesk"),
                                 stageFont(14, QFont::DemiBold), white(0.9), card));
    header->addStretch(1);
    FilledButton::Look closeLook;
    closeLook.textStyle.font = stageFont(16, QFont::DemiBold);
    closeLook.textColor = white(0.6);
    // The button only calls `onClose_`. Closing is left to the owner, and an empty handler makes
    // the button do nothing.
    auto* close = new FilledButton(QStringLiteral("×"), closeLook, card);
    connect(close, &FilledButton::clicked, this, [this] {
        if (onClose_)
            onClose_();
    });
    header->addWidget(close);
    column->addLayout(header);

    // Empty until `refresh` gives it the stage's warning. `refresh` also hides it while the stage
    // has none.
    warningLabel_ = stageLabel({}, stageFont(11, QFont::Normal), amber(), card);
    warningLabel_->setWordWrap(true);
    column->addWidget(warningLabel_);

    column->addWidget(stageLabel(localizer.translate("StageVeskSettingsControlView", "Leisten pro Bildschirm"),
                                 stageFont(11, QFont::DemiBold), white(0.7), card));

    auto* scroll = new QScrollArea(card);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(stageScrollAreaStyleSheet());
    // The screen list is read only here. A screen connected later gets no section until a new view
    // is built.
    scroll->setWidget(makeScreenSections(ScreenFunctionToggleSource::listScreens(screens), localizer));
    column->addWidget(scroll, 1);

    column->addWidget(divider(card));
    auto* bugReport = new FilledButton(localizer.translate("StageVeskSettingsControlView", "Bug melden"),
                                       actionLook(Symbol::exclamationmarkBubble, white(0.85)), card);
    bugReport->setToolTip(localizer.translate("StageVeskSettingsControlView",
                                              "Problem oder Feedback senden — auch während der Session."));
    // The panel's close handler runs before the bug report is toggled. Each step is skipped on its
    // own when its handler or session is missing.
    connect(bugReport, &FilledButton::clicked, this, [this] {
        if (onClose_)
            onClose_();
        if (session_)
            session_->toggleBugReportPanel();
    });
    column->addWidget(bugReport, 0, Qt::AlignLeft);

    // The divider and stop button exist for every session. `refresh` shows them only while the
    // session is a hardcore one.
    debugDivider_ = divider(card);
    column->addWidget(debugDivider_);
    debugStopButton_ = new FilledButton(localizer.translate("StageVeskSettingsControlView", "Debug: Hardcore beenden"),
                                        actionLook(Symbol::exclamationmarkTriangleFill, amber()), card);
    debugStopButton_->setToolTip(localizer.translate("StageVeskSettingsControlView",
                                                     "Nur für Entwicklung: Beendet die Hardcore-Session sofort."));
    connect(debugStopButton_, &FilledButton::clicked, this, [this] {
        if (session_)
            session_->debugForceStop();
    });
    column->addWidget(debugStopButton_, 0, Qt::AlignLeft);

    // Defaults, stage and session changes all lead to a full `refresh`. The call at the end fills
    // the switches, warning and stop button before the view is first shown.
    connect(&defaults, &VeskDefaultsStore::screenFunctionOverridesChanged, this,
            &StageVeskSettingsControlView::refresh);
    connect(&stage, &StageVeskService::accessibilityWarningChanged, this, &StageVeskSettingsControlView::refresh);
    connect(&session, &SessionControlling::changed, this, &StageVeskSettingsControlView::refresh);
    refresh();
}

// Builds a parentless widget (the scroll area takes it over) with one section per screen: a title,
// then a label, badge and switch for each function row. `switchRows_` gets its rows in screen
// order, then row order, so two screens give six rows. A title also goes to `sectionTitles_`.
QWidget*
StageVeskSettingsControlView::makeScreenSections(const std::vector<ScreenFunctionToggleSource::Screen>& screens,
                                                 const Localizer& localizer)
{
    auto* sections = new QWidget;
    auto* column = new QVBoxLayout(sections);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    for (const ScreenFunctionToggleSource::Screen& screen : screens) {
        auto* section = new QVBoxLayout;
        section->setSpacing(6);
        // A screen's own name is shown as the system gives it.
        QLabel* title =
            stageLabel(screen.isMain ? localizer.translate("StageVeskSettingsControlView", "Hauptbildschirm")
                                     : screen.name,
                       stageFont(10, QFont::DemiBold, true, 1.0), white(0.55), sections);
        sectionTitles_.push_back(title);
        section->addWidget(title);
        for (const FunctionRow& row : functionRows) {
            auto* line = new QHBoxLayout;
            line->setSpacing(8);
            line->addWidget(stageLabel(localizer.translate(context, row.label), stageFont(12, QFont::Normal),
                                       white(0.85), sections));
            line->addStretch(1);
            QLabel* badge = stageLabel({}, stageFont(10, QFont::Bold, true, 0.5), white(0.35), sections);
            line->addWidget(badge);
            auto* control = new ToggleSwitch(switchTheme(), sections);
            control->setAccessibleName(localizer.translate(context, row.label));
            // The screen is captured by value, so each switch keeps its own copy after the loop
            // moves on. A click only hands the new state to `source_` for that screen and
            // function; the badge is updated by `refresh`.
            connect(control, &ToggleSwitch::clicked, this, [this, screen, function = row.function](bool enabled) {
                source_.setEnabled(enabled, function, screen);
            });
            line->addWidget(control);
            section->addLayout(line);
            switchRows_.push_back(SwitchRow{screen, row.function, control, badge});
        }
        column->addLayout(section);
    }
    column->addStretch(1);
    return sections;
}

// Returns without change once session, stage or defaults is gone. Each row reads its stored state
// from `source_`, so switch and badge show what is saved rather than what was clicked. The warning
// label is shown only while the stage has a warning, and the divider and stop button only in a
// hardcore session.
void StageVeskSettingsControlView::refresh()
{
    if (!session_ || !stage_ || !defaults_)
        return;
    for (const SwitchRow& row : switchRows_) {
        const bool enabled = source_.isEnabled(row.function, row.screen);
        row.control->setChecked(enabled);
        row.badge->setText(enabled ? localizer_.translate("StageVeskSettingsControlView", "AN")
                                   : localizer_.translate("StageVeskSettingsControlView", "AUS"));
        setLabelColor(*row.badge, enabled ? switchTint() : white(0.35));
    }
    const std::optional<QString>& warning = stage_->accessibilityWarning();
    warningLabel_->setText(warning.value_or(QString()));
    warningLabel_->setVisible(warning.has_value());
    const bool hardcore = session_->isHardcoreSession();
    debugDivider_->setVisible(hardcore);
    debugStopButton_->setVisible(hardcore);
}

// `isHidden` reports whether `refresh` hid the label, even while the panel itself is not on
// screen, where `isVisible` would be false.
bool StageVeskSettingsControlView::showsAccessibilityWarning() const
{
    return !warningLabel_->isHidden();
}

bool StageVeskSettingsControlView::showsDebugStop() const
{
    return !debugStopButton_->isHidden();
}

} // namespace vesk
