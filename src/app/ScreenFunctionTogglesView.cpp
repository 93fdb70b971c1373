// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ScreenFunctionTogglesView.h"

#include "app/GroupedForm.h"
#include "ui/ToggleSwitch.h"

#include <QVBoxLayout>

namespace vesk {

ScreenFunctionTogglesView::ScreenFunctionTogglesView(ScreenFunctionToggleSource source,
                                                     const platform::ScreenProviding& screens, Localizer localizer,
                                                     QWidget* parent)
    : QWidget(parent)
    , source_(std::move(source))
    , screens_(screens)
    , localizer_(std::move(localizer))
{
    // The layout only ever holds the current form; rebuild swaps a new form into it.
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    refresh();
}

void ScreenFunctionTogglesView::refresh()
{
    // Sections are rebuilt only on the first call (no form yet) or when the listed screens differ
    // from the last list. Otherwise the existing switches stay and only their checked state is
    // read again.
    const std::vector<ScreenFunctionToggleSource::Screen> screens = ScreenFunctionToggleSource::listScreens(screens_);
    if (!form_ || screens != listed_) {
        listed_ = screens;
        rebuild();
    }
    // `toggles_` has one entry per `listed_` screen in the same order, because rebuild adds
    // exactly one section per listed screen.
    for (size_t index = 0; index < listed_.size(); ++index) {
        for (const VeskScreenFunction function : EnumCases<VeskScreenFunction>::values)
            toggles_[index][static_cast<size_t>(function)]->setChecked(source_.isEnabled(function, listed_[index]));
    }
}

void ScreenFunctionTogglesView::rebuild()
{
    // The old form is hidden and unparented at once, so it leaves the view immediately. It is
    // deleted only later from the event loop, because a switch inside it may still be running its
    // click handler.
    if (form_) {
        // A switch of the old form may be the one whose click led here.
        form_->hide();
        form_->setParent(nullptr);
        form_->deleteLater();
    }
    // The switches and headers of the old form go with it. Entries of these lists always belong to
    // the current form.
    toggles_.clear();
    headers_.clear();
    // `form_` is a QPointer, so a form already deleted through Qt reads as null and forces a
    // rebuild on the next refresh.
    form_ = new GroupedForm(theme_, this);
    layout_->addWidget(form_);
    for (const ScreenFunctionToggleSource::Screen& screen : listed_)
        addScreenSection(screen);
}

void ScreenFunctionTogglesView::addScreenSection(const ScreenFunctionToggleSource::Screen& screen)
{
    // Only the main screen gets the translated fixed header; any other screen shows its own name,
    // so two screens of the same name give equal headers.
    const QString header =
        screen.isMain ? localizer_.translate("ScreenFunctionTogglesView", "Hauptbildschirm") : screen.name;
    headers_.append(header);
    QWidget* section = form_->addSection(header);
    auto& switches = toggles_.emplace_back();
    for (const VeskScreenFunction function : EnumCases<VeskScreenFunction>::values) {
        auto* toggle = new ToggleSwitch(theme_);
        // Every section uses the same object name for a function's switch, so a name is unique
        // only within one section.
        toggle->setObjectName(identifier(function));
        // The screen is captured by value, so a switch keeps writing for the screen it was built
        // for. The click only writes through the source; the checked state shown is read back from
        // the source on the next refresh.
        connect(toggle, &ToggleSwitch::clicked, this,
                [this, function, screen](bool checked) { source_.setEnabled(checked, function, screen); });
        // The array is indexed by the enumeration's value, in the same order as `EnumCases` lists
        // the functions.
        switches[static_cast<size_t>(function)] = toggle;
        form_->addRow(section, form_->labelledRow(label(function), toggle));
    }
}

QString ScreenFunctionTogglesView::label(VeskScreenFunction function) const
{
    switch (function) {
    case VeskScreenFunction::appsBar:
        return localizer_.translate("ScreenFunctionTogglesView", "Apps-Leiste (Reinholen)");
    case VeskScreenFunction::targetMode:
        return localizer_.translate("ScreenFunctionTogglesView", "Ziel & Modus");
    case VeskScreenFunction::controlBar:
        return localizer_.translate("ScreenFunctionTogglesView", "Steuerleiste");
    }
    // Reached only for a value outside the named cases, which gives an empty label.
    return {};
}

QStringList ScreenFunctionTogglesView::sectionHeaders() const
{
    return headers_;
}

ToggleSwitch* ScreenFunctionTogglesView::toggle(quint32 screenID, VeskScreenFunction function) const
{
    // A linear search that returns the switch of the first listed screen with that ID.
    for (size_t index = 0; index < listed_.size(); ++index) {
        if (listed_[index].screenID == screenID)
            return toggles_[index][static_cast<size_t>(function)];
    }
    return nullptr;
}

void ScreenFunctionTogglesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Refreshing after every show brings in screens connected, or settings changed, while the view
    // was hidden.
    refresh();
}

} // namespace vesk
