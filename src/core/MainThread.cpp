// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/MainThread.h"

#include <QCoreApplication>
#include <QThread>

namespace vesk {

bool isMainThread()
{
    // With an application object, the main thread is whichever thread that object lives on.
    if (auto* app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    // Set once, by the first caller to get here.
    static QThread* const first = QThread::currentThread();
    return QThread::currentThread() == first;
}

} // namespace vesk
