// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LogCapture.h"
#include "SystemSettingsSpecs.h"
#include "core/UserDefaults.h"
#include "enforcement/DockMissionControlFallbackService.h"
#include "enforcement/ScreenshotThumbnailSuppressionService.h"
#include "enforcement/SystemDockCommandRunner.h"
#include "platform/simulated/DesktopCommandRunner.h"
#include "platform/simulated/DesktopTestScene.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace vesk::test {

// The two-display desktop with a user's own Dock and screenshot settings
// (SystemSettingsSpecs.h), and the application's standard user defaults in a
// temporary folder.
class SystemSettingsScene : public platform::testing::DesktopTestScene {
protected:
    // Domain names shared through SystemSettingsSpecs.h, so tests read and compare the same Dock
    // and screenshot domains that the specs seed.
    static inline const QString dock = kDockDomain;
    static inline const QString screencapture = kScreencaptureDomain;

    static platform::DesktopScenario userScenario()
    {
        // The two-display scenario with the user's own Dock and screenshot settings added to its
        // defaults before the desktop is built.
        platform::DesktopScenario scenario = twoDisplayScenario();
        addUserSystemSettings(scenario.defaults);
        return scenario;
    }

    void SetUp() override
    {
        build(userScenario());
        // ASSERT returns from SetUp on failure, so UserDefaults is never created under an invalid
        // path. defaults then stays null.
        ASSERT_TRUE(folder.isValid());
        defaults = std::make_unique<UserDefaults>(QStringLiteral("standard"), folder.path());
    }

    std::unique_ptr<DockCommandRunning> runner()
    {
        // Each call makes a new runner over the desktop's command runner, so each service owns its
        // own runner.
        return std::make_unique<SystemDockCommandRunner>(desktop->commandRunner());
    }
    std::unique_ptr<DockMissionControlFallbackService> makeDockFallback()
    {
        // Both services are given *defaults, so they can only be made after SetUp has created it.
        return std::make_unique<DockMissionControlFallbackService>(runner(), *defaults);
    }
    std::unique_ptr<ScreenshotThumbnailSuppressionService> makeThumbnailSuppression()
    {
        return std::make_unique<ScreenshotThumbnailSuppressionService>(runner(), *defaults);
    }

    // Forwards to the shared helpers, which act on this scene's desktop.
    QStringList takeCommandLines() { return test::takeCommandLines(*desktop); }
    QString readBack(const QString& domain, const QString& key) { return test::readBack(*desktop, domain, key); }
    QStringList settingsReadBack() { return systemSettingsReadBack(*desktop); }

    QJsonObject storedJson(const QString& key) const
    {
        const auto data = defaults->dataForKey(key);
        // An absent key gives an empty object. Data that is not a JSON object also yields an empty
        // object, so a test cannot tell the two apart here.
        return data ? QJsonDocument::fromJson(*data).object() : QJsonObject();
    }

    // Parses a literal for comparison with storedJson. Text that does not parse gives an empty
    // object.
    static QJsonObject json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

    // Members are destroyed in reverse order, so defaults goes before the temporary folder it
    // writes into is removed.
    QTemporaryDir folder;
    std::unique_ptr<UserDefaults> defaults;
    LogCapture logs;
};

} // namespace vesk::test
