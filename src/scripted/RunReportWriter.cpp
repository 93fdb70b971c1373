// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripted/RunReportWriter.h"

#include "core/FileIO.h"
#include "core/TextFormat.h"
#include "core/UserDefaults.h"
#include "platform/DefaultsDomains.h"
#include "platform/WindowListProviding.h"
#include "platform/simulated/SimulatedDesktop.h"
#include "settings/VeskDefaultsStore.h"
#include "store/FocusSession.h"
#include "store/ModelContext.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMetaEnum>

#include <algorithm>

namespace vesk {

namespace {

QJsonValue dateJson(const std::optional<QDateTime>& date)
{
    // Times are converted to UTC before formatting with milliseconds, so the same instant gives
    // the same text whatever the local zone. An absent date becomes JSON null.
    return date ? QJsonValue(date->toUTC().toString(Qt::ISODateWithMs)) : QJsonValue();
}

QJsonValue textJson(const std::optional<QString>& text)
{
    // An absent text is null, which stays distinct from an empty string.
    return text ? QJsonValue(*text) : QJsonValue();
}

QString activationPolicyText(platform::ActivationPolicy policy)
{
    // The switch has no `default`, so a compiler can warn about an unhandled enumerator.
    // `prohibited`, and any value outside the enumeration, reach the final return.
    switch (policy) {
    case platform::ActivationPolicy::regular:
        return QStringLiteral("regular");
    case platform::ActivationPolicy::accessory:
        return QStringLiteral("accessory");
    case platform::ActivationPolicy::prohibited:
        break;
    }
    return QStringLiteral("prohibited");
}

} // namespace

QJsonObject RunReportWriter::focusSessionJson(const FocusSession& session)
{
    QJsonObject json;
    json["id"] = uuidText(session.id);
    json["startedAt"] = dateJson(session.startedAt);
    json["endedAt"] = dateJson(session.endedAt);
    json["durationSeconds"] = session.durationSeconds;
    json["allowedAppBundleIDs"] = QJsonArray::fromStringList(session.allowedAppBundleIDs);
    json["allAllowedAppBundleIDs"] = QJsonArray::fromStringList(session.allAllowedAppBundleIDs);
    json["isActive"] = session.isActive;
    json["endReason"] = textJson(session.endReason);
    json["goalText"] = textJson(session.goalText);
    // Enumerations are written as their raw text; an unanswered question is null.
    json["goalStatus"] = session.goalStatus ? QJsonValue(toRaw(*session.goalStatus)) : QJsonValue();
    json["veskHelpful"] = session.veskHelpful ? QJsonValue(toRaw(*session.veskHelpful)) : QJsonValue();
    json["goalNote"] = textJson(session.goalNote);
    json["goalAnsweredAt"] = dateJson(session.goalAnsweredAt);
    return json;
}

QJsonArray RunReportWriter::sessions(ModelContext& context, QString* error)
{
    // On a failed fetch, `error` receives the store's description when a pointer is given, and an
    // empty array is returned. An empty array alone therefore does not tell an empty store from a
    // failure.
    auto fetched = context.fetch<FocusSession>();
    if (!fetched) {
        if (error)
            *error = fetched.error().description;
        return {};
    }
    std::vector<std::shared_ptr<FocusSession>> records = fetched.value();
    // `stable_sort` keeps the fetch order among sessions with equal start times.
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a->startedAt < b->startedAt; });
    QJsonArray result;
    for (const auto& record : records)
        result.append(focusSessionJson(*record));
    return result;
}

QJsonObject RunReportWriter::settings(const VeskDefaultsStore& store)
{
    QJsonArray overrides;
    for (const QString& token : store.screenFunctionOverrides())
        overrides.append(token);
    // The style is written under its enumerator name, which `QMetaEnum` reads from the registered
    // enumeration.
    const QMetaEnum styles = QMetaEnum::fromType<VeskDefaultsStore::WormveskStylePreference>();
    return QJsonObject{
        {"defaultDurationSeconds", store.defaultDurationSeconds()},
        {"defaultHardcoreOn", store.defaultHardcoreOn()},
        {"language", toRaw(store.language())},
        {"soundEnabled", store.soundEnabled()},
        {"reducedMotion", store.reducedMotion()},
        {"wormveskStyle", QString::fromLatin1(styles.valueToKey(static_cast<int>(store.wormveskStyle())))},
        {"stageVeskAgingMinutes", store.stageVeskAgingMinutes()},
        {"analyticsEnabled", store.analyticsEnabled()},
        {"analyticsNoticeShown", store.analyticsNoticeShown()},
        {"autoCheckForUpdates", store.autoCheckForUpdates()},
        {"autoInstallUpdates", store.autoInstallUpdates()},
        {"screenFunctionOverrides", overrides},
    };
}

QJsonObject RunReportWriter::defaults(const platform::SimulatedDesktop& desktop, const UserDefaults& own)
{
    QJsonObject result;
    // Each simulated domain becomes one object keyed by its name.
    for (const QString& domain : desktop.defaults().domainNames())
        result[domain] = QJsonObject::fromVariantMap(desktop.defaults().domain(domain));
    // Written after the simulated domains, so a simulated domain with the same name as the
    // application's own suite is replaced by the suite.
    result[own.suiteName()] = QJsonObject::fromVariantMap(own.dictionaryRepresentation());
    return result;
}

QJsonArray RunReportWriter::windows(const platform::SimulatedDesktop& desktop)
{
    QJsonArray result;
    // Each entry's owner is looked up by the process ID stored under `kWindowOwnerPID`.
    for (const QVariantMap& info : desktop.copyWindowInfo(0)) {
        QJsonObject window = QJsonObject::fromVariantMap(info);
        const auto pid = static_cast<platform::ProcessID>(info.value(platform::kWindowOwnerPID).toInt());
        const platform::DesktopApplication* owner = desktop.application(pid);
        // When no application has that process ID, or it has no bundle identifier, the field is
        // null.
        window["ownerBundleID"] = owner ? textJson(owner->bundleIdentifier) : QJsonValue();
        result.append(window);
    }
    return result;
}

QJsonArray RunReportWriter::runningApplications(const platform::SimulatedDesktop& desktop)
{
    QJsonArray result;
    for (const platform::DesktopApplication& application : desktop.applications()) {
        // Terminated applications are left out; the rest keep the desktop's order.
        if (application.terminated)
            continue;
        QJsonObject json;
        json["pid"] = application.pid;
        json["bundleID"] = textJson(application.bundleIdentifier);
        json["name"] = application.name;
        json["hidden"] = application.hidden;
        // True for at most one application, the one whose ID equals the desktop's front process.
        json["frontmost"] = desktop.frontmostPID() == application.pid;
        json["activationPolicy"] = activationPolicyText(application.activationPolicy);
        result.append(json);
    }
    return result;
}

bool RunReportWriter::write(const QJsonObject& report, const QString& path, QString* error)
{
    const QFileInfo info(path);
    // `mkpath` creates any missing parent folders and also succeeds when the folder already
    // exists.
    if (!QDir().mkpath(info.absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot create the folder %1").arg(info.absolutePath());
        return false;
    }
    // The path comes from the command line: a link there is replaced, never
    // written through (a run as root would otherwise overwrite its target).
    if (auto failure = writeFileReplacingLink(path, QJsonDocument(report).toJson(QJsonDocument::Indented))) {
        // The prefix tells the caller the failure concerns the report file.
        if (error)
            *error = QStringLiteral("the report: ") + *failure;
        return false;
    }
    return true;
}

} // namespace vesk
