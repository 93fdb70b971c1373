// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QUrl>

#include <optional>

namespace vesk {

// The privacy-policy page, built once; none if the address does not parse.
const std::optional<QUrl>& privacyPolicyURL();

} // namespace vesk
