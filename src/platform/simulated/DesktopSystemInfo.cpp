// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/DesktopSystemInfo.h"

#include <QFile>
#include <QSysInfo>

namespace vesk::platform {

QString DesktopSystemInfo::machineHardwareModel()
{
    // Reads the machine's DMI product name. If the file is missing, unreadable or blank, the model
    // falls back to the CPU architecture name.
    QFile product(QStringLiteral("/sys/class/dmi/id/product_name"));
    if (product.open(QIODevice::ReadOnly)) {
        const QString name = QString::fromUtf8(product.readAll()).trimmed();
        if (!name.isEmpty())
            return name;
    }
    return QSysInfo::currentCpuArchitecture();
}

} // namespace vesk::platform
