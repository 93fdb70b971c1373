// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AboutWindow.h"

#include "core/AppVersion.h"
#include "ui/VeskTheme.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace vesk;

namespace {

// Mean of the three channels scaled to 0..1: black gives 0 and white gives 1.
double brightness(const QColor& color)
{
    return (color.red() + color.green() + color.blue()) / (3.0 * 255);
}

class AboutWindowTest : public ::testing::Test {
protected:
    // The info dictionary is set before the window is built, so the version label reads 2.5.0
    // (418). TearDown clears it so later tests start without it.
    void SetUp() override
    {
        setMainBundleInfoDictionary({{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.5.0")},
                                     {QStringLiteral("CFBundleVersion"), QStringLiteral("418")}});
        window_ = std::make_unique<AboutWindow>();
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    void TearDown() override { setMainBundleInfoDictionary({}); }

    // Looks for an exact text match among all descendant labels. On no match it records a failure
    // and returns null, so callers must check the result.
    QLabel* labelShowing(const QString& text) const
    {
        for (QLabel* label : window_->findChildren<QLabel*>()) {
            if (label->text() == text)
                return label;
        }
        ADD_FAILURE() << "no label shows " << text.toStdString();
        return nullptr;
    }

    std::unique_ptr<AboutWindow> window_;
};

TEST_F(AboutWindowTest, ShowsSymbolNameVersionAndCopyrightCentredOnTheDarkBackground)
{
    // The grabbed image is also saved to the gallery directory so the rendering can be inspected.
    const QImage image = window_->grab().toImage();
    QDir().mkpath(VESK_GALLERY_DIR);
    EXPECT_TRUE(image.save(QDir(VESK_GALLERY_DIR).filePath("about-window.png")));

    // Two corners and a point low on the left edge must all be near black, below 0.08.
    for (const QPoint point : {QPoint(2, 2), QPoint(image.width() - 3, image.height() - 3), QPoint(20, 200)})
        EXPECT_LT(brightness(image.pixelColor(point)), 0.08) << point.x() << "," << point.y();
    // The symbol's bright rim shows in its square.
    const QRect symbol = window_->symbolRect().toAlignedRect();
    // Scans every pixel in the symbol's aligned rectangle for the brightest one.
    double brightest = 0;
    for (int y = symbol.top(); y <= symbol.bottom(); ++y)
        for (int x = symbol.left(); x <= symbol.right(); ++x)
            brightest = std::max(brightest, brightness(image.pixelColor(x, y)));
    EXPECT_GT(brightest, 0.6);

    // Each label must start below the one before it, beginning with the symbol's bottom edge. Each
    // must also be centred within 1 px, fit inside the window, and use light text.
    int previousBottom = symbol.bottom();
    for (const char* text :
         {"VESK", "Version 2.5.0 (418)", "© 2026 Die Vesk-Entwickler", "Lizenz: GNU GPL, Version 3 oder später"}) {
        const QLabel* label = labelShowing(QString::fromUtf8(text));
        ASSERT_NE(label, nullptr);
        const QRect shown = label->geometry();
        EXPECT_NEAR(shown.center().x(), window_->width() / 2.0, 1.0) << text;
        EXPECT_TRUE(label->alignment().testFlag(Qt::AlignHCenter)) << text;
        EXPECT_GT(shown.top(), previousBottom) << text << " stands below what comes before it";
        EXPECT_LE(shown.bottom(), window_->height()) << text;
        EXPECT_GT(brightness(label->palette().color(QPalette::WindowText)), 0.4) << text;
        previousBottom = shown.bottom();
    }
}

TEST_F(AboutWindowTest, KeepsItsSizeAndSpeaksTheChosenLanguage)
{
    // Equal minimum and maximum sizes fix the window size. Retranslating to English changes the
    // title and texts but not the size.
    EXPECT_EQ(window_->minimumSize(), window_->maximumSize());
    EXPECT_EQ(window_->size(), QSize(AboutWindow::windowWidth, AboutWindow::windowHeight));
    window_->retranslate(Localizer(QLocale(QLocale::English)));
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("About VESK"));
    EXPECT_NE(labelShowing(QStringLiteral("© 2026 The Vesk developers")), nullptr);
    EXPECT_NE(labelShowing(QStringLiteral("Licence: GNU GPL, version 3 or later")), nullptr);
    EXPECT_EQ(window_->size(), QSize(AboutWindow::windowWidth, AboutWindow::windowHeight));
}

// The version shows once: with the build only where the build is numbered otherwise.
TEST_F(AboutWindowTest, ShowsTheVersionOnceAndTheBuildOnlyWhereItDiffers)
{
    // The build shows in parentheses only when it is present and differs from the version.
    const struct {
        const char* version;
        const char* build;
        const char* shown;
    } cases[] = {
        {"1.0.0", "1.0.0", "Version 1.0.0"},
        {"1.0.0", nullptr, "Version 1.0.0"},
        {"2.5.0", "418", "Version 2.5.0 (418)"},
    };
    for (const auto& example : cases) {
        QVariantMap info{{QStringLiteral("CFBundleShortVersionString"), QString::fromUtf8(example.version)}};
        if (example.build)
            info.insert(QStringLiteral("CFBundleVersion"), QString::fromUtf8(example.build));
        setMainBundleInfoDictionary(info);
        // Retranslating rebuilds the version line from the dictionary that was just set.
        window_->retranslate(Localizer());
        EXPECT_NE(labelShowing(QString::fromUtf8(example.shown)), nullptr) << example.shown;
    }
}

TEST_F(AboutWindowTest, NamesTheDesktopAndTheWindowManagerInTheChosenLanguageOnlyWhenTheyAreHanded)
{
    // Returns the text of the first visible label starting with the given prefix, or an empty
    // string.
    auto shownLine = [](const AboutWindow& window, const QString& start) -> QString {
        for (const QLabel* label : window.findChildren<QLabel*>()) {
            if (label->text().startsWith(start) && label->isVisible())
                return label->text();
        }
        return {};
    };
    const QString desktop = QStringLiteral("Desktop");
    EXPECT_EQ(shownLine(*window_, desktop), QString()) << "no desktop was handed in";
    int visibleLabels = 0;
    for (const QLabel* label : window_->findChildren<QLabel*>())
        visibleLabels += label->isVisible() ? 1 : 0;
    // With no desktop name, exactly four labels are visible.
    EXPECT_EQ(visibleLabels, 4) << "nothing but the name, the version, the copyright and the licence";

    // A window built with a desktop name shows a "Desktop:" line, in German by default.
    // Retranslating to English also translates the simulated desktop's own name.
    AboutWindow named(QStringLiteral("Simulierter Desktop"));
    named.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&named));
    EXPECT_EQ(shownLine(named, desktop), QStringLiteral("Desktop: Simulierter Desktop"));
    named.setWindowManagerName(QStringLiteral("Openbox"));
    EXPECT_EQ(shownLine(named, QStringLiteral("Fenster")), QStringLiteral("Fenstermanager: Openbox"));
    named.retranslate(Localizer(QLocale(QLocale::English)));
    EXPECT_EQ(shownLine(named, desktop), QStringLiteral("Desktop: Simulated desktop"));
    EXPECT_EQ(shownLine(named, QStringLiteral("Window")), QStringLiteral("Window manager: Openbox"));
    // The labels from the desktop's down to the licence stand one below the other inside the window.
    int previousBottom = 0;
    for (const QString& start : {desktop, QStringLiteral("Window"), QStringLiteral("©"), QStringLiteral("Licence")}) {
        const QLabel* label = nullptr;
        // Keeps the last label whose text starts with the prefix, whether or not it is visible.
        for (const QLabel* candidate : named.findChildren<QLabel*>())
            label = candidate->text().startsWith(start) ? candidate : label;
        ASSERT_NE(label, nullptr) << start.toStdString();
        EXPECT_GT(label->geometry().top(), previousBottom) << start.toStdString();
        EXPECT_LE(label->geometry().bottom(), named.height()) << start.toStdString();
        previousBottom = label->geometry().bottom();
    }
    // An empty window manager name hides its line. After the name is set again, the window keeps
    // its fixed size.
    named.setWindowManagerName(QString());
    EXPECT_EQ(shownLine(named, QStringLiteral("Window")), QString()) << "a manager without a name is not named";
    named.setWindowManagerName(QStringLiteral("Openbox"));
    EXPECT_EQ(named.size(), QSize(AboutWindow::windowWidth, AboutWindow::windowHeight));
    const QImage image = named.grab().toImage();
    EXPECT_TRUE(image.save(QDir(VESK_GALLERY_DIR).filePath("about-window-desktop.png")));
}

TEST_F(AboutWindowTest, EscapeAndControlWCloseIt)
{
    // The window is shown again each round because the previous key closed it. Making it active
    // lets the key reach it.
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Escape, Qt::KeyboardModifiers()},
                                         std::pair{Qt::Key_W, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
        window_->show();
        QApplication::setActiveWindow(window_.get());
        QTest::keyClick(window_.get(), key, modifiers);
        EXPECT_FALSE(window_->isVisible()) << key;
    }
}

} // namespace
