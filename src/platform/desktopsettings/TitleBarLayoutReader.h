// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logging/VeskLogOnce.h"
#include "logging/VeskLogger.h"
#include "platform/desktopsettings/TitleBarButtonLayout.h"

#include <QProcessEnvironment>
#include <QString>

#include <functional>

namespace vesk::platform {

class GSettingsTool;
class XfconfSettings;

// The title-bar button layout of the running window manager, from where the
// desktop keeps it: mutter's (and GNOME Shell's) `button-layout` in GSettings,
// xfwm4's `/general/button_layout` in xfconf, openbox's `titleLayout` in its
// rc.xml, KWin's decoration buttons in kwinrc. i3 draws no buttons. Any other
// manager's layout is unknown, which is said once.
class TitleBarLayoutReader {
public:
    // `openboxConfigFile` names the file openbox says it read (its root
    // property `_OB_CONFIG_FILE`; empty when it says none); `environment`
    // is where the user's configuration folders are.
    TitleBarLayoutReader(GSettingsTool& settings, const XfconfSettings& xfconf,
                         std::function<QString()> openboxConfigFile,
                         QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());

    TitleBarButtonLayout read(const QString& windowManagerName);

private:
    TitleBarButtonLayout gnomeLayout();
    TitleBarButtonLayout xfwm4Layout();
    TitleBarButtonLayout openboxLayout();
    TitleBarButtonLayout kwinLayout();
    QString configHome() const;

    GSettingsTool& settings_;
    const XfconfSettings& xfconf_;
    std::function<QString()> openboxConfigFile_;
    QProcessEnvironment environment_;
    VeskLogOnce unknownLog_;
    VeskLogger logger_{QStringLiteral("TitleBarLayoutReader")};
};

} // namespace vesk::platform
