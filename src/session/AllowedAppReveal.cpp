// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/AllowedAppReveal.h"

#include "core/FileIO.h"
#include "core/MainThread.h"
#include "core/TextFormat.h"
#include "overlay/WindowClassification.h"

#include <QDir>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

namespace vesk {

namespace {

// Formats seconds for the retry log line in fixed notation with two decimals, e.g. 0.5 gives
// "0.50" and 1.234 gives "1.23".
QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

// Keeps references to the shared session services and state rather than copies. Only the retry
// offsets are owned, and they are normalised before any reveal can use them.
AllowedAppReveal::AllowedAppReveal(const SessionServices& services, const SessionState& state,
                                   const AllowedAppLookup& lookup, const AllowedWindowSpaceClassifier& classifier,
                                   WindowMaterializationFlight& flight, AllowedAppLauncher& launcher,
                                   Scheduler& scheduler, std::vector<double> retryOffsets)
    : services_(services)
    , state_(state)
    , lookup_(lookup)
    , classifier_(classifier)
    , flight_(flight)
    , launcher_(launcher)
    , scheduler_(scheduler)
    , retryOffsets_(std::move(retryOffsets))
{
    // Drops negative offsets and NaN. The test is written as !(offset >= 0) because every
    // comparison with NaN is false, so NaN is removed too. For example, {0.5, -1, NaN, 2} becomes
    // {0.5, 2}.
    std::erase_if(retryOffsets_, [](double offset) { return !(offset >= 0); });
    // Sorting keeps the gaps that scheduleRetry computes between neighbouring offsets
    // non-negative. For example, {3, 1} becomes {1, 3}, giving delays of 1 and 2. Duplicate
    // offsets stay and give a zero delay.
    std::sort(retryOffsets_.begin(), retryOffsets_.end());
}

void AllowedAppReveal::start(const QString& bundleID)
{
    // Cancelling first stops retries of an earlier reveal of the same application from running
    // beside the new one with their own, older Progress.
    cancel(bundleID);
    services_.spaceTransitionProbe->startBurst(QStringLiteral("reveal:") + bundleID, 10.0);
    // The first attempt runs at once, numbered 0, with empty Progress. Later attempts come only
    // from scheduleRetry.
    attempt(bundleID, 0, {});
}

// Stops one application's queued retries. An application with none is a no-op and is not logged.
void AllowedAppReveal::cancel(const QString& bundleID)
{
    const auto it = pendingRetries_.find(bundleID);
    if (it == pendingRetries_.end())
        return;
    for (WorkItem& item : it->second)
        item.cancel();
    // The count is read before erase because the iterator, and the vector it points to, are gone
    // afterwards.
    const auto count = it->second.size();
    pendingRetries_.erase(it);
    logger_.log(
        VeskLogLevel::debug,
        QStringLiteral("Cancelled pending dynamic reveal retries — bundleID=%1, count=%2").arg(bundleID).arg(count));
}

// Cancels the queued retries of every application. The total is counted across all of them so that
// a call with nothing pending writes no log line.
void AllowedAppReveal::cancelAll()
{
    std::size_t count = 0;
    for (auto& [bundleID, items] : pendingRetries_) {
        for (WorkItem& item : items) {
            item.cancel();
            ++count;
        }
    }
    pendingRetries_.clear();
    if (count > 0)
        logger_.log(VeskLogLevel::debug,
                    QStringLiteral("Cancelled all pending dynamic reveal retries — count=%1").arg(count));
}

// One attempt of a reveal. The checks run in order: session, allowlist, Finder, already visible.
// Then comes the measure for a running or a stopped application. A final visibility check ends the
// reveal, or a retry is scheduled with the Progress this attempt updated.
void AllowedAppReveal::attempt(const QString& bundleID, int attempt, Progress progress)
{
    const QString attemptText = QString::number(attempt);
    // These checks run on every retry because the session or the allowlist can change between
    // attempts. Returning here schedules no retry, so the reveal simply ends.
    if (!state_.isSessionActive) {
        logger_.log(VeskLogLevel::debug,
                    QStringLiteral("Dynamic reveal skipped — no active session, bundleID=%1, attempt=%2")
                        .arg(bundleID, attemptText));
        return;
    }
    if (!state_.dynamicAllowlist.contains(bundleID)) {
        logger_.log(VeskLogLevel::debug,
                    QStringLiteral("Dynamic reveal skipped — app is no longer allowed, bundleID=%1, attempt=%2")
                        .arg(bundleID, attemptText));
        return;
    }
    // Finder gets its own path. Its home folder is opened with Finder, and the attempt ends
    // without a visibility check or a retry, whatever finderFallback returns.
    if (bundleID == kFinderBundleID) {
        finderFallback(lookup_.applicationURL(kFinderBundleID), attempt);
        return;
    }
    const AllowedWindowSpaceClassification classification = classifier_.classify(bundleID);
    // A window already on the active Space needs no measure. The flight is settled and no retry
    // follows.
    if (classification.state == AllowedWindowSpaceState::onActiveSpace) {
        flight_.settle(bundleID, QStringLiteral("dynamicReveal:") + attemptText);
        logger_.log(VeskLogLevel::info,
                    QStringLiteral("Dynamic reveal complete — bundleID=%1, attempt=%2, visible=true, %3")
                        .arg(bundleID, attemptText, classification.description()));
        return;
    }
    const std::optional<QUrl> url = lookup_.applicationURL(bundleID);
    // For a running application, attemptRunning returning false ends the reveal here. That happens
    // when it was already visible or nothing more is worth trying, and it skips both the
    // visibility check below and any retry.
    if (const auto app = lookup_.runningApplication(bundleID)) {
        if (!attemptRunning(bundleID, url, attempt, *app, classification, progress))
            return;
    } else {
        logger_.log(VeskLogLevel::info,
                    QStringLiteral("Dynamic reveal attempt — bundleID=%1, attempt=%2, running=false, visible=false, %3")
                        .arg(bundleID, attemptText, classification.description()));
        // An application that is not running gets the launch fallbacks only when the classifier
        // also reports no windows or not running. Any other state is only logged, and the attempt
        // continues to the visibility check and a retry.
        if (classification.state == AllowedWindowSpaceState::noWindows
            || classification.state == AllowedWindowSpaceState::notRunning)
            runFallbackChain(bundleID, url, attempt, progress);
        else
            logger_.log(VeskLogLevel::warning,
                        QStringLiteral("Dynamic reveal LaunchServices fallback blocked — bundleID=%1, "
                                       "attempt=%2, %3")
                            .arg(bundleID, attemptText, classification.description()));
    }

    // Checked again because the measure just taken, such as an unhide, restore or launch, may
    // already have brought a window up.
    if (classifier_.isVisible(bundleID)) {
        flight_.settle(bundleID, QStringLiteral("dynamicRevealFallback:") + attemptText);
        logger_.log(VeskLogLevel::info,
                    QStringLiteral("Dynamic reveal complete after fallback — bundleID=%1, attempt=%2, "
                                   "visible=true")
                        .arg(bundleID, attemptText));
        return;
    }
    scheduleRetry(bundleID, attempt, progress);
}

// Chooses one measure from the classification. A minimised window is restored and a window on
// another Space is materialised, each at most once per reveal. A hidden application is unhidden
// and then classified again. After logging, the result decides whether the reveal ends or retries.
bool AllowedAppReveal::attemptRunning(const QString& bundleID, const std::optional<QUrl>& url, int attempt,
                                      RunningApplicationControlling& app,
                                      AllowedWindowSpaceClassification classification, Progress& progress)
{
    const QString attemptText = QString::number(attempt);
    const QString reason = QStringLiteral("dynamicReveal:") + attemptText;
    const bool wasHidden = app.isHidden();
    bool unhide = false;
    bool activate = false;
    bool materialization = false;
    bool minimizedRestore = false;
    // Marks materialisation as attempted even when the flight did not accept the request, so later
    // attempts never ask again. The local flag records only whether this attempt's request was
    // accepted.
    const auto materialize = [&](const QString& why) {
        materialization = flight_.materialize(bundleID, why).kind == WindowMaterializationOutcome::Kind::requested;
        progress.materializationAttempted = true;
    };
    // Marks the restore as attempted whatever its result, so a later attempt that still finds the
    // window minimised does not restore it again.
    const auto restoreMinimized = [&](const QString& why) {
        minimizedRestore = restoreMinimizedWindows(bundleID, why, classification);
        progress.minimizedRestoreAttempted = true;
    };
    switch (classification.state) {
    case AllowedWindowSpaceState::minimized:
        if (!progress.minimizedRestoreAttempted)
            restoreMinimized(reason);
        break;
    case AllowedWindowSpaceState::onOtherSpace:
        if (!progress.materializationAttempted)
            materialize(reason);
        break;
    case AllowedWindowSpaceState::hidden: {
        // Unhiding changes the window state, so the application is classified again. The new
        // classification, which is a by-value parameter, drives both the follow-up measure and
        // every check after the switch.
        unhide = app.unhide();
        classification = classifier_.classify(bundleID);
        const QString hiddenReason = QStringLiteral("dynamicRevealHidden:") + attemptText;
        if (classification.state == AllowedWindowSpaceState::onActiveSpace)
            activate = app.activate(ApplicationActivationOptions{true});
        else if (classification.state == AllowedWindowSpaceState::onOtherSpace && !progress.materializationAttempted)
            materialize(hiddenReason);
        else if (classification.state == AllowedWindowSpaceState::minimized && !progress.minimizedRestoreAttempted)
            restoreMinimized(hiddenReason);
        break;
    }
    // These states take no measure in the switch. No windows leads to the fallback chain further
    // down.
    case AllowedWindowSpaceState::notRunning:
    case AllowedWindowSpaceState::noWindows:
    case AllowedWindowSpaceState::onActiveSpace:
        break;
    }
    const bool visible = classifier_.isVisible(bundleID);
    logger_.log(VeskLogLevel::info,
                QStringLiteral(
                    "Dynamic reveal attempt — bundleID=%1, attempt=%2, running=true, wasHidden=%3, unhide=%4, "
                    "activate=%5, materialization=%6, minimizedRestore=%7, visible=%8, %9")
                    .arg(bundleID, attemptText, boolText(wasHidden), boolText(unhide), boolText(activate),
                         boolText(materialization), boolText(minimizedRestore), boolText(visible),
                         classification.description()));
    // A visible window settles the flight and ends the reveal. attempt then neither checks again
    // nor schedules a retry.
    if (visible) {
        flight_.settle(bundleID, reason);
        return false;
    }
    const AllowedWindowSpaceState state = classification.state;
    const bool withoutWindows =
        state == AllowedWindowSpaceState::noWindows || state == AllowedWindowSpaceState::notRunning;
    // Once a materialisation was tried in this or an earlier attempt, an application left without
    // windows is not launched, and the reveal ends.
    if (progress.materializationAttempted && withoutWindows) {
        // No launch follows a materialization.
        logger_.log(VeskLogLevel::warning, QStringLiteral("Dynamic reveal ended after materialization settle without "
                                                          "visible window — bundleID=%1, attempt=%2, %3")
                                               .arg(bundleID, attemptText, classification.description()));
        return false;
    }
    // An application whose windows are on another Space never reaches the launch fallbacks. The
    // reveal continues only when this attempt's materialisation was accepted, so that a retry can
    // see whether the window arrived.
    if (state == AllowedWindowSpaceState::onOtherSpace) {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("Dynamic reveal stopped before LaunchServices fallback for other-Space app — "
                                   "bundleID=%1, attempt=%2, materializationAttempted=%3, %4")
                        .arg(bundleID, attemptText, boolText(progress.materializationAttempted),
                             classification.description()));
        if (!materialization) {
            logger_.log(VeskLogLevel::info,
                        QStringLiteral("Dynamic reveal ended with other-Space app state — bundleID=%1, attempt=%2, %3")
                            .arg(bundleID, attemptText, classification.description()));
            return false;
        }
    } else if (state == AllowedWindowSpaceState::noWindows) {
        // Minimised or still hidden states fall through to return true without a further measure,
        // so the next attempt can act on them.
        runFallbackChain(bundleID, url, attempt, progress);
    }
    return true;
}

// Applies the fallbacks in steps. App-open comes first, and a blank document follows on a later
// attempt only after app-open was started. For example, attempt 0 opens the app, attempt 1 opens
// the blank page, and attempt 2 does nothing here. With no application URL the app-open flag stays
// false, so app-open is tried again.
void AllowedAppReveal::runFallbackChain(const QString& bundleID, const std::optional<QUrl>& url, int attempt,
                                        Progress& progress)
{
    // One measure per attempt; a fallback that did not start is tried again next time.
    if (!progress.appOpenFallbackUsed)
        progress.appOpenFallbackUsed = appOpenFallback(bundleID, url, attempt);
    else if (!progress.blankFallbackUsed)
        progress.blankFallbackUsed = blankDocumentFallback(bundleID, url, attempt);
}

bool AllowedAppReveal::hasApplicationURL(const QString& fallback, const QString& bundleID,
                                         const std::optional<QUrl>& url, int attempt) const
{
    if (!url)
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("Dynamic reveal %1 fallback failed — could not resolve app URL, "
                                   "bundleID=%2, attempt=%3")
                        .arg(fallback, bundleID)
                        .arg(attempt));
    // True means only that a location exists. The open itself can still fail later.
    return url.has_value();
}

// The application is launched through the launcher, with the launcher's own prediction of whether
// it would start the application. True means the launch was requested, not that a window appeared.
bool AllowedAppReveal::appOpenFallback(const QString& bundleID, const std::optional<QUrl>& url, int attempt)
{
    if (!hasApplicationURL(QStringLiteral("app-open"), bundleID, url, attempt))
        return false;
    logger_.log(VeskLogLevel::info, QStringLiteral("Dynamic reveal app-open fallback — bundleID=%1, attempt=%2, url=%3")
                                        .arg(bundleID)
                                        .arg(attempt)
                                        .arg(url->toLocalFile()));
    launcher_.launch(bundleID, *url, QStringLiteral("dynamicReveal"), launcher_.wouldStartApplication(bundleID));
    return true;
}

// Opens the home directory with Finder and activates it. The outcome is logged later by
// openWithApplication, and false means only that Finder's location could not be resolved.
bool AllowedAppReveal::finderFallback(const std::optional<QUrl>& finderURL, int attempt)
{
    if (!finderURL) {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("Dynamic reveal Finder fallback failed — could not resolve Finder URL, attempt=%1")
                        .arg(attempt));
        return false;
    }
    const QString home = services_.homeDirectory();
    logger_.log(VeskLogLevel::info, QStringLiteral("Dynamic reveal Finder fallback — attempt=%1, appURL=%2, homeURL=%3")
                                        .arg(attempt)
                                        .arg(finderURL->toLocalFile(), home));
    openWithApplication(QUrl::fromLocalFile(home), *finderURL,
                        QStringLiteral("Dynamic reveal Finder fallback opened — homeURL=") + home,
                        QStringLiteral("Dynamic reveal Finder fallback failed — error="));
    return true;
}

// Only applications that advertise web URL schemes get this fallback, because the document handed
// to them is an .html file. A false return leaves the blank fallback unused for the next attempt.
bool AllowedAppReveal::blankDocumentFallback(const QString& bundleID, const std::optional<QUrl>& url, int attempt)
{
    if (!hasApplicationURL(QStringLiteral("blank"), bundleID, url, attempt))
        return false;
    if (!services_.applicationCapabilityDetector->supportsWebURLSchemes(*url)) {
        logger_.log(VeskLogLevel::debug,
                    QStringLiteral("Dynamic reveal blank fallback skipped — app does not advertise web "
                                   "URL support, bundleID=%1, attempt=%2, appURL=%3")
                        .arg(bundleID)
                        .arg(attempt)
                        .arg(url->toLocalFile()));
        return false;
    }
    QString error;
    const auto blank = writeBlankRevealDocument(services_.temporaryDirectory(), bundleID, &error);
    if (!blank) {
        logger_.log(VeskLogLevel::error, QStringLiteral("Dynamic reveal blank fallback failed — bundleID=%1, error=%2")
                                             .arg(bundleID, error));
        return false;
    }
    logger_.log(VeskLogLevel::info,
                QStringLiteral("Dynamic reveal blank fallback — bundleID=%1, attempt=%2, appURL=%3, blankURL=%4")
                    .arg(bundleID)
                    .arg(attempt)
                    .arg(url->toLocalFile(), *blank));
    openWithApplication(
        QUrl::fromLocalFile(*blank), *url,
        QStringLiteral("Dynamic reveal blank fallback opened — bundleID=%1, blankURL=%2").arg(bundleID, *blank),
        QStringLiteral("Dynamic reveal blank fallback failed — bundleID=%1, error=").arg(bundleID));
    return true;
}

void AllowedAppReveal::openWithApplication(const QUrl& document, const QUrl& applicationURL, const QString& opened,
                                           const QString& failed)
{
    // The open activates the application, so a successful open can also bring its window forward.
    WorkspaceOpenConfiguration configuration;
    configuration.activates = true;
    // The guard becomes null if this object is destroyed before the open completes, and the report
    // then logs nothing.
    const QPointer<AllowedAppReveal> self(this);
    services_.workspace->open({document}, applicationURL, configuration,
                              [self, opened, failed,
                               &scheduler = scheduler_](std::shared_ptr<RunningApplicationControlling>,
                                                        std::optional<QString> error) {
                                  auto report = [self, opened, failed, error] {
                                      if (!self)
                                          return;
                                      if (error)
                                          self->logger_.log(VeskLogLevel::error, failed + *error);
                                      else
                                          self->logger_.log(VeskLogLevel::info, opened);
                                  };
                                  // The completion handler may run on another thread. The report
                                  // is moved to the main thread through the scheduler because this
                                  // class and its logger are used only there.
                                  if (isMainThread())
                                      report();
                                  else
                                      scheduler.async(report);
                              });
}

std::optional<QString> AllowedAppReveal::writeBlankRevealDocument(const QString& temporaryDirectory,
                                                                  const QString& bundleID, QString* error)
{
    const QString folder = QDir(temporaryDirectory).filePath(QStringLiteral("VESKBlankDocuments"));
    // mkpath also succeeds when the folder already exists, so repeated reveals reuse it.
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Could not create the folder %1").arg(folder);
        return std::nullopt;
    }
    QString name = bundleID;
    // Every character other than ASCII letters, digits, dot, underscore and hyphen becomes '-'.
    // For example, "com.example/app x" gives "com.example-app-x.html".
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("-"));
    const QString path = QDir(folder).filePath(name + QStringLiteral(".html"));
    const QByteArray content = QByteArrayLiteral("<!doctype html>\n<html>\n"
                                                 "<head><meta charset=\"utf-8\"><title>VESK</title></head>\n"
                                                 "<body></body>\n</html>");
    // writeFileAtomically returns a message only on failure. That message becomes the caller's
    // error.
    if (const std::optional<QString> failure = writeFileAtomically(path, content)) {
        if (error)
            *error = *failure;
        return std::nullopt;
    }
    return path;
}

// Restoring needs at least one window visible through the accessibility API. A raise is asked for
// only after the windows were unminimised, and only the restore decides the result, while the
// raise is only logged.
bool AllowedAppReveal::restoreMinimizedWindows(const QString& bundleID, const QString& reason,
                                               const AllowedWindowSpaceClassification& classification)
{
    if (classification.totalAXWindows < 1) {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("Minimized-window restore skipped — no AX windows, bundleID=%1, reason=%2, %3")
                        .arg(bundleID, reason, classification.description()));
        return false;
    }
    const bool restore = services_.windowManager->setMinimized(bundleID, false);
    const bool raise = restore && services_.windowManager->raise(bundleID);
    logger_.log(VeskLogLevel::info,
                QStringLiteral("Minimized-window restore requested — bundleID=%1, reason=%2, restore=%3, raise=%4, %5")
                    .arg(bundleID, reason, boolText(restore), boolText(raise), classification.description()));
    return restore;
}

void AllowedAppReveal::scheduleRetry(const QString& bundleID, int attempt, Progress progress)
{
    // Attempt k, counted from 0, schedules attempt k+1 at offset k. With offsets {0.5, 1.5, 4},
    // attempts 0 to 2 schedule retries after delays of 0.5, 1.0 and 2.5. Attempt 3 ends here,
    // logged as attempts=4.
    if (attempt >= static_cast<int>(retryOffsets_.size())) {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("Dynamic reveal finished without visible window — bundleID=%1, "
                                   "attempts=%2, appOpenFallback=%3, blankFallback=%4")
                        .arg(bundleID)
                        .arg(attempt + 1)
                        .arg(boolText(progress.appOpenFallbackUsed), boolText(progress.blankFallbackUsed)));
        return;
    }
    const double offset = retryOffsets_[static_cast<std::size_t>(attempt)];
    const double previous = attempt > 0 ? retryOffsets_[static_cast<std::size_t>(attempt - 1)] : 0.0;
    // The delay is the gap since the previous retry, because each retry is scheduled from the one
    // before it. Clamping at zero keeps it from going negative.
    const double delay = std::max(0.0, offset - previous);
    logger_.log(VeskLogLevel::debug,
                QStringLiteral("Scheduled dynamic reveal retry — bundleID=%1, nextAttempt=%2, delay=%3s, offset=%4s")
                    .arg(bundleID)
                    .arg(attempt + 1)
                    .arg(twoDecimals(delay), twoDecimals(offset)));
    // A retry that fires after this object was destroyed does nothing.
    const QPointer<AllowedAppReveal> self(this);
    WorkItem item = scheduler_.asyncAfter(delay, [self, bundleID, attempt, progress] {
        if (!self)
            return;
        auto& pending = self->pendingRetries_;
        if (const auto it = pending.find(bundleID); it != pending.end()) {
            // This item is no longer pending once it runs; drop it (and any spent ones) from the list.
            std::erase_if(it->second, [](const WorkItem& other) { return !other.isPending(); });
            if (it->second.empty())
                pending.erase(it);
        }
        // Pruning runs before the next attempt. Any retry that this attempt schedules then joins a
        // list holding only live items, so cancel counts and stops only those.
        self->attempt(bundleID, attempt + 1, progress);
    });
    // Recorded so that cancel and cancelAll can stop this retry before it fires.
    pendingRetries_[bundleID].push_back(item);
}

} // namespace vesk
