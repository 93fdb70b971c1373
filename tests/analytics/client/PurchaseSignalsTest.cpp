// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/client/PurchaseSignals.h"
#include "RunningClientScene.h"
#include "analytics/client/TrialConversionTracker.h"
#include "analytics/client/UsdExchangeRates.h"
#include "core/UserDefaults.h"
#include "platform/simulated/SimulatedDesktop.h"

#include <gtest/gtest.h>

using namespace vesk::telemetry;
using vesk::platform::StoreTransaction;
using vesk::platform::VerifiedStoreTransaction;

namespace {

// The product, transaction id and storefront are fixed, while price and currency vary per test. A
// nullopt currency models a transaction that has no currency code.
StoreTransaction oneTimePurchase(double price, std::optional<QString> currency)
{
    StoreTransaction transaction;
    transaction.productID = "vesk.pro";
    transaction.originalTransactionID = 1001;
    transaction.price = price;
    transaction.currencyCode = std::move(currency);
    transaction.storefrontCountryCode = "DEU";
    return transaction;
}

// This starts from a one-time purchase and switches it to an auto-renewable subscription in one
// group. Setting introductoryFreeTrial sets both the offer type and the free-trial payment mode,
// and that pair is what the tests treat as a trial start.
StoreTransaction subscription(std::optional<double> price, bool introductoryFreeTrial)
{
    StoreTransaction transaction = oneTimePurchase(0, QString("EUR"));
    transaction.productID = "vesk.monthly";
    transaction.originalTransactionID = 4242;
    transaction.productType = StoreTransaction::ProductType::autoRenewableSubscription;
    transaction.subscriptionGroupID = "vesk.plans";
    transaction.price = price;
    if (introductoryFreeTrial) {
        transaction.offerType = StoreTransaction::OfferType::introductory;
        transaction.offerPaymentMode = StoreTransaction::PaymentMode::freeTrial;
    }
    return transaction;
}

class PurchaseSignalsTest : public vesk::telemetry::testing::RunningClientScene {
protected:
    void SetUp() override
    {
        RunningClientScene::SetUp();
        startWithoutSessionSignals();
    }

    // The transaction goes through the simulated desktop's store-transaction interface, which the
    // running client observes. Passing verified=false delivers it as unverified.
    void deliver(const StoreTransaction& transaction, bool verified = true)
    {
        desktop->deliverStoreTransaction(VerifiedStoreTransaction{transaction, verified});
    }

    // The "lastTrial" object in the client suite is what a later client reads to resume watching a
    // trial, as the last test shows.
    bool trialStored() { return TelemetryManager::shared()->clientSuite().objectExists("lastTrial"); }
};

TEST_F(PurchaseSignalsTest, AEuroPurchaseIsSentInUSDollars)
{
    PurchaseSignals::purchaseCompleted(oneTimePurchase(4.99, QString("EUR")), {{"screen", "paywall"}});
    ASSERT_EQ(cached().size(), 1u);
    const SignalPostBody body = cached().front();
    EXPECT_EQ(body.type, "Telemetry.Purchase.completed");
    // floatValue carries the dollar amount, while the payload keeps the original currency code and
    // country.
    EXPECT_DOUBLE_EQ(body.floatValue.value_or(-1), 4.99 / 0.9533);
    EXPECT_EQ(body.payload.at("Telemetry.Purchase.type"), "one-time-purchase");
    EXPECT_EQ(body.payload.at("Telemetry.Purchase.currencyCode"), "EUR");
    EXPECT_EQ(body.payload.at("Telemetry.Purchase.countryCode"), "DEU");
    EXPECT_EQ(body.payload.at("Telemetry.Purchase.productID"), "vesk.pro");
    EXPECT_EQ(body.payload.at("screen"), "paywall");
}

TEST(PurchasePrice, ConvertsThroughTheRateTable)
{
    struct Case {
        std::optional<QString> currency;
        double price;
        double usd;
    };
    // The JPY and BHD prices are chosen so each converts to exactly one dollar. An unknown code or
    // a missing currency gives 0 instead of failing.
    for (const Case& c :
         {Case{QString("USD"), 4.99, 4.99}, Case{QString("JPY"), 152.3479, 1.0}, Case{QString("BHD"), 0.376, 1.0},
          Case{QString("XXX"), 4.99, 0.0}, Case{std::nullopt, 4.99, 0.0}})
        EXPECT_DOUBLE_EQ(PurchaseSignals::priceInUSD(oneTimePurchase(c.price, c.currency)), c.usd)
            << c.currency.value_or("none").toStdString();
    // The table has 161 entries and none for USD, yet a USD price passes through unchanged, as the
    // first case shows.
    EXPECT_EQ(usdExchangeRates().size(), 161u);
    EXPECT_EQ(usdExchangeRates().count("USD"), 0u);
    EXPECT_EQ(usdExchangeRates().at("IRR"), 41993.216);
    // Without a currency, the currencyCode key is omitted entirely rather than set to an empty
    // value.
    EXPECT_FALSE(PurchaseSignals::purchaseParameters(oneTimePurchase(1, std::nullopt))
                     .contains("Telemetry.Purchase.currencyCode"));
}

TEST_F(PurchaseSignalsTest, AFreeTrialThatConvertsSendsExactlyOneConversion)
{
    PurchaseSignals::purchaseCompleted(subscription(std::nullopt, true));
    ASSERT_EQ(cached().size(), 1u);
    EXPECT_EQ(cached().front().type, "Telemetry.Purchase.freeTrialStarted");
    EXPECT_EQ(cached().front().floatValue, std::nullopt);
    EXPECT_EQ(cached().front().payload.at("Telemetry.Purchase.type"), "subscription");
    EXPECT_TRUE(trialStored());

    // None of the next three deliveries counts as a conversion: another product, an unverified
    // renewal, and a new free trial of the same product. The trial therefore stays stored.
    StoreTransaction otherProduct = subscription(9.99, false);
    otherProduct.productID = "vesk.yearly";
    deliver(otherProduct);
    deliver(subscription(9.99, false), false);
    deliver(subscription(0, true));
    EXPECT_TRUE(trialStored());

    // The first paid renewal converts the trial and clears it. The second renewal then finds no
    // trial, so only one convertedFromTrial is sent.
    deliver(subscription(9.99, false));
    deliver(subscription(9.99, false));
    QStringList types;
    for (const SignalPostBody& body : cached())
        types << body.type;
    EXPECT_EQ(types, (QStringList{"Telemetry.Purchase.freeTrialStarted", "Telemetry.Purchase.convertedFromTrial"}));
    // The conversion's value is the renewal price in dollars, worked out like a purchase price.
    EXPECT_DOUBLE_EQ(cached().back().floatValue.value_or(-1), 9.99 / 0.9533);
    EXPECT_FALSE(trialStored());
}

TEST_F(PurchaseSignalsTest, AnIntroductoryOfferWithAPriceIsAPurchase)
{
    // An introductory offer without the free-trial payment mode has a price, so it is sent as an
    // ordinary completed purchase and stores no trial.
    StoreTransaction discounted = subscription(1.99, false);
    discounted.offerType = StoreTransaction::OfferType::introductory;
    PurchaseSignals::purchaseCompleted(discounted);
    ASSERT_EQ(cached().size(), 1u);
    EXPECT_EQ(cached().front().type, "Telemetry.Purchase.completed");
    EXPECT_FALSE(trialStored());
}

TEST_F(PurchaseSignalsTest, ATrialThatEndsWithoutConversionIsForgottenSilently)
{
    // There are three ways a trial can end: a revocation date is set, the expiration lies one
    // second before now, or the transaction is upgraded. Each loop pass starts a fresh trial and
    // ends it one of these ways.
    const auto revoked = [](StoreTransaction& t, const QDateTime&) { t.revocationDate = QDateTime(); };
    const auto expired = [](StoreTransaction& t, const QDateTime& now) { t.expirationDate = now.addSecs(-1); };
    const auto upgraded = [](StoreTransaction& t, const QDateTime&) { t.isUpgraded = true; };
    for (const auto& end : {std::function<void(StoreTransaction&, const QDateTime&)>(revoked), {expired}, {upgraded}}) {
        PurchaseSignals::purchaseCompleted(subscription(0, true));
        StoreTransaction renewal = subscription(9.99, false);
        end(renewal, scheduler.now());
        deliver(renewal);
        EXPECT_FALSE(trialStored());
        // After the trial ends, the tracker stops observing, so later transactions are no longer
        // matched against it.
        EXPECT_FALSE(TelemetryManager::shared()->trialConversionTracker().isObserving());
    }
    // Every cached signal is a trial start, so none of the three endings sends a conversion.
    for (const SignalPostBody& body : cached())
        EXPECT_EQ(body.type, "Telemetry.Purchase.freeTrialStarted");
}

TEST_F(PurchaseSignalsTest, ARememberedTrialIsWatchedAgainByTheNextClient)
{
    PurchaseSignals::purchaseCompleted(subscription(0, true));
    // A fresh client starts over the same suite. It finds the stored trial and watches renewals
    // for it again.
    Telemetry::terminate();
    start();
    deliver(subscription(9.99, false));
    // The new client's cache is expected to hold the conversion alone.
    ASSERT_EQ(cached().size(), 1u);
    EXPECT_EQ(cached().front().type, "Telemetry.Purchase.convertedFromTrial");
}

} // namespace
