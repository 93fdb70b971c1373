// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/xdg/LinuxOwnApplication.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace vesk::platform {

namespace {

std::optional<QString> unlessEmpty(const QString& text)
{
    // An unset desktop file name or version reads as absent, not as an empty string.
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

LinuxOwnApplication::LinuxOwnApplication(OwnApplicationSpec spec) : spec_(std::move(spec))
{
}

OwnApplicationSpec LinuxOwnApplication::specOfThisProcess()
{
    OwnApplicationSpec spec;
    spec.pid = ProcessID(QCoreApplication::applicationPid());
    spec.bundleIdentifier = unlessEmpty(QGuiApplication::desktopFileName());
    spec.name = QCoreApplication::applicationName();
    spec.version = unlessEmpty(QCoreApplication::applicationVersion());
    // The release is the build: a package carries one version.
    spec.build = spec.version;
    return spec;
}

void LinuxOwnApplication::installOwnBundleUpdate(const QString& version, const QString& build)
{
    // The package manager replaces the installed files; the running process
    // takes the new entries as the simulated desktop's does.
    spec_.version = version;
    spec_.build = build;
    logger_.log(VeskLogLevel::info,
                QStringLiteral("Update entries taken; the installed package is replaced by the package manager — "
                               "version=%1 build=%2")
                    .arg(version, build));
}

void LinuxOwnApplication::setTerminationHandlers(std::function<TerminateReply()> shouldTerminate,
                                               std::function<void()> willTerminate)
{
    shouldTerminate_ = std::move(shouldTerminate);
    willTerminate_ = std::move(willTerminate);
}

bool LinuxOwnApplication::requestOwnTermination()
{
    // Once terminated, further requests report success without asking the handler again.
    if (terminated_)
        return true;
    // While a "later" reply is outstanding, a new request neither asks again nor terminates.
    if (pending_)
        return false;
    // With no handler set, termination happens at once.
    switch (shouldTerminate_ ? shouldTerminate_() : TerminateReply::now) {
    case TerminateReply::now:
        terminate();
        return true;
    case TerminateReply::cancel:
        return false;
    case TerminateReply::later:
        pending_ = true;
        return false;
    }
    // Reached only by a reply outside the three listed values.
    return false;
}

void LinuxOwnApplication::replyToOwnTerminationRequest(bool shouldTerminate)
{
    // A reply with no pending "later" is ignored.
    if (!pending_)
        return;
    pending_ = false;
    if (shouldTerminate)
        terminate();
}

QMetaObject::Connection LinuxOwnApplication::observeOwnTermination(QObject* receiver, std::function<void()> handler) const
{
    return connect(this, &LinuxOwnApplication::willTerminate, receiver, std::move(handler));
}

void LinuxOwnApplication::terminate()
{
    // This guard makes the handler and the signal run at most once.
    if (terminated_)
        return;
    if (willTerminate_)
        willTerminate_();
    emit willTerminate();
    // The flag is set only after the handlers run, so isOwnApplicationTerminated still reads false
    // while they run.
    terminated_ = true;
}

} // namespace vesk::platform
