// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/MakeModelContainer.h"

#include "logging/VeskLogFileStore.h"
#include "logging/VeskLogger.h"

#include <cstdio>
#include <cstdlib>

namespace vesk {

void exitProcess(int status)
{
    // Queued log rows are written out first, because std::exit does not return.
    VeskLogFileStore::shared().drain();
    std::exit(status);
}

std::unique_ptr<ModelContainer> makeModelContainer(const QString& path, const ProcessExit& exit,
                                                   const std::function<void(const QString&)>& showFailure)
{
    const VeskLogger logger(QStringLiteral("VeskApp"));
    StoreResult<std::unique_ptr<ModelContainer>> opened = ModelContainer::open(path);
    if (opened) {
        logger.log(VeskLogLevel::info, QStringLiteral("ModelContainer ready at ") + path);
        return std::move(opened).value();
    }
    const QString reason = opened.error().description;
    logger.log(VeskLogLevel::error, QStringLiteral("Could not create ModelContainer at %1: %2").arg(path, reason));
    const QString message = QStringLiteral("Could not create ModelContainer: ") + reason;
    // Flushed at once so the message reaches standard error before `exit` ends the process.
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    std::fflush(stderr);
    // `showFailure` is optional; an empty function is skipped.
    if (showFailure)
        showFailure(message);
    // In the application `exit` does not return. An injected one may, and then the caller gets
    // null.
    exit(1);
    return nullptr;
}

} // namespace vesk
