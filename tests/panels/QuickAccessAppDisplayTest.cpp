// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelsFixture.h"

#include "panels/AllowedAppAppearance.h"
#include "panels/QuickAccessAppDisplay.h"

namespace vesk::test {
namespace {

using Visibility = AllowedAppVisibility;

class QuickAccessAppDisplayTest : public PanelsFixture {
protected:
    static QStringList names(const std::vector<QuickAccessAppDisplay>& displays)
    {
        QStringList result;
        for (const QuickAccessAppDisplay& display : displays)
            result << display.name;
        return result;
    }
};

// Two original identifiers and one added identifier go in, and only mail gets a visibility entry.
// That makes the other two take the default state, and editor also takes the fallback name because
// no installed app matches it.
TEST_F(QuickAccessAppDisplayTest, ListsOriginalAndAddedAppsWithTheirStateAndFallbackName)
{
    const DynamicAllowlistState allowlist({"com.example.notes", "org.example.editor"}, {"com.example.mail"});
    const std::vector<QuickAccessAppDisplay> displays =
        QuickAccessAppDisplay::list(allowlist, {{"com.example.mail", Visibility::onOtherSpace}}, installedApps());

    // Names sort without regard to case: by code point "Mail" (M is 77) would precede "editor" (e
    // is 101), so "editor" coming first shows the comparison folds case.
    EXPECT_EQ(names(displays), QStringList({"editor", "Mail", "Notes"}));
    EXPECT_EQ(displays[0].id, "org.example.editor");
    EXPECT_EQ(displays[0].visibility, Visibility::notRunning) << "no snapshot: not running";
    // 88 pixels for 44 points is two pixels per point.
    EXPECT_EQ(displays[0].icon.size(), QSize(88, 88)) << "the generic icon at 44 points";
    EXPECT_EQ(displays[1].visibility, Visibility::onOtherSpace);
    // An installed app's own icon is passed through unchanged; index 2 of installedApps() is the
    // Notes entry.
    EXPECT_EQ(displays[2].icon, installedApps()[2].icon);
}

TEST_F(QuickAccessAppDisplayTest, SortsByNameIgnoringCaseAndKeepsTheOrderOfEqualNames)
{
    // Identifiers sort "com.1" before "com.2" in the allowlist's order.
    const std::vector<InstalledApp> apps = {app("com.2", "alpha", Qt::red), app("com.1", "Alpha", Qt::blue),
                                            app("com.0", "Beta", Qt::green), app("com.3", "alpha", Qt::gray)};
    // The three names that fold to "alpha" tie. They come out in allowlist order (com.1, com.2,
    // com.3), not the installed-apps order (com.2 first), and "Beta" follows them.
    const std::vector<QuickAccessAppDisplay> displays =
        QuickAccessAppDisplay::list(DynamicAllowlistState({"com.0", "com.1", "com.2", "com.3"}, {}), {}, apps);
    std::vector<QString> ids;
    for (const QuickAccessAppDisplay& display : displays)
        ids.push_back(display.id);
    EXPECT_EQ(ids, (std::vector<QString>{"com.1", "com.2", "com.3", "com.0"}));
}

TEST_F(QuickAccessAppDisplayTest, FallbackNameIsTheLastNonEmptyComponent)
{
    // A trailing dot yields an empty last component, which is skipped. With no dot, the whole
    // identifier is the name.
    EXPECT_EQ(AllowedAppAppearance::fallbackName("com.example.editor"), "editor");
    EXPECT_EQ(AllowedAppAppearance::fallbackName("com.example.editor."), "editor");
    EXPECT_EQ(AllowedAppAppearance::fallbackName("editor"), "editor");
    // With only dots, no component is non-empty, so the identifier itself comes back.
    EXPECT_EQ(AllowedAppAppearance::fallbackName("..."), "...");
    // An empty allowlist gives no entries even when installed apps exist.
    EXPECT_TRUE(QuickAccessAppDisplay::list({}, {}, installedApps()).empty());
}

} // namespace
} // namespace vesk::test
