// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/client/TelemetryManager.h"

#include "analytics/client/ClientEnvironment.h"
#include "analytics/client/ClientIdentity.h"
#include "analytics/client/DurationSignalTracker.h"
#include "analytics/client/ReservedNames.h"
#include "analytics/client/SessionStatistics.h"
#include "analytics/client/SignalManager.h"
#include "analytics/client/TelemetryManagerConfiguration.h"
#include "analytics/client/TrialConversionTracker.h"
#include "core/Clock.h"
#include "core/Scheduler.h"
#include "core/UserDefaults.h"

#include <QUuid>

namespace vesk::telemetry {

namespace {

using Level = LogHandler::LogLevel;

// A function-local static, so the slot exists from its first use; because it holds the manager in
// a unique_ptr, reset runs the destructor, which saves the cache.
std::unique_ptr<TelemetryManager>& runningManager()
{
    static std::unique_ptr<TelemetryManager> manager;
    return manager;
}

// Keys the service reads as its own ("Telemetry.…") keep their name; every
// other key gets the prefix. On a collision the later key wins.
SignalParameters withPrefixedKeys(const SignalParameters& parameters, const QString& prefix)
{
    // With prefix "App.", the keys "App.x" and "x" both map to "App.x"; the map visits "App.x"
    // first, so the value of "x" is the one kept.
    SignalParameters prefixed;
    for (const auto& [key, value] : parameters)
        prefixed[key.startsWith(QLatin1String("Telemetry.")) ? key : prefix + key] = value;
    return prefixed;
}

} // namespace

// Members are built in their declared order, so configuration_ is set before the defaults suite
// reads the app ID from it.
TelemetryManager::TelemetryManager(std::shared_ptr<TelemetryManagerConfiguration> configuration, const ClientHost& host)
    : configuration_(std::move(configuration))
    , host_(host)
    , clientSuite_(
          std::make_unique<UserDefaults>(clientSuiteName(configuration_->telemetryAppID()), host.suiteRootDirectory))
    , alive_(std::make_shared<TelemetryManager*>(this))
{
    const ClientEnvironment environment{host_.scheduler,           host_.clock,        *host_.systemFacts,
                                        host_.applicationActivity, clientSuite_.get(), host_.cacheFilePath,
                                        host_.sendsSignals};
    // The session statistics send through the internal path, so their signals skip the caller
    // prefixes; they must exist before the signal manager, which keeps a reference to them.
    sessionStatistics_ = std::make_unique<SessionStatistics>(environment, [this](const QString& name,
                                                                                 const SignalParameters& parameters) {
        sendInternalSignal(name, parameters);
    });
    signalManager_ = std::make_unique<SignalManager>(configuration_, environment, *sessionStatistics_);
    durationTracker_ = std::make_unique<DurationSignalTracker>(host_.clock, host_.applicationActivity);
    trialConversionTracker_ =
        std::make_unique<TrialConversionTracker>(*clientSuite_, host_.clock, host_.storeTransactions,
                                                 [this](const QString& name, const SignalParameters& parameters,
                                                        std::optional<double> floatValue) {
                                                     sendInternalSignal(name, parameters, floatValue);
                                                 });
    // These actions capture this, so the destructor clears them, because the shared configuration
    // can outlive the manager.
    configuration_->setSessionStartActions({
        [this] { sessionStatistics_->startNewSession(); },
        [this] { sendInternalSignal(QStringLiteral("Telemetry.Session.started"), {}); },
    });
    // The first session ID is set 0.5 s later by a delayed work item, which the destructor
    // cancels.
    sessionStart_ = host_.scheduler.asyncAfter(kSessionStartDelaySeconds, [this] { generateNewSession(); });
}

TelemetryManager::~TelemetryManager()
{
    // Pending delayed work captures this, so it is cancelled before the members go away.
    sessionStart_.cancel();
    immediateSync_.cancel();
    configuration_->setSessionStartActions({});
    // Whatever is still cached waits in the cache file for the next manager.
    signalManager_->appWillTerminate();
}

void TelemetryManager::initialize(std::shared_ptr<TelemetryManagerConfiguration> configuration, const ClientHost& host)
{
    // The earlier manager goes first: it saves its cache, which the new one
    // loads and sends.
    runningManager().reset();
    runningManager() = std::make_unique<TelemetryManager>(std::move(configuration), host);
}

void TelemetryManager::terminate()
{
    // Destroying the manager saves its cache to the file; after that shared() returns null, so
    // Telemetry's calls find no manager.
    runningManager().reset();
}

TelemetryManager* TelemetryManager::shared()
{
    return runningManager().get();
}

bool TelemetryManager::acceptsSignals() const
{
    // Both the public and the internal path check this, so the client's own signals stop too when
    // analytics are disabled or in preview mode.
    return !configuration_->swiftUIPreviewMode() && !configuration_->analyticsDisabled;
}

void TelemetryManager::signal(const QString& signalName, const SignalParameters& parameters,
                              std::optional<double> floatValue, const std::optional<QString>& customUserID)
{
    if (!acceptsSignals())
        return;
    // With prefix "App.", the name "Opened" is sent as "App.Opened"; with no prefix the name stays
    // as given.
    const QString name = configuration_->defaultSignalPrefix.value_or(QString()) + signalName;
    const SignalParameters prefixed =
        withPrefixedKeys(parameters, configuration_->defaultParameterPrefix.value_or(QString()));
    // Warnings are only logged: the signal is still sent with the reserved name or key.
    if (configuration_->reservedParameterWarningsEnabled) {
        const QString warning = ReservedNames::signalNameWarning(name);
        if (!warning.isEmpty())
            logWith(configuration_->logHandler, Level::error, [&] { return warning; });
        warnAboutReservedKeys(prefixed);
    }
    sendInternalSignal(name, prefixed, floatValue, customUserID);
}

void TelemetryManager::warnAboutReservedKeys(const SignalParameters& parameters) const
{
    for (const auto& [key, value] : parameters) {
        const QString warning = ReservedNames::parameterKeyWarning(key);
        if (!warning.isEmpty())
            logWith(configuration_->logHandler, Level::error, [&] { return warning; });
    }
}

// Warns only about the configuration's default parameters here: the client's
// own signals carry "Telemetry." keys on purpose, and a caller's keys were
// checked on the public path.
void TelemetryManager::sendInternalSignal(const QString& signalName, const SignalParameters& parameters,
                                          std::optional<double> floatValue, const std::optional<QString>& customUserID)
{
    if (!acceptsSignals())
        return;
    // Defaults get the same prefix as caller keys and go underneath: a caller parameter with the
    // same final key replaces the default.
    SignalParameters merged = withPrefixedKeys(configuration_->defaultParameters(),
                                               configuration_->defaultParameterPrefix.value_or(QString()));
    if (configuration_->reservedParameterWarningsEnabled)
        warnAboutReservedKeys(merged);
    mergeParameters(merged, parameters);
    // Processing is queued, not done here; the work holds only a weak pointer to alive_, so if
    // this manager is destroyed first the pointer has expired and the work does nothing, and the
    // configuration is read when the work runs.
    host_.scheduler.async(
        [alive = std::weak_ptr<TelemetryManager*>(alive_), signalName, merged, floatValue, customUserID] {
            if (const auto manager = alive.lock())
                (*manager)->signalManager_->processSignal(signalName, merged, floatValue, customUserID,
                                                          *(*manager)->configuration_);
        });
}

void TelemetryManager::updateDefaultUser(const std::optional<QString>& user)
{
    configuration_->defaultUser = user;
}

void TelemetryManager::generateNewSession()
{
    configuration_->setSessionID(QUuid::createUuid());
}

void TelemetryManager::requestImmediateSync()
{
    const QDateTime now = host_.clock.now();
    // With a 10 s transmit interval, requests at 0 s and at 10 s send only once, since 10000 ms is
    // not past the interval; a request at 10.001 s sends again, and an ignored request does not
    // move the timestamp.
    if (lastTimeImmediateSyncRequested_
        && lastTimeImmediateSyncRequested_->msecsTo(now) <= configuration_->transmitInterval * 1000)
        return;
    lastTimeImmediateSyncRequested_ = now;
    immediateSync_ = host_.scheduler.asyncAfter(kImmediateSyncDelaySeconds,
                                                [this] { signalManager_->attemptToSendNextBatchOfCachedSignals(); });
}

QString TelemetryManager::hashedDefaultUser()
{
    // The identifier from the signal manager, hashed with the configuration's salt.
    return userHash(signalManager_->defaultUserIdentifier(), configuration_->salt());
}

void TelemetryManager::didEnterBackground()
{
    lastDateAppEnteredBackground_ = host_.clock.now();
}

// Never having left counts as having left long ago.
void TelemetryManager::willEnterForeground()
{
    const QDateTime now = host_.clock.now();
    // Leaving at 12:00:00 and coming back at 12:05:00 is exactly 300 s and keeps the session;
    // coming back at 12:05:01 starts a new one.
    if (!lastDateAppEnteredBackground_
        || lastDateAppEnteredBackground_->msecsTo(now) > kBackgroundSessionTimeoutSeconds * 1000)
        generateNewSession();
}

} // namespace vesk::telemetry
