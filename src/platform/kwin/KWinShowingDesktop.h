// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QObject>

namespace vesk::platform {

// KWin's "show the desktop" over its own D-Bus interface ("org.kde.KWin",
// "/KWin", `showingDesktopChanged`, `showDesktop`), which both KWin 5.27
// and 6 have; their scripting API has no such state. While held, the
// desktop shown is taken back as soon as KWin says it shows it. Main thread
// only.
class KWinShowingDesktop : public QObject {
    Q_OBJECT

public:
    explicit KWinShowingDesktop(const QDBusConnection& bus, QObject* parent = nullptr);
    ~KWinShowingDesktop() override;

    void setHeld(bool held);
    bool isHeld() const { return held_; }

signals:
    void takenBack();

private slots:
    void showingDesktopChanged(bool showing);

private:
    void showDesktop(bool showing);

    QDBusConnection bus_;
    bool held_ = false;
};

} // namespace vesk::platform
