// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Localizer.h"

#include <QWidget>

class QLabel;

namespace vesk {

// "Über VESK": the Vesk symbol, the name, "Version <short version>" as the
// main bundle gives it ("?" for a missing entry; the build follows in
// parentheses only where it is another text than the version), the copyright
// and the licence, centred on the application's dark window background; under
// the version, the desktop Vesk runs on when one is named (its German name,
// translated here) and the window manager when it names itself. Its size is
// fixed; Ctrl+W and Escape close it.
class AboutWindow final : public QWidget {
    Q_OBJECT

public:
    static constexpr int windowWidth = 300;
    static constexpr int windowHeight = 330;
    static constexpr double symbolSide = 104;

    explicit AboutWindow(QString desktopName = QString(), QWidget* parent = nullptr);

    // The title, the version line, the copyright and the licence in the localizer's language.
    void retranslate(const Localizer& localizer);

    // The window manager's own name ("Openbox", "KWin"); empty hides its line.
    void setWindowManagerName(const QString& name);

    // Where the symbol is painted, in the window's coordinates.
    QRectF symbolRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showWindowManagerName();

    QString desktopName_;
    QString windowManagerName_;
    Localizer localizer_;
    QLabel* version_ = nullptr;
    QLabel* desktop_ = nullptr;
    QLabel* windowManager_ = nullptr;
    QLabel* copyright_ = nullptr;
    QLabel* licence_ = nullptr;
};

} // namespace vesk
