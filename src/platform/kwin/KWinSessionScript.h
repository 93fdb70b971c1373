// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logging/VeskLogger.h"
#include "platform/kwin/KWinScriptChannel.h"
#include "platform/kwin/KWinScripting.h"
#include "platform/kwin/KWinShowingDesktop.h"
#include "platform/kwin/KWinWindow.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <optional>

namespace vesk::platform {

// Vesk's script in KWin for a session (KWin 5.27 and 6, on Wayland): loaded
// under a fixed plugin name, it reports every window with its pid, class,
// caption, frame, minimised state, desktops and whether it is a popup, then
// each change as KWin signals it (state changes of Wayland windows are
// asynchronous: they are heard when they have happened, not when asked for),
// and carries out the commands below. A command returns at once; its outcome
// comes as a change. The script stays loaded until `stop` or KWin's end, so
// a Vesk that crashed leaves it behind: `unloadLeftover` at the next launch.
// Main thread only.
class KWinSessionScript : public QObject {
    Q_OBJECT

public:
    // `folder` is where the script's file is written for KWin to read
    // (Vesk's runtime folder). The script's call for commands is answered
    // after `quietAnswerMilliseconds` when there are none (KWinScriptChannel).
    KWinSessionScript(const QDBusConnection& bus, const QString& folder, int quietAnswerMilliseconds = 10000,
                      QObject* parent = nullptr);
    ~KWinSessionScript() override;

    static QString pluginName();
    static QString emergencyHotkeyPluginName();
    // Whether a script of Vesk's was loaded and is unloaded now.
    static bool unloadLeftover(const QDBusConnection& bus);

    // Registers the script's D-Bus object, writes the script and loads it
    // into KWin (first unloading every script of Vesk's a crashed process
    // left, the emergency hotkey's too); false when any step
    // failed (logged). The windows come with `windowsListed`.
    bool start();
    // Unloads the script and ends the hold; nothing of Vesk's stays in KWin.
    void stop();
    bool isStarted() const { return started_; }

    // Known once a script has run.
    std::optional<KWinScripting::Api> api() const { return scripting_.api(); }
    bool hasListed() const { return listed_; }
    QList<KWinWindow> windows() const { return windows_.values(); }
    std::optional<KWinWindow> window(const QString& id) const;
    QString activeWindowId() const { return activeWindowId_; }
    // The windows' ids from the bottom of KWin's stacking to its top.
    QStringList stackingOrder() const { return stackingOrder_; }
    // The id of the desktop shown (as in `KWinWindow::desktops`).
    QString currentDesktop() const { return currentDesktop_; }

    // Every window of the process.
    void setProgramMinimized(qint64 pid, bool minimized);
    // The window's frame, in KWin's logical pixels.
    void place(const QString& id, const QRect& frame);
    void activate(const QString& id);
    // Asks the window to close, as its close button would.
    void close(const QString& id);
    // While held, a switch to another desktop is taken back, a window sent to
    // another desktop is sent back, and the desktop shown is taken back.
    void holdDesktop(bool held);
    // The emergency hotkey (KDE's notation, "Meta+Shift+Escape") in a script
    // of its own, loaded anew at each call: KWin's global shortcuts blocked in
    // kglobalaccel hold back one registered before the block, not one a
    // script loaded after it registers. Call it after blocking them; false
    // when KWin did not load it (logged). Heard as `emergencyHotkeyPressed`.
    bool registerEmergencyHotkey(const QString& keySequence);
    // Answered with `pong(serial)` once the script has carried out every
    // command sent before.
    int ping();

signals:
    void windowsListed();
    void windowAdded(const vesk::platform::KWinWindow& window);
    void windowChanged(const vesk::platform::KWinWindow& window);
    void windowRemoved(const QString& id);
    void windowActivated(const QString& id);
    // The stacking or the desktop shown changed.
    void stackingChanged();
    void desktopTakenBack();
    void windowSentBack(const QString& id);
    void showingDesktopTakenBack();
    // The hotkey's script has registered it.
    void emergencyHotkeyRegistered();
    void emergencyHotkeyPressed();
    void pong(int serial);

private:
    void received(const QJsonObject& message);
    void takeStacking(const QJsonObject& message);
    void list(const QJsonObject& message);
    QString writeScript(const QString& plugin, QJsonObject settings) const;
    bool loadAndRun(const QString& plugin, const QJsonObject& settings);
    static bool unloadLeftover(KWinScripting& scripting);

    QString folder_;
    KWinScripting scripting_;
    KWinScriptChannel channel_;
    KWinShowingDesktop showingDesktop_;
    QHash<QString, KWinWindow> windows_;
    QString activeWindowId_;
    QStringList stackingOrder_;
    QString currentDesktop_;
    bool started_ = false;
    bool listed_ = false;
    int pings_ = 0;
    VeskLogger logger_{QStringLiteral("KWinSessionScript")};
};

} // namespace vesk::platform
