// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/AppSearchField.h"
#include "ui/VeskFont.h"

#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

// Both fields as the setup screen sets its search field up.
void setUp(QLineEdit& field, const QSize& size)
{
    // The same setup is applied to the AppSearchField and to a plain QLineEdit, so any pixel
    // difference between them comes only from how the prompt is drawn.
    field.setFrame(false);
    field.setFont(VeskFont::interface(14));
    field.setStyleSheet(
        QStringLiteral("QLineEdit { color: #e6e1d6; background: transparent; border: none; padding: 0; }"));
    QPalette palette = field.palette();
    palette.setColor(QPalette::PlaceholderText, QColor(150, 144, 132));
    field.setPalette(palette);
    field.resize(size);
}

// The field over the setup screen's dark background.
QImage look(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(18, 18, 22));
    // Only DrawChildren is passed, so the widget's window background is skipped and the dark fill
    // stays under the text.
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

TEST(AppSearchField, ShowsItsPromptAsALineEditShowsItsPlaceholder)
{
    const QString prompt = QStringLiteral("Apps hinzufuegen");
    // Heights of 22 and 23 test vertical centring on both odd and even sizes, 40 adds spare room,
    // and 70 is a narrow width. The prompt must land exactly where QLineEdit puts its placeholder
    // in all of them.
    for (const QSize& size : {QSize(260, 22), QSize(260, 23), QSize(300, 40), QSize(70, 22)}) {
        AppSearchField field;
        setUp(field, size);
        field.setPrompt(prompt);
        QLineEdit plain;
        setUp(plain, size);
        plain.setPlaceholderText(prompt);
        EXPECT_EQ(look(field), look(plain)) << "at " << size.width() << "×" << size.height();

        field.setText(QStringLiteral("Not"));
        plain.setText(QStringLiteral("Not"));
        EXPECT_EQ(look(field), look(plain)) << "with text, at " << size.width() << "×" << size.height();
    }
}

TEST(AppSearchField, TheCursorStandsOverThePrompt)
{
    // The cursor's pixels: where a field without a prompt changes with the
    // focus. Over the prompt they show the prompt inverted.
    const auto unfocusedAndFocused = [](const QString& prompt) {
        AppSearchField field;
        setUp(field, QSize(260, 22));
        field.setPrompt(prompt);
        const QImage unfocused = look(field);
        field.show();
        field.activateWindow();
        field.setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&field));
        return std::pair{unfocused, look(field)};
    };
    const auto [bare, bareWithCursor] = unfocusedAndFocused({});
    const auto [prompted, promptedWithCursor] = unfocusedAndFocused(QStringLiteral("Apps hinzufuegen"));
    int cursorPixels = 0;
    for (int y = 0; y < bare.height(); ++y) {
        for (int x = 0; x < bare.width(); ++x) {
            const QRgb drawn = promptedWithCursor.pixel(x, y);
            // Wherever focusing the bare field changed nothing, focusing the prompted field must
            // change nothing either.
            if (bare.pixel(x, y) == bareWithCursor.pixel(x, y)) {
                ASSERT_EQ(drawn, prompted.pixel(x, y)) << "at " << x << "," << y;
                continue;
            }
            // A line edit draws its cursor by inverting what lies under it.
            ++cursorPixels;
            const QRgb under = prompted.pixel(x, y);
            ASSERT_EQ(drawn, qRgb(255 - qRed(under), 255 - qGreen(under), 255 - qBlue(under)))
                << "at " << x << "," << y;
        }
    }
    // At least eleven changed pixels proves a cursor was actually drawn, so the loop did not pass
    // with nothing compared.
    EXPECT_GT(cursorPixels, 10);
}

TEST(AppSearchField, HidesItsPromptWhileATextIsComposed)
{
    AppSearchField field;
    setUp(field, QSize(260, 22));
    const QImage empty = look(field);
    field.setPrompt(QStringLiteral("Apps hinzufuegen"));
    EXPECT_NE(look(field), empty);
    // The prompt also becomes the accessible name.
    EXPECT_EQ(field.accessibleName(), "Apps hinzufuegen");

    // A preedit string with no commit starts a composition. While it lasts, the field must look
    // exactly like a plain QLineEdit composing the same text.
    QInputMethodEvent composing(QStringLiteral("n"), {});
    QApplication::sendEvent(&field, &composing);
    QLineEdit plain;
    setUp(plain, QSize(260, 22));
    QInputMethodEvent plainComposing(QStringLiteral("n"), {});
    QApplication::sendEvent(&plain, &plainComposing);
    EXPECT_EQ(look(field), look(plain));

    // An empty input method event ends the composition with nothing committed, so the prompt must
    // show again.
    QInputMethodEvent cancelled;
    QApplication::sendEvent(&field, &cancelled);
    EXPECT_NE(look(field), empty);
}

} // namespace
} // namespace vesk::test
