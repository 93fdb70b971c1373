// SPDX-License-Identifier: GPL-3.0-or-later
#include "FeedbackTestScene.h"

#include "feedback/BugReportCategorySwitch.h"
#include "feedback/BugReportView.h"
#include "ui/TextLabel.h"
#include "ui/ToggleSwitch.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>

namespace vesk::test {
namespace {

class BugReportViewTest : public FeedbackTestScene {
protected:
    // Wires a real service into a form model that takes its metadata from the scene's fixed
    // report, and a view whose close action counts calls in closeCount; the view is shown so
    // visibility checks work.
    std::unique_ptr<BugReportView> makeView(BugReportService::Folders folders)
    {
        auto service =
            std::make_unique<BugReportService>(sender(), logStore(), desktop.workspace(), std::move(folders));
        auto model = std::make_unique<BugReportFormModel>(std::move(service), [] { return report().metadata; });
        auto view = std::make_unique<BugReportView>(std::move(model), [this] { ++closeCount; });
        view->show();
        return view;
    }
    std::unique_ptr<BugReportView> makeView() { return makeView({downloads(), temporary()}); }

    // Returns the first child of type T that matches, or nullptr; the default predicate accepts
    // any child, so find<T>(view) gives the first of its kind in findChildren order.
    template <typename T>
    static T* find(
        const BugReportView& view, const std::function<bool(T*)>& matches = [](T*) { return true; })
    {
        for (T* child : view.findChildren<T*>()) {
            if (matches(child))
                return child;
        }
        return nullptr;
    }
    static QPushButton* button(const BugReportView& view, const QString& text)
    {
        // Only buttons visible within the view count, so a button on a hidden page is not found
        // and the result can be nullptr.
        return find<QPushButton>(view, [&](QPushButton* b) { return b->text() == text && b->isVisibleTo(&view); });
    }
    static bool showsText(const BugReportView& view, const QString& text)
    {
        // True when some visible TextLabel shows exactly this text.
        return find<TextLabel>(view, [&](TextLabel* l) { return l->text() == text && l->isVisibleTo(&view); })
               != nullptr;
    }

    void fill(BugReportView& view, const QString& title, const QString& details)
    {
        // The title field is told apart from the contact field by its placeholder.
        QLineEdit* titleField = find<QLineEdit>(view, [](QLineEdit* e) { return e->placeholderText() == "Titel"; });
        titleField->setFocus();
        // Selecting everything first makes the typed text replace the old title, so repeated fill
        // calls do not append.
        titleField->selectAll();
        // Real key clicks drive the title so the form reacts per keystroke, while the details are
        // set directly.
        QTest::keyClicks(titleField, title);
        find<QPlainTextEdit>(view)->setPlainText(details);
    }

    void sendAndWaitForResult(BugReportView& view)
    {
        // "submit: export" matches both the exported line and the export-fallback-failed line, so
        // any end of the submission counts.
        const int ended = capture.count("submit: sent to worker") + capture.count("submit: export");
        QTest::mouseClick(button(view, "Senden"), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] {
            scheduler.runPending();
            return capture.count("submit: sent to worker") + capture.count("submit: export") > ended;
        }));
    }

    void render(BugReportView& view, const QString& name)
    {
        // Saves a screenshot into the render folder set at build time, named after the state it
        // shows.
        view.grab().save(QStringLiteral(VESK_FEEDBACK_RENDER_DIR "/bug-report-form-%1.png").arg(name));
    }

    int closeCount = 0;
};

TEST_F(BugReportViewTest, FreshFormStartsWithBugAndLogsOnAndCannotSend)
{
    auto view = makeView();
    EXPECT_EQ(find<BugReportCategorySwitch>(*view)->selected(), BugReportCategory::bug);
    EXPECT_EQ(find<QPlainTextEdit>(*view)->placeholderText(), "Was ist passiert? Was hast du erwartet?");
    EXPECT_TRUE(find<ToggleSwitch>(*view)->isChecked());
    EXPECT_FALSE(showsText(*view, "Senden fehlgeschlagen. Bitte versuche es erneut."));
    EXPECT_FALSE(button(*view, "Senden")->isEnabled());
    EXPECT_EQ(view->width(), 460);
    render(*view, "1-no-result");
}

TEST_F(BugReportViewTest, SendFollowsEveryKeystrokeAndCategoryKeepsTheText)
{
    auto view = makeView();
    // A whitespace-only title keeps Send disabled even with details, just as whitespace-only
    // details do with a title.
    fill(*view, "   ", "Beschreibung");
    EXPECT_FALSE(button(*view, "Senden")->isEnabled());
    fill(*view, " x ", " \n ");
    EXPECT_FALSE(button(*view, "Senden")->isEnabled());
    fill(*view, " x ", " y ");
    EXPECT_TRUE(button(*view, "Senden")->isEnabled());

    auto* categories = find<BugReportCategorySwitch>(*view);
    // Clicks the centre of the idea segment; switching category changes the placeholder but keeps
    // the typed details.
    QTest::mouseClick(categories, Qt::LeftButton, {},
                      categories->segmentRect(BugReportCategory::idea).center().toPoint());
    EXPECT_EQ(view->model().category(), BugReportCategory::idea);
    EXPECT_EQ(find<QPlainTextEdit>(*view)->placeholderText(), "Beschreibe deine Idee …");
    EXPECT_EQ(find<QPlainTextEdit>(*view)->toPlainText(), " y ");
}

TEST_F(BugReportViewTest, ContactIsSentAsTypedAndEmptyMeansNone)
{
    auto view = makeView();
    // An untouched contact field gives no contact, and typed text reaches the report untrimmed.
    EXPECT_EQ(view->model().makeReport().contactEmail, std::nullopt);
    QLineEdit* contact = find<QLineEdit>(*view, [](QLineEdit* e) { return e->placeholderText().startsWith("E-Mail"); });
    QTest::keyClicks(contact, " a@b.de ");
    EXPECT_EQ(view->model().makeReport().contactEmail, " a@b.de ");
}

// The form opens with the keyboard in the title; a click into another field
// takes the keyboard there, and what is typed next lands in that field.
TEST_F(BugReportViewTest, AClickIntoAFieldTakesTheKeyboardThere)
{
    auto view = makeView();
    // The window must be active before focus and key events reach its fields.
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QLineEdit* title = find<QLineEdit>(*view, [](QLineEdit* e) { return e->placeholderText() == "Titel"; });
    QLineEdit* contact = find<QLineEdit>(*view, [](QLineEdit* e) { return e->placeholderText().startsWith("E-Mail"); });
    auto* details = find<QPlainTextEdit>(*view);
    title->setFocus();

    QTest::mouseClick(details->viewport(), Qt::LeftButton, {}, details->viewport()->rect().center());
    // Keys go to whichever widget holds focus, so the text lands only where the click moved the
    // focus, and the title stays empty.
    QTest::keyClicks(QApplication::focusWidget(), "Beschreibung");
    QTest::mouseClick(contact, Qt::LeftButton, {}, contact->rect().center());
    QTest::keyClicks(QApplication::focusWidget(), "a@b.de");

    EXPECT_EQ(title->text(), "");
    EXPECT_EQ(details->toPlainText(), "Beschreibung");
    EXPECT_EQ(contact->text(), "a@b.de");
}

TEST_F(BugReportViewTest, EscapeAndTheCloseButtonsCallTheHostsCloseAction)
{
    auto view = makeView();
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // Escape in a field calls the host's close action once, and the Cancel button calls it again.
    QTest::keyClick(find<QLineEdit>(*view), Qt::Key_Escape);
    EXPECT_EQ(closeCount, 1);
    QTest::mouseClick(button(*view, "Abbrechen"), Qt::LeftButton);
    EXPECT_EQ(closeCount, 2);
}

TEST_F(BugReportViewTest, ReturnSendsOnlyAValidReport)
{
    auto view = makeView();
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // Details of a single space make the report invalid, so Return sends nothing; once the details
    // hold text, Return submits with the default category and logs on.
    fill(*view, "Titel", " ");
    QLineEdit* title = find<QLineEdit>(*view);
    QTest::keyClick(title, Qt::Key_Return);
    EXPECT_FALSE(capture.contains("submit: "));

    find<QPlainTextEdit>(*view)->setPlainText("Text");
    QTest::keyClick(title, Qt::Key_Return);
    EXPECT_TRUE(capture.contains("submit: category=Bug includeLogs=true"));
}

TEST_F(BugReportViewTest, ResultLineShowsExportedAndFailedAndKeepsTheFields)
{
    // The first view's send fails with a 500 and exports to Downloads; the result line says so and
    // the fields keep their text.
    server.enqueueStatus(500);
    auto view = makeView();
    fill(*view, "Absturz", "Beim Start stürzt VESK ab.");
    sendAndWaitForResult(*view);
    EXPECT_TRUE(showsText(*view, "Versand nicht möglich — der Bericht wurde im Finder gespeichert."));
    EXPECT_EQ(find<QPlainTextEdit>(*view)->toPlainText(), "Beim Start stürzt VESK ab.");
    render(*view, "2-exported");

    QFile blocker(root.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // A second view whose Downloads lies below a regular file, so the export fails as well; the
    // failure line replaces the export line and Send stays enabled for another try.
    auto failing = makeView({blocker.fileName() + "/Downloads", temporary()});
    // A fresh 500 is queued for the second view's request.
    server.enqueueStatus(500);
    fill(*failing, "Absturz", "Beim Start stürzt VESK ab.");
    sendAndWaitForResult(*failing);
    EXPECT_TRUE(showsText(*failing, "Senden fehlgeschlagen. Bitte versuche es erneut."));
    EXPECT_FALSE(showsText(*failing, "Versand nicht möglich — der Bericht wurde im Finder gespeichert."));
    EXPECT_TRUE(button(*failing, "Senden")->isEnabled());
    render(*failing, "3-failed");
}

TEST_F(BugReportViewTest, SuccessShowsTheThankYouFaceWhoseButtonsClose)
{
    auto view = makeView();
    fill(*view, "Idee", "Ein dunkles Symbol wäre schön.");
    sendAndWaitForResult(*view);
    // After success a thank-you face replaces the form, so no visible Send button remains, and its
    // Close button calls the close action.
    EXPECT_TRUE(showsText(*view, "Danke! Dein Bericht wurde gesendet."));
    EXPECT_EQ(button(*view, "Senden"), nullptr);
    render(*view, "4-success");

    QTest::mouseClick(button(*view, "Schließen"), Qt::LeftButton);
    EXPECT_EQ(closeCount, 1);
}

} // namespace
} // namespace vesk::test
