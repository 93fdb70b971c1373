// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariantMap>

#include <map>

namespace vesk::platform {

// Where a desktop keeps its defaults domains beyond the process: handed the
// whole of them after every change.
class DefaultsDomainsStore {
public:
    virtual ~DefaultsDomainsStore() = default;

    virtual void write(const std::map<QString, QVariantMap>& domains) = 0;
};

} // namespace vesk::platform
