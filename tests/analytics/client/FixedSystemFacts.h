// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analytics/client/SystemFactsProviding.h"

namespace vesk::telemetry::testing {

// The system facts a test hands the client, instead of the machine's own.
class FixedSystemFacts final : public SystemFactsProviding {
public:
    // Gives each payload key a distinct, checkable value. Fields not set here, such as the receipt
    // path, extension point and universal access, keep their default values.
    static SystemFacts example()
    {
        SystemFacts facts;
        facts.systemMajorVersion = 14;
        facts.systemMinorVersion = 5;
        facts.systemPatchVersion = 1;
        facts.appVersion = QStringLiteral("1.4.0");
        facts.buildNumber = QStringLiteral("27");
        facts.modelName = QStringLiteral("Workstation1,1");
        facts.architecture = QStringLiteral("arm64");
        facts.localeIdentifier = QStringLiteral("de_DE");
        facts.regionCode = QStringLiteral("DE");
        facts.languageCode = QStringLiteral("de");
        facts.preferredLanguages = {QStringLiteral("en-GB"), QStringLiteral("de-DE")};
        facts.timeZone = QTimeZone("Europe/Berlin");
        facts.darkAppearance = true;
        facts.layoutDirection = SystemFacts::LayoutDirection::leftToRight;
        facts.mainScreen = SystemFacts::Screen{1920, 1080, 2};
        return facts;
    }

    // Public, so a test can change a fact after construction. Both overrides read it at each call.
    SystemFacts facts = example();

    // Returns by value, so a caller's changes to the result do not reach the stored facts.
    SystemFacts currentFacts() const override { return facts; }
    QTimeZone timeZone() const override { return facts.timeZone; }
};

} // namespace vesk::telemetry::testing
