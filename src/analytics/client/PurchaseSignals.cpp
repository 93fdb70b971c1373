// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/client/PurchaseSignals.h"

#include "analytics/client/TelemetryManager.h"
#include "analytics/client/TrialConversionTracker.h"
#include "analytics/client/UsdExchangeRates.h"

namespace vesk::telemetry {

using platform::StoreTransaction;

SignalParameters PurchaseSignals::purchaseParameters(const StoreTransaction& transaction)
{
    // The type depends only on whether the transaction has a subscription group ID.
    SignalParameters parameters{
        {"Telemetry.Purchase.type", transaction.subscriptionGroupID ? "subscription" : "one-time-purchase"},
        {"Telemetry.Purchase.countryCode", transaction.storefrontCountryCode},
        {"Telemetry.Purchase.productID", transaction.productID},
    };
    // The currency key is added only when the transaction has a currency code.
    if (transaction.currencyCode)
        parameters["Telemetry.Purchase.currencyCode"] = *transaction.currencyCode;
    return parameters;
}

double PurchaseSignals::priceInUSD(const StoreTransaction& transaction)
{
    // A missing price counts as 0.
    const double price = transaction.price.value_or(0.0);
    // Without a currency code the result is 0 whatever the price.
    if (!transaction.currencyCode)
        return 0.0;
    if (*transaction.currencyCode == QLatin1String("USD"))
        return price;
    // The price is divided by the table's rate, so 9.0 at a rate of 0.9 gives 10.0. A currency the
    // table lacks gives 0.
    const auto rate = usdExchangeRates().find(*transaction.currencyCode);
    return rate == usdExchangeRates().end() ? 0.0 : price / rate->second;
}

bool PurchaseSignals::startsFreeTrial(const StoreTransaction& transaction)
{
    // A missing price counts as free here as well, so an introductory auto-renewable subscription
    // without a price starts a trial.
    return transaction.productType == StoreTransaction::ProductType::autoRenewableSubscription
           && transaction.offerType == StoreTransaction::OfferType::introductory
           && transaction.price.value_or(0.0) == 0.0;
}

bool PurchaseSignals::isFreeTrialTransaction(const StoreTransaction& transaction)
{
    return transaction.offerType == StoreTransaction::OfferType::introductory
           && transaction.offerPaymentMode == StoreTransaction::PaymentMode::freeTrial;
}

void PurchaseSignals::purchaseCompleted(const StoreTransaction& transaction, const SignalParameters& parameters,
                                        const std::optional<QString>& customUserID)
{
    TelemetryManager* manager = TelemetryManager::shared();
    // Without a running client nothing is sent and no trial is recorded.
    if (!manager)
        return;
    SignalParameters merged = purchaseParameters(transaction);
    mergeParameters(merged, parameters);
    // A free trial sends freeTrialStarted with no float value, records the product and original
    // transaction ID, and starts watching transactions; no completed signal is sent for it.
    if (startsFreeTrial(transaction)) {
        manager->sendInternalSignal("Telemetry.Purchase.freeTrialStarted", merged, std::nullopt, customUserID);
        manager->trialConversionTracker().setStoredTrial(
            TrialConversionTracker::StoredTrial{transaction.productID, transaction.originalTransactionID});
        manager->trialConversionTracker().startObservingTransactions();
        return;
    }
    // Every other purchase sends its US-dollar price as the float value.
    manager->sendInternalSignal("Telemetry.Purchase.completed", merged, priceInUSD(transaction), customUserID);
}

} // namespace vesk::telemetry
