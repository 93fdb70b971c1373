// SPDX-License-Identifier: GPL-3.0-or-later
#include "feedback/CrashDiagnostic.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vesk {

std::optional<CrashDiagnostic> CrashDiagnostic::fromPayload(const QByteArray& payload)
{
    // `fromJson` gives a null document on a parse error, and `object()` then, or for an array,
    // gives an empty object, so both counts come out zero.
    const QJsonObject object = QJsonDocument::fromJson(payload).object();
    const auto crashes = static_cast<int>(object.value(QStringLiteral("crashDiagnostics")).toArray().size());
    const auto hangs = static_cast<int>(object.value(QStringLiteral("hangDiagnostics")).toArray().size());
    if (crashes == 0 && hangs == 0)
        return std::nullopt;
    // The payload bytes are kept as received, not re-serialized.
    return CrashDiagnostic{crashes, hangs, payload};
}

} // namespace vesk
