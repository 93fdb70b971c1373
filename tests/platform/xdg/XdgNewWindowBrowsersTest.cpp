// SPDX-License-Identifier: GPL-3.0-or-later
#include "XdgTestFolders.h"

#include "platform/xdg/XdgApplicationCatalog.h"
#include "platform/xdg/XdgNewWindowBrowsers.h"

using namespace vesk::platform;
using vesk::platform::testing::XdgTestFolders;

namespace {

// Entries as Debian and the browsers' own packages install them.
TEST(XdgNewWindowBrowsersTest, KnowsTheBrowsersByDesktopFileOrProgramButNotInASandbox)
{
    // Each entry has a desktop file id, an Exec line and whether it should count as a browser.
    // "web" is expected to be recognised through the firefox program behind "env". A wrapper
    // script with another program name is not recognised, and neither are the flatpak entries,
    // even though their ids name browsers.
    const struct {
        const char* id;
        const char* exec;
        bool browser;
    } cases[] = {
        {"chromium", "/usr/bin/chromium %U", true},
        {"firefox-esr", "/usr/lib/firefox-esr/firefox-esr %u", true},
        {"google-chrome", "/usr/bin/google-chrome-stable %U", true},
        {"brave-browser", "/opt/brave.com/brave/brave-browser %U", true},
        {"web", "env MOZ_ENABLE_WAYLAND=0 firefox %u", true},
        {"firefox", "/usr/lib/firefox/firefox.sh %u", true},
        {"chromium-wrapped", "/usr/local/bin/start-chromium.sh %U", false},
        {"com.google.Chrome", "/usr/bin/flatpak run --branch=stable --command=/app/bin/chrome com.google.Chrome %U",
         false},
        {"org.mozilla.firefox", "/usr/bin/flatpak run org.mozilla.firefox %u", false},
        {"org.xfce.mousepad", "mousepad %U", false},
    };
    // Every entry goes into the system data folder as <id>.desktop, so find() can look each one up
    // by its id.
    XdgTestFolders folders;
    for (const auto& c : cases)
        folders.entry("system", QString::fromLatin1(c.id) + ".desktop",
                      QByteArray("Type=Application\nName=") + c.id + "\nExec=" + c.exec + "\n");
    const XdgApplicationCatalog catalog = XdgApplicationCatalog::scan(folders.environment());
    for (const auto& c : cases) {
        const XdgApplication* application = catalog.find(QString::fromLatin1(c.id));
        ASSERT_NE(application, nullptr) << c.id;
        // The id is streamed on failure so the failing row can be told apart.
        EXPECT_EQ(XdgNewWindowBrowsers::contains(*application), c.browser) << c.id;
    }
}

} // namespace
