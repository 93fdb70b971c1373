// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

namespace vesk::platform {

// The application's own activity as the system reports it: becoming the
// active application, resigning that, and the end of the process. Signals
// arrive on the main thread; willTerminate comes at most once.
class ApplicationActivity : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~ApplicationActivity() override = default;

    virtual bool isActive() const = 0;

protected:
    // Tells of a change from the activity told last (none at first).
    void follow(bool active);
    // willTerminate, the first time only.
    void terminate();
    // The process ends when Qt is about to quit.
    void endWithQt();

signals:
    void didBecomeActive();
    void didResignActive();
    void willTerminate();

private:
    bool active_ = false;
    bool terminated_ = false;
};

} // namespace vesk::platform
