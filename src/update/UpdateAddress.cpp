// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/UpdateAddress.h"

#include <QCoreApplication>
#include <QHostAddress>

namespace vesk {

namespace {

bool isLoopbackHost(const QString& host)
{
    // Only the name "localhost" is matched, in any letter case. Other names are not resolved, so
    // only literal loopback addresses pass, and a host that is not an address gives a null
    // QHostAddress and is refused.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

bool isAllowedUpdateAddress(const QUrl& url)
{
    // Without a host, as with a file URL, the address is refused before the scheme is checked.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

const char* feedAddressRefusal(const QUrl& url)
{
    if (!url.isValid() || url.isRelative())
        return QT_TRANSLATE_NOOP("SettingsView", "Update-Feed abgelehnt: Die Adresse ist ungültig.");
    // Every other refusal, such as ftp or http to another machine, gets the https text.
    if (!isAllowedUpdateAddress(url))
        return QT_TRANSLATE_NOOP("SettingsView", "Update-Feed abgelehnt: Die Adresse muss mit https:// beginnen.");
    return nullptr;
}

} // namespace vesk
