// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ScreensSettingsView.h"

#include "app/ScreenFunctionTogglesView.h"
#include "settings/VeskDefaultsStore.h"

#include <QVBoxLayout>

namespace vesk {

ScreensSettingsView::ScreensSettingsView(VeskDefaultsStore& defaults, const platform::ScreenProviding& screens,
                                         Localizer localizer, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The toggles view is a child of this page, so Qt deletes it with the page.
    toggles_ =
        new ScreenFunctionTogglesView(ScreenFunctionToggleSource(defaults, {}), screens, std::move(localizer), this);
    layout->addWidget(toggles_);
    // With `toggles_` as the context, the connection ends when the toggles view is destroyed. Any
    // override change, including one made by a switch on this page, refreshes every switch.
    connect(&defaults, &VeskDefaultsStore::screenFunctionOverridesChanged, toggles_,
            &ScreenFunctionTogglesView::refresh);
}

} // namespace vesk
