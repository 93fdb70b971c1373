// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelsFixture.h"

#include "panels/AppLaunchPromptView.h"
#include "ui/FilledButton.h"
#include "ui/FittedText.h"
#include "ui/TextLabel.h"

namespace vesk::test {
namespace {

// Each test gets one prompt view at a time, built over the fixture's scripted session and log
// capture.
class AppLaunchPromptViewTest : public PanelsFixture {
protected:
    // Builds a prompt with a fresh UUID, the fixed identifier "com.example.game" and the given
    // display name; the first test expects the default Localizer to give the German texts.
    AppLaunchPromptView& makeView(const QString& name, const Localizer& localizer = Localizer())
    {
        // The assignment destroys any earlier view, so repeated calls, as in the language loop,
        // leave only the newest one.
        view = std::make_unique<AppLaunchPromptView>(
            session, AppLaunchPrompt{QUuid::createUuid(), QStringLiteral("com.example.game"), name}, localizer);
        // With this width and the 18-point side margins checked below, the question label gets 320
        // − 36 = 284.
        view->resize(320, 132);
        // Showing it lets the layout run and satisfies click's check that the button is visible in
        // its window.
        view->show();
        return *view;
    }

    std::unique_ptr<AppLaunchPromptView> view;
};

TEST_F(AppLaunchPromptViewTest, AsksWithTheNameAndLogsTheIdentifier)
{
    AppLaunchPromptView& prompt = makeView(QStringLiteral("Game"));
    EXPECT_EQ(prompt.question()->text(), "Game in den Vesk holen?");
    EXPECT_EQ(prompt.addButton()->text(), "Hinzufügen");
    EXPECT_EQ(prompt.blockButton()->text(), "Blockieren");
    EXPECT_EQ(prompt.addButton()->width(), prompt.blockButton()->width()) << "the buttons share the row";

    click(prompt.addButton());
    click(prompt.blockButton());
    // The fake records each confirmation in order, so the add and block clicks appear as true,
    // then false.
    EXPECT_EQ(session.calls, QStringList({"confirmAppLaunchPrompt(true)", "confirmAppLaunchPrompt(false)"}));
    EXPECT_EQ(log.messages("AppLaunchPromptView"), QStringList({"App-launch prompt — adding com.example.game to Vesk",
                                                                "App-launch prompt — blocking com.example.game"}));
}

TEST_F(AppLaunchPromptViewTest, ALongNameWrapsToTwoLinesAndShrinks)
{
    AppLaunchPromptView& prompt =
        makeView(QStringLiteral("Extremely Long Application Name Edition Professional Deluxe Ultimate"));
    TextLabel* question = prompt.question();
    // Fitting the label's own text, style and width again gives the line count and scale it lays
    // out with.
    const FittedText fitted = FittedText::fit(question->text(), question->style(), question->width());
    EXPECT_EQ(fitted.lines.size(), 2);
    EXPECT_LT(fitted.scale, 1.0);
    EXPECT_GE(fitted.scale, 0.82);
    EXPECT_EQ(question->width(), 320 - 2 * 18);
    render(prompt, "prompt-long-name");

    // Destroys the long-name view before the short-name one is built, so the two never exist at
    // once.
    view.reset();
    render(makeView(QStringLiteral("Game")), "prompt-short-name");
}

TEST_F(AppLaunchPromptViewTest, AButtonTitleTooWideForItsHalfOfTheRowShrinksAndStaysWhole)
{
    AppLaunchPromptView& prompt = makeView(QStringLiteral("Game"));
    const std::vector<FilledButton*> buttons{prompt.addButton(), prompt.blockButton()};
    // Here a width of 0 stands for the title's natural, unshrunk width.
    const auto naturalWidth = [](const FilledButton* button) {
        return FittedText::fit(button->text(), button->look().textStyle, 0).size.width();
    };
    // For a widest title of 100, the resize gives int(180) + 10 + 36 = 226. After the 36 of
    // margins and the 10 between the buttons, each half gets 90.
    const double widest = std::max(naturalWidth(buttons[0]), naturalWidth(buttons[1]));
    // Each half of the row holds 90 % of the wider title.
    prompt.resize(int(2 * widest * 0.9) + 10 + 2 * 18, 132);

    for (const FilledButton* button : buttons) {
        SCOPED_TRACE(button->text().toStdString());
        const FittedText fitted = FittedText::fit(button->text(), button->look().textStyle, button->width());
        EXPECT_EQ(fitted.lines, QStringList{button->text()});
        EXPECT_FALSE(fitted.truncated);
        EXPECT_GE(fitted.scale, 0.82);
        // Only the wider title has to shrink; the other may still fit at full scale.
        if (naturalWidth(button) == widest) {
            EXPECT_LT(button->width(), widest);
            EXPECT_LT(fitted.scale, 1.0);
        }
    }
}

TEST_F(AppLaunchPromptViewTest, RendersInEveryLanguage)
{
    for (const char* code : {"en", "it", "fr", "es"}) {
        AppLaunchPromptView& prompt =
            makeView(QStringLiteral("Text Editor"), Localizer(QLocale(QString::fromLatin1(code))));
        // The German verb must be gone, which shows the locale reached the texts.
        EXPECT_FALSE(prompt.question()->text().contains("holen")) << code;
        render(prompt, QStringLiteral("prompt-%1").arg(code));
    }
}

} // namespace
} // namespace vesk::test
