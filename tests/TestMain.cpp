// SPDX-License-Identifier: GPL-3.0-or-later
#include "logging/VeskLogFileStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

// Names the folder of the test process that made it; a test program that a
// test starts finds it set and keeps the folders its parent gave it.
constexpr const char* kTestFolderVariable = "VESK_TEST_FOLDER";

// Gives this test process a home, data, settings, cache, state and runtime
// folder of its own, empty, for itself and every program it starts, so that
// nothing one test or run leaves behind reaches another and nothing is
// written into the user's folders. Returns the folder that holds them
// (removed at the end), or null for a test program that a test started.
std::unique_ptr<QTemporaryDir> provideOwnFolders()
{
    if (!qEnvironmentVariableIsEmpty(kTestFolderVariable))
        return nullptr;
    auto root = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("vesk-test-XXXXXX")));
    if (!root->isValid()) {
        std::fprintf(stderr, "No temporary folder for the test: %s\n", qPrintable(root->errorString()));
        std::exit(1);
    }
    const QDir folder(root->path());
    const struct {
        const char* variable;
        const char* name;
    } folders[] = {{"HOME", "home"},           {"XDG_CONFIG_HOME", "config"}, {"XDG_CACHE_HOME", "cache"},
                   {"XDG_DATA_HOME", "data"},  {"XDG_STATE_HOME", "state"},   {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto& [variable, name] : folders) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        // Private to the user, as a login's runtime folder must be.
        if (!folder.mkdir(QString::fromLatin1(name))
            || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            std::fprintf(stderr, "Cannot make the test's folder %s\n", qPrintable(path));
            std::exit(1);
        }
        qputenv(variable, QFile::encodeName(path));
    }
    qputenv(kTestFolderVariable, QFile::encodeName(root->path()));
    return root;
}

} // namespace

// Every test executable runs headless, in folders of its own, with log files
// kept out of the user's folders.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    const std::unique_ptr<QTemporaryDir> folders = provideOwnFolders();
    QTemporaryDir logs;
    if (qEnvironmentVariableIsEmpty("VESK_LOGS_DIR"))
        qputenv("VESK_LOGS_DIR", logs.path().toUtf8());
    // An application a test starts sends its analytics and reports and reads
    // its update feed nowhere (a closed local port) unless the test names its
    // own server.
    for (const char* variable : {"VESK_ANALYTICS_BASE_URL", "VESK_BUG_REPORT_ENDPOINT", "VESK_UPDATE_FEED_URL"}) {
        if (qEnvironmentVariableIsEmpty(variable))
            qputenv(variable, "http://127.0.0.1:9/");
    }
    // The user's preferred language is German, the interface's source
    // language, whatever the machine's: the views show their source texts
    // unless a test picks a language.
    qputenv("LANGUAGE", "de");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vesk");
    const int status = RUN_ALL_TESTS();
    // The log queue must be idle before the log folder and the process go away.
    vesk::VeskLogFileStore::shared().drain();
    return status;
}
