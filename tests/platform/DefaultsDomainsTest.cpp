// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DefaultsDomains.h"

#include <gtest/gtest.h>

namespace vesk::platform::testing {
namespace {

// A fresh store lists no domains, and an unset key reads as empty. remove and removeDomain report
// true only when something was there, so the second call of each is false. Removing one of the two
// keys leaves the domain listed until removeDomain drops it.
TEST(DefaultsDomainsTest, StartsEmptyAndKeepsWhatIsSet)
{
    DefaultsDomains domains;
    EXPECT_TRUE(domains.domainNames().isEmpty());
    EXPECT_FALSE(domains.value("com.apple.dock", "autohide"));
    domains.setValue("com.apple.dock", "autohide", true);
    domains.setValue("com.apple.dock", "tilesize", 48);
    EXPECT_EQ(domains.value("com.apple.dock", "autohide"), QVariant(true));
    EXPECT_EQ(domains.domain("com.apple.dock").size(), 2);
    EXPECT_TRUE(domains.remove("com.apple.dock", "autohide"));
    EXPECT_FALSE(domains.remove("com.apple.dock", "autohide"));
    EXPECT_EQ(domains.domainNames(), QStringList{"com.apple.dock"});
    EXPECT_TRUE(domains.removeDomain("com.apple.dock"));
    EXPECT_FALSE(domains.removeDomain("com.apple.dock"));
    EXPECT_TRUE(domains.domainNames().isEmpty());
}

} // namespace
} // namespace vesk::platform::testing
