// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>
#include <QStaticText>

namespace vesk {

// The setup screen's search field. It shows its prompt while empty, as a
// line edit's placeholder does, but lays the prompt out once: the field sits
// over the twinkling stars, which repaint it many times a second, and a line
// edit shapes its placeholder anew on every repaint. The prompt is also the
// field's accessible name.
class AppSearchField final : public QLineEdit {
    Q_OBJECT

public:
    explicit AppSearchField(QWidget* parent = nullptr);

    void setPrompt(const QString& prompt);

protected:
    void paintEvent(QPaintEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Where the prompt goes: where a line edit puts its placeholder.
    QRectF promptLine() const;
    void layOutPrompt();

    QString prompt_;
    bool composing_ = false;
    QStaticText promptLayout_;
    QPointF promptOrigin_;
};

} // namespace vesk
