// SPDX-License-Identifier: GPL-3.0-or-later
#include "logging/VeskSystemLog.h"

#include "logging/VeskLogFileStore.h"
#include "logging/VeskLogger.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

#include <syslog.h>
#include <unistd.h>

using namespace vesk;

namespace {

// A category outside the Vesk subsystem, to show that other code's rows also pass through the
// installed handler.
Q_LOGGING_CATEGORY(foreignLog, "SystemLogProbe.Settings")

// Standard error, written to a file while it lives.
class StandardErrorCapture {
public:
    // stderr is flushed before the swap so text buffered earlier goes to the real terminal; the
    // old descriptor is kept in saved_ to be put back.
    StandardErrorCapture()
    {
        file_.open();
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(file_.handle(), STDERR_FILENO);
    }
    ~StandardErrorCapture() { restore(); }

    // Restores stderr first, flushing all captured bytes into the file before it is read.
    QByteArray text()
    {
        restore();
        QFile read(file_.fileName());
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    }

private:
    void restore()
    {
        // saved_ of -1 marks stderr as already restored; text() and the destructor both call this,
        // so the second call must do nothing.
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }

    QTemporaryFile file_;
    int saved_ = -1;
};

QString sharedLogFileContent()
{
    VeskLogFileStore::shared().drain();
    QFile file(VeskLogFileStore::shared().currentLogURL().toLocalFile());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(VeskSystemLog, RowsGoToTheSystemLogAndTheFileAndOnlyOtherErrorsToTheTerminal)
{
    // The file store's own reports (the first row starts the file) are not the probe's.
    std::vector<std::pair<int, QByteArray>> systemLog;
    StandardErrorCapture terminal;
    // The sink receives each priority and line in place of the system log; "robe" matches "probe"
    // and "Probe" in every row of this test and keeps out the file store's own reports.
    VeskSystemLog::install([&](int priority, const QByteArray& line) {
        if (line.contains("robe"))
            systemLog.emplace_back(priority, line);
    });
    const VeskLogger logger(QStringLiteral("SystemLogProbe"));
    logger.log(VeskLogLevel::info, QStringLiteral("Hiding running app: probe"));
    qCWarning(foreignLog) << "Could not save the probe";
    logger.log(VeskLogLevel::error, QStringLiteral("Probe store cannot be opened"));
    qCCritical(foreignLog) << "Probe display cannot be opened";
    // Uninstalled before stderr is read, so no later row lands in the capture.
    VeskSystemLog::uninstall();
    const QByteArray written = terminal.text();

    const QByteArray category = logger.categoryName().toUtf8();
    EXPECT_EQ(systemLog, (std::vector<std::pair<int, QByteArray>>{
                             {LOG_INFO, category + ": Hiding running app: probe"},
                             {LOG_WARNING, "SystemLogProbe.Settings: Could not save the probe"},
                             {LOG_ERR, category + ": Probe store cannot be opened"},
                             {LOG_ERR, "SystemLogProbe.Settings: Probe display cannot be opened"},
                         }));
    // Only the other category's critical row reaches the terminal, prefixed "vesk: "; Vesk's own
    // error and the warning stay off it.
    EXPECT_EQ(written, "vesk: SystemLogProbe.Settings: Probe display cannot be opened\n");

    // Each row once in the file, the other category's too.
    const QString file = sharedLogFileContent();
    // A count of exactly 1 shows the handler writes each row once and that the other category's
    // rows reach the file too.
    EXPECT_EQ(file.count(QStringLiteral("Hiding running app: probe")), 1) << file.toStdString();
    EXPECT_EQ(file.count(QStringLiteral("Could not save the probe")), 1) << file.toStdString();
}

} // namespace
