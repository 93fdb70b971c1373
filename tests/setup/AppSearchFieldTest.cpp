#include "setup/AppSearchField.h"
#include "ui/VeskFont.h"

#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

// Both fields as the setup screen sets its search field up.
void setUp(QLineEdit& field, const QSize& size)
{
    field.setFrame(false);
    field.setFont(VeskFont::interface(14));
    field.setStyleSheet(QStringLiteral("QLineEdit { color: #e6e1d6; background: transparent; border: none; padding: 0; }"));
    QPalette palette = field.palette();
    palette.setColor(QPalette::PlaceholderText, QColor(150, 144, 132));
    field.setPalette(palette);
    field.resize(size);
}

QImage look(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(AppSearchField, ShowsItsPromptAsALineEditShowsItsPlaceholder)
{
    const QString prompt = QStringLiteral("Apps hinzufuegen");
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

TEST(AppSearchField, HidesItsPromptWhileATextIsComposed)
{
    AppSearchField field;
    setUp(field, QSize(260, 22));
    const QImage empty = look(field);
    field.setPrompt(QStringLiteral("Apps hinzufuegen"));
    EXPECT_NE(look(field), empty);
    EXPECT_EQ(field.accessibleName(), "Apps hinzufuegen");

    QInputMethodEvent composing(QStringLiteral("n"), {});
    QApplication::sendEvent(&field, &composing);
    QLineEdit plain;
    setUp(plain, QSize(260, 22));
    QInputMethodEvent plainComposing(QStringLiteral("n"), {});
    QApplication::sendEvent(&plain, &plainComposing);
    EXPECT_EQ(look(field), look(plain));

    QInputMethodEvent cancelled;
    QApplication::sendEvent(&field, &cancelled);
    EXPECT_NE(look(field), empty);
}

} // namespace
} // namespace vesk::test
