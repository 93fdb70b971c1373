// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SettingsView.h"

#include "app/GroupedForm.h"
#include "app/ScreensSettingsView.h"
#include "app/SheetDialog.h"
#include "core/AppVersion.h"
#include "feedback/BugReportView.h"
#include "platform/Workspace.h"
#include "settings/DurationDefaults.h"
#include "settings/VeskDefaultsStore.h"
#include "settings/VeskLanguage.h"
#include "ui/StyleSheetColor.h"
#include "ui/TextLabel.h"
#include "ui/ToggleSwitch.h"
#include "ui/VeskFont.h"
#include "update/SoftwareUpdateControlling.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <utility>
#include <vector>

namespace vesk {

namespace {

// This must match the QT_TRANSLATE_NOOP context used for the tab titles, because localized()
// translates them under it.
constexpr const char* context = "SettingsView";

// One row of a picker: its text and the value it stands for.
using PickerRows = std::vector<std::pair<QString, QVariant>>;

// A menu-style picker with the rows' texts, each carrying its value.
QComboBox* styledPicker(const QString& key, const PickerRows& rows, const VeskTheme& theme)
{
    auto* picker = new QComboBox;
    picker->setObjectName(key);
    // Each row's value is stored as item data; selectValue later finds the row by that data, not
    // by its text.
    for (const auto& [text, value] : rows)
        picker->addItem(text, value);
    picker->setFont(VeskFont::interface(12.5));
    picker->setCursor(Qt::PointingHandCursor);
    // The open list takes the application's look (ApplicationLook).
    picker->setStyleSheet(
        QStringLiteral("QComboBox { color: %1; background: %2; border: 1px solid %3; border-radius: 6px;"
                       " padding: 3px 10px; min-width: 130px; }")
            .arg(styleSheetColor(theme.textPrimary), styleSheetColor(theme.insetStrong),
                 styleSheetColor(theme.hairlineStrong)));
    return picker;
}

void selectValue(QComboBox* picker, const QVariant& value)
{
    // findData returns -1 for a value missing from the rows, and index -1 leaves the picker with
    // no row selected.
    picker->setCurrentIndex(picker->findData(value));
}

QPushButton* makeButton(const QString& text, const VeskTheme& theme)
{
    auto* button = new QPushButton(text);
    button->setFont(VeskFont::interface(12, QFont::Medium));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    // A disabled button turns dim and loses its background.
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; border-radius: 6px;"
                       " padding: 4px 12px; }"
                       " QPushButton:disabled { color: %4; background: transparent; }")
            .arg(styleSheetColor(theme.textPrimary), styleSheetColor(theme.insetStrong),
                 styleSheetColor(theme.hairlineStrong), styleSheetColor(theme.textDim)));
    return button;
}

} // namespace

SettingsView::SettingsView(Services services, Localizer localizer, QWidget* parent)
    : QWidget(parent)
    , services_(std::move(services))
    , localizer_(std::move(localizer))
{
    // The size is fixed, so buildTabs can size the tab tree once from rect() and never lay it out
    // again.
    setFixedSize(tabViewSize);
    buildTabs();
}

SettingsView::~SettingsView()
{
    // The sheet's parent is the window, not this view, so it has to be deleted here for it to go
    // with the view.
    if (bugReportSheet_)
        delete bugReportSheet_;
}

QString SettingsView::localized(const char* text) const
{
    return localizer_.translate(context, text);
}

void SettingsView::setLocalizer(Localizer localizer)
{
    localizer_ = std::move(localizer);
    // The index is read before the old tabs go, so the rebuilt tabs reopen on the same page. Both
    // trees have the same number of tabs.
    const int shown = currentTab();
    // The language picker that led here may still be on the stack.
    tabs_->hide();
    // Detaching the old tree leaves the new tabs_ as the only tab tree under this view.
    // deleteLater keeps the old widgets alive until control returns to the event loop.
    tabs_->setParent(nullptr);
    tabs_->deleteLater();
    buildTabs();
    showTab(shown);
}

void SettingsView::buildTabs()
{
    tabs_ = new QWidget(this);
    tabs_->setGeometry(rect());
    auto* layout = new QVBoxLayout(tabs_);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    // One stretch before the buttons and a second one after the last tab keep the tab buttons
    // centred.
    bar->addStretch();
    layout->addLayout(bar);
    auto* hairline = new QWidget(tabs_);
    hairline->setFixedHeight(1);
    hairline->setStyleSheet(QStringLiteral("background: %1;").arg(styleSheetColor(theme_.hairline)));
    layout->addWidget(hairline);
    pages_ = new QStackedWidget(tabs_);
    layout->addWidget(pages_, 1);
    tabButtons_ = new QButtonGroup(tabs_);
    // Button ids equal page indices, since addTab gives each button the page count before its page
    // is added.
    connect(tabButtons_, &QButtonGroup::idClicked, pages_, &QStackedWidget::setCurrentIndex);

    // QT_TRANSLATE_NOOP only marks the titles for extraction. addTab translates them through
    // localized().
    addTab(QT_TRANSLATE_NOOP("SettingsView", "Allgemein"), Symbol::gearshape, makeGeneralPage());
    addTab(QT_TRANSLATE_NOOP("SettingsView", "Darstellung"), Symbol::paintbrush, makeAppearancePage());
    addTab(QT_TRANSLATE_NOOP("SettingsView", "Stage Vesk"), Symbol::rectangle3Group, makeStagePage());
    screensPage_ = new ScreensSettingsView(services_.defaults, services_.bugReports.screens, localizer_);
    addTab(QT_TRANSLATE_NOOP("SettingsView", "Bildschirme"), Symbol::rectangleOnRectangle, screensPage_);
    addTab(QT_TRANSLATE_NOOP("SettingsView", "Sound"), Symbol::speakerWave2, makeSoundPage());
    addTab(QT_TRANSLATE_NOOP("SettingsView", "Feedback"), Symbol::exclamationmarkBubble, makeFeedbackPage());
    bar->addStretch();
    // Selecting the first tab checks its button as well, so the bar and the page agree from the
    // start.
    showTab(0);
    tabs_->show();
}

void SettingsView::addTab(const char* title, Symbol symbol, QWidget* page)
{
    auto* button = new QToolButton(tabs_);
    button->setText(localized(title));
    button->setIcon(QIcon(symbolPixmap(symbol, 17, theme_.textPrimary)));
    button->setIconSize(QSize(22, 22));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setCheckable(true);
    button->setFont(VeskFont::interface(11));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedWidth(78);
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: transparent; border: none;"
                                         " border-radius: 6px; padding: 4px 2px; }"
                                         " QToolButton:checked { color: %2; background: %3; }")
                              .arg(styleSheetColor(theme_.textSecondary), styleSheetColor(theme_.textStrong),
                                   styleSheetColor(theme_.insetStrong)));
    // The bar is taken as the first item of the tab layout, which holds only because buildTabs
    // adds it first.
    auto* bar = static_cast<QHBoxLayout*>(tabs_->layout()->itemAt(0)->layout());
    bar->addWidget(button);
    // The id is the page count before this page is added, which equals the index the scroll area
    // receives just below.
    tabButtons_->addButton(button, pages_->count());
    // A page taller than the window (long texts in some languages) scrolls.
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);
    // The viewport and page do not fill their backgrounds, so the gradient painted by paintEvent
    // shows through.
    scroll->viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);
    pages_->addWidget(scroll);
}

QStringList SettingsView::tabTitles() const
{
    QStringList titles;
    for (QAbstractButton* button : tabButtons_->buttons())
        titles.append(button->text());
    return titles;
}

int SettingsView::currentTab() const
{
    return pages_->currentIndex();
}

void SettingsView::showTab(int index)
{
    pages_->setCurrentIndex(index);
    // The index must name an existing tab, since button() returns null for any other index.
    tabButtons_->button(index)->setChecked(true);
}

QWidget* SettingsView::makeToggle(const QString& key, bool (VeskDefaultsStore::*read)() const,
                                  void (VeskDefaultsStore::*write)(bool), void (VeskDefaultsStore::*changed)())
{
    VeskDefaultsStore& defaults = services_.defaults;
    auto* toggle = new ToggleSwitch(theme_);
    toggle->setObjectName(key);
    // The toggle starts from the stored value.
    toggle->setChecked((defaults.*read)());
    // A click writes the store, and the store's change signal sets the toggle again. The same path
    // keeps the toggle in step with writes made anywhere else.
    connect(toggle, &ToggleSwitch::clicked, &defaults, [&defaults, write](bool on) { (defaults.*write)(on); });
    // With the toggle as context object, the connection ends when the toggle is destroyed, for
    // example on a language rebuild.
    connect(&defaults, changed, toggle, [toggle, &defaults, read] { toggle->setChecked((defaults.*read)()); });
    return toggle;
}

QWidget* SettingsView::makeUpdateToggle(const QString& key, bool (VeskDefaultsStore::*read)() const,
                                        void (VeskDefaultsStore::*write)(bool), void (VeskDefaultsStore::*changed)())
{
    // With no off reason, the toggle is live. With a reason, the result is a disabled, unchecked
    // toggle wired to nothing, and the reason is shown under the version row.
    if (!services_.updates.automaticUpdatesOffReason())
        return makeToggle(key, read, write, changed);
    auto* toggle = new ToggleSwitch(theme_);
    toggle->setObjectName(key);
    toggle->setEnabled(false);
    return toggle;
}

QWidget* SettingsView::makePicker(const QString& key, const PickerRows& rows, std::function<QVariant()> read,
                                  std::function<void(const QVariant&)> write, void (VeskDefaultsStore::*changed)())
{
    QComboBox* picker = styledPicker(key, rows, theme_);
    selectValue(picker, read());
    // activated fires only on a user's choice and not on setCurrentIndex. Reselecting the row from
    // the store therefore never writes back.
    connect(picker, &QComboBox::activated, this, [picker, write](int row) { write(picker->itemData(row)); });
    connect(&services_.defaults, changed, picker, [picker, read] { selectValue(picker, read()); });
    return picker;
}

QWidget* SettingsView::makeGeneralPage()
{
    VeskDefaultsStore& defaults = services_.defaults;
    auto* form = new GroupedForm(theme_);

    QWidget* session = form->addSection(localizer_.translate("SettingsView", "Sitzung"));
    // The rows carry each language's raw value. The language names stay in their own language;
    // only the system row is translated.
    PickerRows languages{{localizer_.translate("SettingsView", "System (Standard)"), toRaw(VeskLanguage::system)},
                         {QStringLiteral("Deutsch"), toRaw(VeskLanguage::german)},
                         {QStringLiteral("English"), toRaw(VeskLanguage::english)},
                         {QStringLiteral("Italiano"), toRaw(VeskLanguage::italian)},
                         {QStringLiteral("Français"), toRaw(VeskLanguage::french)},
                         {QStringLiteral("Español"), toRaw(VeskLanguage::spanish)}};
    QWidget* language = makePicker(
        QStringLiteral("vesk.language"), languages, [&defaults] { return QVariant(toRaw(defaults.language())); },
        [&defaults](const QVariant& value) {
            // A raw value that matches no language falls back to the system language.
            defaults.setLanguage(fromRaw<VeskLanguage>(value.toString()).value_or(VeskLanguage::system));
        },
        &VeskDefaultsStore::languageChanged);
    form->addRow(session, form->labelledRow(localizer_.translate("SettingsView", "Sprache"), language));

    PickerRows durations;
    for (const DurationDefaults::Option& option : DurationDefaults::options())
        durations.emplace_back(localizer_.translate("DurationDefaults", option.label), option.seconds);
    QWidget* duration = makePicker(
        QStringLiteral("vesk.defaultDurationSeconds"), durations,
        [&defaults] { return QVariant(defaults.defaultDurationSeconds()); },
        [&defaults](const QVariant& value) { defaults.setDefaultDurationSeconds(value.toLongLong()); },
        &VeskDefaultsStore::defaultDurationSecondsChanged);
    form->addRow(session, form->labelledRow(localizer_.translate("SettingsView", "Standard-Dauer"), duration));

    form->addRow(session,
                 form->labelledRow(localizer_.translate("SettingsView", "Hardcore-Modus standardmaessig aktiv"),
                                   makeToggle(QStringLiteral("vesk.defaultHardcoreOn"),
                                              &VeskDefaultsStore::defaultHardcoreOn,
                                              &VeskDefaultsStore::setDefaultHardcoreOn,
                                              &VeskDefaultsStore::defaultHardcoreOnChanged)));

    QWidget* updates = form->addSection(localizer_.translate("SettingsView", "Software-Updates"));
    form->addRow(updates,
                 form->captioned(form->labelledRow(localizer_.translate("SettingsView",
                                                                        "Automatisch nach Updates suchen"),
                                                   makeUpdateToggle(QStringLiteral("vesk.autoCheckForUpdates"),
                                                                    &VeskDefaultsStore::autoCheckForUpdates,
                                                                    &VeskDefaultsStore::setAutoCheckForUpdates,
                                                                    &VeskDefaultsStore::autoCheckForUpdatesChanged)),
                                 localizer_.translate("SettingsView", "Prüft täglich im Hintergrund.")));
    form->addRow(
        updates,
        form->captioned(form->labelledRow(localizer_.translate("SettingsView", "Updates automatisch installieren"),
                                          makeUpdateToggle(QStringLiteral("vesk.autoInstallUpdates"),
                                                           &VeskDefaultsStore::autoInstallUpdates,
                                                           &VeskDefaultsStore::setAutoInstallUpdates,
                                                           &VeskDefaultsStore::autoInstallUpdatesChanged)),
                        localizer_.translate("SettingsView",
                                             "Lädt & installiert neue Versionen beim Beenden — ohne Nachfrage.")));
    // The reason is a source text that gets translated in the SettingsView context, then shown as
    // the version row's caption.
    const char* offReason = services_.updates.automaticUpdatesOffReason();
    form->addRow(updates, offReason
                              ? form->captioned(makeVersionRow(form), localizer_.translate("SettingsView", offReason))
                              : makeVersionRow(form));
    return form;
}

// The dot, "VESK <version>" over "Build <build>", and "Jetzt suchen".
QWidget* SettingsView::makeVersionRow(GroupedForm* form)
{
    auto* row = new QWidget(form);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(9);
    auto* dot = new QWidget(row);
    dot->setFixedSize(7, 7);
    // A 7 by 7 square with a radius of 3 draws as a round dot.
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(styleSheetColor(theme_.ok)));
    layout->addWidget(dot, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    TextStyle versionStyle;
    versionStyle.font = VeskFont::interface(12.5);
    column->addWidget(
        new TextLabel(QStringLiteral("VESK ") + appVersionString(), versionStyle, theme_.textPrimary, row));
    TextStyle buildStyle;
    buildStyle.font = VeskFont::interface(11);
    column->addWidget(new TextLabel(localizer_.translate("SettingsView", "Build %1").arg(appBuildString()), buildStyle,
                                    theme_.textSecondary, row));
    layout->addLayout(column, 1);

    checkNowButton_ = makeButton(localizer_.translate("SettingsView", "Jetzt suchen"), theme_);
    checkNowButton_->setObjectName(QStringLiteral("checkForUpdates"));
    // The check is handed to the update service; the row shows none of its result.
    connect(checkNowButton_, &QPushButton::clicked, this, [this] { services_.updates.checkForUpdates(); });
    layout->addWidget(checkNowButton_, 0, Qt::AlignVCenter);
    // The button's enabled state is read from the service when the row is built.
    refreshUpdateButton();
    return row;
}

void SettingsView::refreshUpdateButton()
{
    checkNowButton_->setEnabled(services_.updates.canCheckForUpdates());
}

QWidget* SettingsView::makeAppearancePage()
{
    auto* form = new GroupedForm(theme_);
    QWidget* section = form->addSection();
    form->addRow(
        section,
        form->captioned(form->labelledRow(
                            localizer_.translate("SettingsView", "Animationen reduzieren"),
                            makeToggle(QStringLiteral("vesk.reducedMotion"), &VeskDefaultsStore::reducedMotion,
                                       &VeskDefaultsStore::setReducedMotion, &VeskDefaultsStore::reducedMotionChanged)),
                        localizer_.translate("SettingsView",
                                             "Pausiert das Funkeln der Sterne und den Orbit des Wormvesk-Symbols.")));
    return form;
}

QWidget* SettingsView::makeStagePage()
{
    VeskDefaultsStore& defaults = services_.defaults;
    auto* form = new GroupedForm(theme_);
    QWidget* section = form->addSection();
    // The values are qint64, the type the write lambda reads back with toLongLong.
    PickerRows minutes{{localizer_.translate("SettingsView", "3 Min"), qint64(3)},
                       {localizer_.translate("SettingsView", "5 Min"), qint64(5)},
                       {localizer_.translate("SettingsView", "10 Min"), qint64(10)},
                       {localizer_.translate("SettingsView", "15 Min"), qint64(15)}};
    QWidget* aging = makePicker(
        QStringLiteral("vesk.stageVeskAgingMinutes"), minutes,
        [&defaults] { return QVariant(defaults.stageVeskAgingMinutes()); },
        [&defaults](const QVariant& value) { defaults.setStageVeskAgingMinutes(value.toLongLong()); },
        &VeskDefaultsStore::stageVeskAgingMinutesChanged);
    form->addRow(section,
                 form->captioned(form->labelledRow(localizer_.translate("SettingsView", "Queue-Aging"), aging),
                                 localizer_.translate("SettingsView",
                                                      "Apps in der Queue werden nach dieser Zeit visuell als „Brauchst "
                                                      "du das noch?“ markiert.")));
    return form;
}

QWidget* SettingsView::makeSoundPage()
{
    auto* form = new GroupedForm(theme_);
    QWidget* section = form->addSection();
    form->addRow(section,
                 form->labelledRow(localizer_.translate("SettingsView", "Sound aktiviert"),
                                   makeToggle(QStringLiteral("vesk.soundEnabled"), &VeskDefaultsStore::soundEnabled,
                                              &VeskDefaultsStore::setSoundEnabled,
                                              &VeskDefaultsStore::soundEnabledChanged)));
    return form;
}

QWidget* SettingsView::makeFeedbackPage()
{
    auto* form = new GroupedForm(theme_);

    QWidget* report = form->addSection(localizer_.translate("SettingsView", "Problem melden"));
    auto* reportButton = makeButton(localizer_.translate("SettingsView", "Bug, Feedback oder Idee senden"), theme_);
    reportButton->setObjectName(QStringLiteral("reportProblem"));
    reportButton->setIcon(QIcon(symbolPixmap(Symbol::exclamationmarkBubble, 12, theme_.textPrimary)));
    // The button opens the bug-report sheet through the same path that the sheet's own close
    // callback uses.
    connect(reportButton, &QPushButton::clicked, this, [this] { setBugReportPresented(true); });
    auto* buttonRow = new QWidget(form);
    auto* buttonLayout = new QHBoxLayout(buttonRow);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->addWidget(reportButton);
    buttonLayout->addStretch();
    form->addRow(report, form->captioned(buttonRow,
                                         localizer_.translate("SettingsView",
                                                              "Öffnet ein Formular und sendet deinen Bericht inkl. "
                                                              "optionaler Diagnose-Logs an die VESK-Beta-Adresse.")));

    QWidget* analytics = form->addSection();
    form->addRow(
        analytics,
        form->captioned(form->labelledRow(localizer_.translate("SettingsView", "Anonyme Nutzungsstatistiken teilen"),
                                          makeToggle(QStringLiteral("vesk.analyticsEnabled"),
                                                     &VeskDefaultsStore::analyticsEnabled,
                                                     &VeskDefaultsStore::setAnalyticsEnabled,
                                                     &VeskDefaultsStore::analyticsEnabledChanged)),
                        localizer_.translate("SettingsView", "Hilft uns, VESK zu verbessern. Jederzeit abschaltbar.")));

    form->addRow(form->addSection(localizer_.translate("SettingsView", "Was wir sehen")),
                 form->captionText(
                     localizer_.translate("SettingsView",
                                          "Anzahl & ungefähre Dauer von Sessions, Zielerreichung "
                                          "(erledigt/teilweise/nicht), ob VESK geholfen hat, App- & macOS-Version.")));
    form->addRow(form->addSection(localizer_.translate("SettingsView", "Was wir nie sehen")),
                 form->captionText(localizer_.translate("SettingsView",
                                                        "Deinen Namen, welche Apps du nutzt, deine Ziele im Wortlaut, "
                                                        "irgendwelche Inhalte, deine IP (keine Speicherung).")));

    // The privacy link appears only when a policy URL is given and valid.
    if (services_.privacyPolicy && services_.privacyPolicy->isValid()) {
        auto* link = new QPushButton(localizer_.translate("SettingsView", "Datenschutz"));
        link->setObjectName(QStringLiteral("privacyPolicy"));
        QFont linkFont = VeskFont::interface(11);
        linkFont.setUnderline(true);
        link->setFont(linkFont);
        link->setCursor(Qt::PointingHandCursor);
        link->setFocusPolicy(Qt::NoFocus);
        link->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                           " padding: 0; text-align: left; }")
                                .arg(styleSheetColor(theme_.accent)));
        connect(link, &QPushButton::clicked, this,
                [this] { services_.bugReports.workspace.openURL(*services_.privacyPolicy); });
        auto* linkRow = new QWidget(form);
        auto* linkLayout = new QHBoxLayout(linkRow);
        linkLayout->setContentsMargins(0, 0, 0, 0);
        linkLayout->addWidget(link);
        linkLayout->addStretch();
        form->addRow(form->addSection(), linkRow);
    }
    return form;
}

void SettingsView::setBugReportPresented(bool presented)
{
    // The flag is set before the sheet is made or closed, so it already holds the new state while
    // that happens.
    isBugReportPresented_ = presented;
    if (presented && !bugReportSheet_) {
        auto* bugReport = new BugReportView(
            BugReportFormModel::make(services_.bugReports), [this] { setBugReportPresented(false); }, localizer_);
        bugReportSheet_ = new SheetDialog(window(), bugReport);
        // A rejection only clears the flag, since the sheet is already closing by then.
        connect(bugReportSheet_, &QDialog::rejected, this, [this] { isBugReportPresented_ = false; });
        bugReportSheet_->show();
    } else if (!presented && bugReportSheet_) {
        bugReportSheet_->close();
    }
}

void SettingsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The whole view is painted with the theme's window gradient, which shows through the
    // transparent pages.
    painter.fillRect(rect(), theme_.windowGradient.in(rect()));
}

} // namespace vesk
