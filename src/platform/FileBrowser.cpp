// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileBrowser.h"

#include "platform/FileBrowserBackend.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace vesk::platform {

namespace {

QImage drawnTile(const QString& name, const QColor& colour)
{
    const int side = FileBrowser::iconSize;
    QImage icon(side, side, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(4, 4, side - 8, side - 8), 12, 12);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(side / 2);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, name.left(1).toUpper());
    return icon;
}

} // namespace

QUrl FileBrowser::fileURL(const QString& systemPath) const
{
    return backend_.fileURL(systemPath);
}

std::optional<std::vector<QUrl>> FileBrowser::contentsOfDirectory(const QUrl& folder) const
{
    if (auto madeUp = backend_.madeUpFolderContents(folder))
        return madeUp;
    const QFileInfo info(folder.toLocalFile());
    if (!folder.isLocalFile() || !info.isDir() || !info.isReadable() || !info.isExecutable())
        return std::nullopt;
    const QDir directory(info.filePath());
    std::vector<QUrl> contents;
    for (const QString& entry : directory.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name))
        contents.push_back(QUrl::fromLocalFile(directory.filePath(entry)));
    return contents;
}

QString FileBrowser::displayNameAtPath(const QUrl& url) const
{
    if (std::optional<QString> name = backend_.displayName(url))
        return *name;
    QString name = url.fileName();
    if (backend_.isBundle(url) && name.endsWith(QStringLiteral(".app")))
        name.chop(QStringLiteral(".app").size());
    return name;
}

QImage FileBrowser::iconForFile(const QUrl& url) const
{
    const QImage icon = backend_.icon(url, iconSize);
    return icon.isNull() ? drawnTile(displayNameAtPath(url), backend_.tileColour(url)) : icon;
}

} // namespace vesk::platform
