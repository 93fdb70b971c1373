// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LogCapture.h"
#include "core/UserDefaults.h"
#include "enforcement/DockMissionControlFallbackService.h"
#include "enforcement/ScreenshotThumbnailSuppressionService.h"
#include "platform/DefaultsCommand.h"
#include "platform/desktopsettings/GSettingsCommandRunner.h"
#include "platform/desktopsettings/GSettingsTool.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <variant>

namespace vesk::platform::testing {

// The services' commands as the desktop's runner hands them to GSettings:
// each command line taken apart, "killall Dock" needing nothing.
class GSettingsServicesRunner final : public DockCommandRunning {
public:
    explicit GSettingsServicesRunner(GSettingsCommandRunner& runner) : runner_(runner) { }

    DockCommandResult run(const QString& executable, const QStringList& arguments) override
    {
        if (executable == DefaultsCommand::killallPath)
            return CommandResult::success();
        EXPECT_EQ(executable, DefaultsCommand::toolPath);
        const std::variant<DefaultsCommand, CommandResult> parsed = DefaultsCommand::parse(arguments);
        if (const CommandResult* failure = std::get_if<CommandResult>(&parsed))
            return *failure;
        return runner_.run(std::get<DefaultsCommand>(parsed));
    }

private:
    GSettingsCommandRunner& runner_;
};

// GSettings with Debian's desktop schemas over a key-file backend in a
// temporary folder (named only in the tools' environment, never this
// process's), and the application's user defaults beside it. Skips without
// the schemas.
class GSettingsScene : public ::testing::Test {
protected:
    static inline const QString wm = QStringLiteral("org.gnome.desktop.wm.keybindings");
    static inline const QString interface = QStringLiteral("org.gnome.desktop.interface");
    static inline const QString notifications = QStringLiteral("org.gnome.desktop.notifications");

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
        user = std::make_unique<GSettingsTool>(environment);
        if (!user->listSchemas().value_or(QStringList()).contains(wm))
            GTEST_SKIP() << "Debian's gsettings-desktop-schemas is not installed";
        defaults = std::make_unique<UserDefaults>(QStringLiteral("standard"), folder.filePath(QStringLiteral("vesk")));
    }

    std::unique_ptr<GSettingsCommandRunner> runnerFor(const QString& xdgCurrentDesktop) const
    {
        return std::make_unique<GSettingsCommandRunner>(std::make_unique<GSettingsTool>(environment),
                                                        xdgCurrentDesktop);
    }

    std::unique_ptr<DockMissionControlFallbackService> dockFallback(GSettingsCommandRunner& runner) const
    {
        return std::make_unique<DockMissionControlFallbackService>(std::make_unique<GSettingsServicesRunner>(runner),
                                                                   *defaults);
    }
    std::unique_ptr<ScreenshotThumbnailSuppressionService> thumbnailSuppression(GSettingsCommandRunner& runner) const
    {
        return std::make_unique<ScreenshotThumbnailSuppressionService>(std::make_unique<GSettingsServicesRunner>(
                                                                           runner),
                                                                       *defaults);
    }

    // Schemas of the test's own, compiled into a folder that only the tools' environment names.
    void installSchemas(const QByteArray& xml)
    {
        const QString schemas = folder.filePath(QStringLiteral("schemas"));
        ASSERT_TRUE(QDir().mkpath(schemas));
        QFile file(schemas + QStringLiteral("/vesk-test.gschema.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml);
        file.close();
        ASSERT_EQ(QProcess::execute(QStringLiteral("glib-compile-schemas"), {schemas}), 0);
        environment.insert(QStringLiteral("GSETTINGS_SCHEMA_DIR"), schemas);
        user = std::make_unique<GSettingsTool>(environment);
    }

    // The scene's environment with a schema folder whose compiled file cannot
    // be read (half-written, as an interrupted update leaves it): every call
    // of a tool over it fails until `repairSchemas`.
    QProcessEnvironment withBrokenSchemas()
    {
        const QString schemas = folder.filePath(QStringLiteral("broken-schemas"));
        EXPECT_TRUE(QDir().mkpath(schemas));
        QFile compiled(schemas + QStringLiteral("/gschemas.compiled"));
        EXPECT_TRUE(compiled.open(QIODevice::WriteOnly));
        compiled.write("GVariant");
        QProcessEnvironment broken = environment;
        broken.insert(QStringLiteral("GSETTINGS_SCHEMA_DIR"), schemas);
        return broken;
    }
    // Compiles that folder's schemas (one of its own): the tools over it answer again.
    void repairSchemas() const
    {
        const QString schemas = folder.filePath(QStringLiteral("broken-schemas"));
        QFile file(schemas + QStringLiteral("/vesk-repaired.gschema.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"(<schemalist><schema id="org.example.Repaired" path="/org/example/repaired/">
  <key name="repaired" type="b"><default>true</default></key></schema></schemalist>)");
        file.close();
        ASSERT_EQ(QProcess::execute(QStringLiteral("glib-compile-schemas"), {schemas}), 0);
    }

    // Every value of the snapshot's schemas, "<schema> <key>" to its GSettings text.
    std::map<QString, QString> snapshot() const
    {
        std::map<QString, QString> values;
        for (const QString& schema : snapshotSchemas) {
            for (const auto& [key, value] : user->values(schema).value_or(std::map<QString, QString>()))
                values[schema + QLatin1Char(' ') + key] = value;
        }
        EXPECT_GT(values.size(), 100U);
        return values;
    }

    QString value(const QString& schema, const QString& key) const { return user->get({schema, key}).output; }
    void set(const QString& schema, const QString& key, const QString& text) const
    {
        ASSERT_TRUE(user->set({schema, key}, text).ok) << key.toStdString();
    }

    QString keyFile() const { return folder.filePath(QStringLiteral("config/glib-2.0/settings/keyfile")); }
    // The keys the user has set, "<path group> <key>", as the key file holds them.
    std::set<QString> keysSet() const
    {
        std::set<QString> keys;
        QFile file(keyFile());
        if (!file.open(QIODevice::ReadOnly))
            return keys;
        QString group;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.startsWith(QLatin1Char('[')))
                group = line;
            else if (line.contains(QLatin1Char('=')))
                keys.insert(group + QLatin1Char(' ') + line.section(QLatin1Char('='), 0, 0));
        }
        return keys;
    }
    QStringList runnerLog() const { return logs.messages(QStringLiteral("GSettingsCommandRunner")); }

    QTemporaryDir folder;
    QStringList snapshotSchemas{wm, interface, notifications};
    QProcessEnvironment environment;
    std::unique_ptr<GSettingsTool> user;
    std::unique_ptr<UserDefaults> defaults;
    vesk::test::LogCapture logs;
};

} // namespace vesk::platform::testing
