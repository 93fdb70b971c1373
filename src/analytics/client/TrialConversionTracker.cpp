// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/client/TrialConversionTracker.h"

#include "analytics/client/PurchaseSignals.h"
#include "core/Clock.h"
#include "core/UserDefaults.h"
#include "platform/StoreTransactionUpdates.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vesk::telemetry {

TrialConversionTracker::TrialConversionTracker(UserDefaults& clientSuite, Clock& clock,
                                               platform::StoreTransactionUpdates& updates, SignalSender send)
    : clientSuite_(clientSuite)
    , clock_(clock)
    , updates_(updates)
    , send_(std::move(send))
{
    // Observation starts here only for a trial remembered in the suite; without one the tracker
    // stays idle until startObservingTransactions is called.
    if (loadStoredTrial())
        startObservingTransactions();
}

TrialConversionTracker::~TrialConversionTracker()
{
    stopObserving();
}

void TrialConversionTracker::setStoredTrial(const std::optional<StoredTrial>& trial)
{
    if (!trial) {
        clientSuite_.removeObject(storedTrialKey);
        return;
    }
    // The identifier is cast to qint64 because QJsonValue stores signed integers; loadStoredTrial
    // reads it back with toInteger.
    const QJsonObject json{{"productID", trial->productID},
                           {"originalTransactionID", static_cast<qint64>(trial->originalTransactionID)}};
    clientSuite_.setData(storedTrialKey, QJsonDocument(json).toJson(QJsonDocument::Compact));
}

std::optional<TrialConversionTracker::StoredTrial> TrialConversionTracker::loadStoredTrial() const
{
    const std::optional<QByteArray> data = clientSuite_.dataForKey(storedTrialKey);
    if (!data)
        return std::nullopt;
    const QJsonObject json = QJsonDocument::fromJson(*data).object();
    // A JSON number reports isDouble even when whole, so this accepts any number; missing keys,
    // wrong types or data that does not parse (an empty object) all count as no trial.
    if (!json["productID"].isString() || !json["originalTransactionID"].isDouble())
        return std::nullopt;
    return StoredTrial{json["productID"].toString(), static_cast<quint64>(json["originalTransactionID"].toInteger())};
}

void TrialConversionTracker::startObservingTransactions()
{
    // Dropping the previous connection first keeps a single update from reaching handle twice.
    stopObserving();
    // updates_ is the context object, so the connection also ends when the update source is
    // destroyed; the destructor's stopObserving covers the tracker's own end.
    observation_ = QObject::connect(&updates_, &platform::StoreTransactionUpdates::transactionUpdated, &updates_,
                                    [this](const platform::VerifiedStoreTransaction& update) { handle(update); });
}

void TrialConversionTracker::stopObserving()
{
    QObject::disconnect(observation_);
    observation_ = {};
}

void TrialConversionTracker::handle(const platform::VerifiedStoreTransaction& update)
{
    // Unverified updates are ignored and leave the observation running.
    if (!update.verified)
        return;
    // The trial is reloaded from the suite on each update, so one replaced through setStoredTrial
    // is matched without restarting the observation.
    const std::optional<StoredTrial> trial = loadStoredTrial();
    const platform::StoreTransaction& transaction = update.transaction;
    if (!trial || transaction.productID != trial->productID
        || transaction.originalTransactionID != trial->originalTransactionID)
        return;
    // The trial has ended when it was revoked, expired before the clock's now, or upgraded.
    // Example: an expiration at 10:00 read at 10:05 counts as ended, so the trial is forgotten and
    // no signal goes out.
    const bool ended = transaction.revocationDate
                       || (transaction.expirationDate && *transaction.expirationDate < clock_.now())
                       || transaction.isUpgraded;
    // A live transaction that is still a free trial changes nothing; a live one that is no longer
    // a trial is the conversion.
    if (!ended && PurchaseSignals::isFreeTrialTransaction(transaction))
        return;
    // Both outcomes forget the trial and stop watching, so at most one conversion signal is sent
    // for each stored trial.
    setStoredTrial(std::nullopt);
    stopObserving();
    if (!ended)
        send_("Telemetry.Purchase.convertedFromTrial", PurchaseSignals::purchaseParameters(transaction),
              PurchaseSignals::priceInUSD(transaction));
}

} // namespace vesk::telemetry
