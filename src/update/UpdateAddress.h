// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QUrl>

namespace vesk {

// Whether the updater may ask this address for a feed or an archive: https,
// or plain http to this machine only (127.0.0.0/8, ::1, "localhost"), where
// no one between could change what arrives.
bool isAllowedUpdateAddress(const QUrl& url);

// Why the updater refuses `url` as its feed's address, in the words of the
// settings page (a German text marked QT_TRANSLATE_NOOP("SettingsView", …));
// none: the address is taken.
const char* feedAddressRefusal(const QUrl& url);

} // namespace vesk
