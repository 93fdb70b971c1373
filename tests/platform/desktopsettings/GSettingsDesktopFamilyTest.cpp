// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktopsettings/GSettingsDesktopFamily.h"

#include <gtest/gtest.h>

using namespace vesk::platform;

// Each case is a colon-separated desktop list. Unknown names such as "ubuntu" are passed over, so
// "ubuntu:GNOME" falls through to gnome. "Budgie:GNOME" gives budgie because Budgie comes first.
// Lists with no recognised name, and the empty list, give other.
TEST(GSettingsDesktopFamilyTest, TheFirstKnownNameOfTheListDecides)
{
    const std::vector<std::pair<const char*, GSettingsDesktopFamily>> cases{
        {"GNOME", GSettingsDesktopFamily::gnome},
        {"ubuntu:GNOME", GSettingsDesktopFamily::gnome},
        {"GNOME-Classic:GNOME", GSettingsDesktopFamily::gnome},
        {"Budgie:GNOME", GSettingsDesktopFamily::budgie},
        {"X-Cinnamon", GSettingsDesktopFamily::cinnamon},
        {"MATE", GSettingsDesktopFamily::mate},
        {"XFCE", GSettingsDesktopFamily::other},
        {"KDE", GSettingsDesktopFamily::other},
        {"", GSettingsDesktopFamily::other},
    };
    // Every case shares one assertion, so the input text is streamed to name the failing case.
    for (const auto& [text, family] : cases)
        EXPECT_EQ(gsettingsDesktopFamily(QString::fromUtf8(text)), family) << text;
}
