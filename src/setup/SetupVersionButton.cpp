// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/SetupVersionButton.h"

#include "ui/ImageEffects.h"
#include "ui/VeskFont.h"
#include "ui/VeskTheme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace vesk {

namespace {

constexpr double dotSide = 6;
constexpr double dotSpacing = 5;
constexpr double glowRadius = 3;

// sizeHint and paintEvent both measure with this font, so the hinted width matches the drawn text.
QFont versionFont()
{
    return VeskFont::monospaced(10.5, QFont::Medium);
}

} // namespace

SetupVersionButton::SetupVersionButton(const QString& version, const Localizer& localizer, QWidget* parent)
    : QAbstractButton(parent)
    , localizer_(localizer)
{
    // The version is shown as it is, never looked up.
    setText(version);
    // The button never takes keyboard focus; it is meant for the pointer only.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Calling this from the constructor sets the initial "Version" tooltip.
    setUpdateWaiting(false);
}

void SetupVersionButton::setUpdateWaiting(bool waiting)
{
    updateWaiting_ = waiting;
    setToolTip(waiting ? localizer_.translate("SessionSetupView", "Update verfügbar")
                       : localizer_.translate("SessionSetupView", "Version"));
    // updateGeometry is needed because the dot changes the width sizeHint reports.
    updateGeometry();
    update();
}

QSize SetupVersionButton::sizeHint() const
{
    const QFontMetricsF metrics(versionFont());
    double width = metrics.horizontalAdvance(text());
    if (updateWaiting_)
        width += dotSpacing + dotSide + 2 * glowRadius;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(metrics.height()))};
}

void SetupVersionButton::paintEvent(QPaintEvent*)
{
    const VeskTheme& theme = VeskTheme::shared();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(versionFont());
    painter.setPen(theme.textDim);
    const QFontMetricsF metrics(versionFont());
    const double textWidth = metrics.horizontalAdvance(text());
    painter.drawText(QRectF(0, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (!updateWaiting_)
        return;
    // The dot sits 5 points after the text and is centred vertically; for a height of 14, y = (14
    // − 6) / 2 = 4.
    const QRectF dot(textWidth + dotSpacing, (height() - dotSide) / 2, dotSide, dotSide);
    // Drawing the dot through paintLayer with an accent-coloured shadow of radius 3 gives it its
    // glow.
    paintLayer(painter, dot, LayerEffects::shadowed(Shadow{theme.accent, glowRadius, {}}), [&](QPainter& layer) {
        layer.setRenderHint(QPainter::Antialiasing);
        layer.setPen(Qt::NoPen);
        layer.setBrush(theme.accent);
        layer.drawEllipse(dot);
    });
}

} // namespace vesk
