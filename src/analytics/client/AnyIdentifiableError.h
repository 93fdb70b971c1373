// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analytics/client/IdentifiableError.h"

namespace vesk::telemetry {

// Any error's description given an identifier of the caller's choice.
class AnyIdentifiableError final : public IdentifiableError {
public:
    // Both texts are taken by value and moved into the fields.
    AnyIdentifiableError(QString id, QString localizedDescription)
        : id_(std::move(id))
        , localizedDescription_(std::move(localizedDescription))
    {
    }

    // Same as the constructor: the description passed here is what localizedDescription returns
    // later.
    static AnyIdentifiableError withIdentifier(const QString& id, const QString& errorDescription)
    {
        return AnyIdentifiableError(id, errorDescription);
    }

    // Returns whatever identifier the caller chose; nothing here makes it unique among errors.
    QString id() const override { return id_; }
    QString localizedDescription() const override { return localizedDescription_; }

private:
    QString id_;
    QString localizedDescription_;
};

} // namespace vesk::telemetry
