// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/GnomeShellExtensionState.h"
#include "platform/gnome/GnomeShellWindow.h"

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPoint>
#include <QRect>
#include <QString>

#include <vector>

class QDBusMessage;

namespace vesk::platform {

// Vesk's hold on its GNOME Shell extension (org.vesk.Vesk.Shell1 on the
// session bus): owns org.vesk.Vesk, which the extension serves alone and
// whose end undoes everything asked, tells whether the extension can serve
// Vesk and why not, and carries the interface's calls and signals. The
// requests return at once; their outcome shows in the next windowsChanged.
// Main thread only.
class GnomeShellExtension final : public QObject {
    Q_OBJECT
public:
    struct Pointer {
        QPoint at;
        // Clutter's mask: the modifiers and buttons held.
        quint32 mask = 0;
    };

    static const QString uuid;
    // The extension's release Vesk is built with (its metadata's version).
    static quint32 builtVersion();
    // "GNOME Shell is not running" and the like, for the log; empty when ready.
    static QString describe(GnomeShellExtensionState state);

    explicit GnomeShellExtension(const QDBusConnection& bus, QObject* parent = nullptr);
    ~GnomeShellExtension() override;

    // Takes org.vesk.Vesk; false when another process holds it.
    bool registerVesk();
    GnomeShellExtensionState state() const;
    // GNOME Shell's version as it gives it ("48.7"); empty when it is absent.
    QString shellVersion() const;

    std::vector<GnomeShellWindow> windows() const;
    Pointer pointer() const;
    void hideProcess(qint64 pid);
    void showProcess(qint64 pid);
    void place(const QString& id, const QRect& frame);
    void activate(const QString& id);
    void close(const QString& id);
    void holdDesktop(bool held);
    void setOverlay(bool shown, const QList<QRect>& holes);
    // Vesk's panels by title, bottom to top, at their frames.
    void setOwnWindows(const QList<QPair<QString, QRect>>& windows);
    // As GTK writes it ("<Super><Shift>Escape"); empty: none.
    void setEmergencyHotkey(const QString& accelerator);

signals:
    void windowsChanged(const std::vector<vesk::platform::GnomeShellWindow>& windows);
    void overlayPressed(QPoint at, int button);
    // A pointer button went down or up anywhere; `mask` as pointer()'s, after the change.
    void pointerButtonsChanged(uint mask);
    void emergencyHotkeyPressed();

private slots:
    void takeWindowsChanged(const QDBusMessage& message);
    void takeOverlayPressed(int x, int y, uint button);

private:
    QDBusMessage shellCall(const QString& method, const QVariantList& arguments = {}) const;
    void request(const QString& method, const QVariantList& arguments);

    QDBusConnection bus_;
    bool registered_ = false;
};

} // namespace vesk::platform
