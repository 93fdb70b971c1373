// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/VeskApp.h"
#include "core/ManualScheduler.h"
#include "platform/PlatformInterfaces.h"
#include "session/SchedulerSessionTimerFactory.h"
#include "setup/SessionSetupModel.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vesk::test {

// Installs a desktop entry in the data folder whose windows match by `className`.
inline void writeEntry(const QString& dataHome, const QString& id, const QString& name, const QString& className,
                       const QByteArray& exec)
{
    QDir().mkpath(dataHome + QStringLiteral("/applications"));
    QFile file(dataHome + QStringLiteral("/applications/") + id + QStringLiteral(".desktop"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nStartupWMClass=" + className.toUtf8()
               + "\n" + exec);
}

// The whole application, composed as the program composes it over the
// desktop, in the session's virtual time, with its store and settings in `root`.
inline std::unique_ptr<VeskApp> composeVeskApp(const platform::PlatformInterfaces& desktop, ManualScheduler& scheduler,
                                               const QDir& root)
{
    return std::make_unique<VeskApp>(
        VeskAppEnvironment{desktop, scheduler, scheduler, std::make_shared<SchedulerSessionTimerFactory>(scheduler),
                           root.filePath(QStringLiteral("VeskData.store")), root.filePath(QStringLiteral("defaults")),
                           [](int) { FAIL() << "the store opens"; }});
}

// Turns of the event loop, each with a frame of the session's time, until
// the condition holds (bounded).
inline bool runFramesUntil(ManualScheduler& scheduler, const std::function<bool()>& condition, int timeoutMs = 20000)
{
    return QTest::qWaitFor(
        [&] {
            scheduler.advance(1.0 / 60);
            return condition();
        },
        timeoutMs);
}

// The setup screen lists the application as its search list offers it for a pick.
inline std::optional<InstalledApp> listedApp(const SessionSetupModel& setup, const QString& id)
{
    const std::vector<InstalledApp>& listed = setup.installedApps();
    const auto found =
        std::find_if(listed.begin(), listed.end(), [&](const InstalledApp& entry) { return entry.id == id; });
    return found == listed.end() ? std::nullopt : std::optional(*found);
}

// The user picks these applications from the setup screen's list, chooses
// an hour and types the goal.
inline void pickAnHourOfWriting(SessionSetupModel& setup, const std::vector<QString>& ids)
{
    for (const QString& id : ids) {
        const std::optional<InstalledApp> listed = listedApp(setup, id);
        ASSERT_TRUE(listed) << id.toStdString() << " is not listed";
        setup.addPickedApp(*listed);
    }
    setup.setSessionDuration(3600);
    setup.setSessionGoalText(QStringLiteral("Write"));
}

// Keeps the screenshot in the gallery as "NAME-DESKTOP.png".
inline void keepScreenshot(const QImage& image, const QString& name, const QString& desktop)
{
    QDir().mkpath(QStringLiteral(VESK_GALLERY_DIR));
    image.save(QStringLiteral(VESK_GALLERY_DIR "/") + name + QStringLiteral("-") + desktop + QStringLiteral(".png"));
}

} // namespace vesk::test
