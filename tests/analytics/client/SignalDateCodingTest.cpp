// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/client/SignalDateCoding.h"

#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace vesk::telemetry;

namespace {

// Runs with the process's time zone and default locale changed, and restores both.
class ForeignTimeZoneAndLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both the old value and whether TZ was set at all are kept, so TearDown can unset TZ
        // again instead of leaving an empty one behind.
        savedTZ_ = qgetenv("TZ");
        hadTZ_ = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "Asia/Kolkata");
        // tzset makes the C library reread TZ; without it, local-time conversions could keep using
        // the zone read before.
        tzset();
        // This locale writes digits differently from the C locale, so any wire text built through
        // the default locale would fail to match.
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    }

    void TearDown() override
    {
        if (hadTZ_)
            qputenv("TZ", savedTZ_);
        else
            qunsetenv("TZ");
        tzset();
        QLocale::setDefault(QLocale::c());
    }

private:
    QByteArray savedTZ_;
    bool hadTZ_ = false;
};

TEST_F(ForeignTimeZoneAndLocale, WireDatesAreUtcWholeSecondsWithAFixedOffset)
{
    const QDateTime utc(QDate(2024, 3, 5), QTime(14, 7, 9, 870), Qt::UTC);
    // The 870 milliseconds are dropped, not rounded: 14:07:09.870 still reads 14:07:09.
    EXPECT_EQ(wireDateText(utc), "2024-03-05T14:07:09+0000");
    // Converting to local time or to another zone keeps the instant, so the text is still UTC with
    // +0000.
    EXPECT_EQ(wireDateText(utc.toLocalTime()), "2024-03-05T14:07:09+0000");
    EXPECT_EQ(wireDateText(utc.toTimeZone(QTimeZone("America/St_Johns"))), "2024-03-05T14:07:09+0000");
}

TEST(SignalDateCoding, WireTextsReadBackWithTheirOffset)
{
    EXPECT_EQ(dateFromWireText("2024-03-05T14:07:09+0000"), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC));
    // 19:37:09 at +0530 minus 5 h 30 min is 14:07:09 UTC; 10:37:09 at -0330 plus 3 h 30 min is the
    // same instant.
    EXPECT_EQ(dateFromWireText("2024-03-05T19:37:09+0530"), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC));
    EXPECT_EQ(dateFromWireText("2024-03-05T10:37:09-0330"), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC));
    // A Z suffix, a space in place of T, a day that does not exist and an empty string all give no
    // date.
    for (const char* bad : {"2024-03-05T14:07:09Z", "2024-03-05 14:07:09+0000", "2024-02-30T14:07:09+0000", ""})
        EXPECT_EQ(dateFromWireText(bad), std::nullopt) << bad;
}

TEST(SignalDateCoding, CacheDatesCountSecondsFromTheStartOf2001)
{
    EXPECT_EQ(secondsSinceReferenceDate(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC)), 0.0);
    // There are 8464 days to this date (23 years with 5 leap days, then 64 days), which is
    // 731289600 s; 50829 s for 14:07:09 and the 0.25 s fraction are added.
    EXPECT_EQ(secondsSinceReferenceDate(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250), Qt::UTC)), 731340429.25);
    EXPECT_EQ(secondsSinceReferenceDate(QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59), Qt::UTC)), -1.0);
    EXPECT_EQ(dateFromSecondsSinceReferenceDate(731340429.25),
              QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250), Qt::UTC));
}

} // namespace
