// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AboutWindow.h"

#include "core/AppVersion.h"
#include "ui/VeskFont.h"
#include "ui/VeskTheme.h"
#include "ui/WormveskSymbol.h"
#include "ui/WormveskSymbolMotion.h"

#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace vesk {

namespace {

// The symbol's distance from the window's top in pixels; both the layout's top margin and
// symbolRect use it, so the labels start below the painted symbol.
constexpr int symbolTop = 34;

// The text colour goes in through the palette's WindowText role, which QLabel draws its text with;
// the parent takes ownership of the label.
QLabel* centredLabel(const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

// Qt::Window makes this a top-level window even when it has a parent; the close-button hint asks
// the window manager for a close button only.
AboutWindow::AboutWindow(QString desktopName, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint)
    , desktopName_(std::move(desktopName))
{
    const VeskTheme& theme = VeskTheme::shared();
    auto* layout = new QVBoxLayout(this);
    // Top margin = 34 + 104 + 18 = 156 pixels: room for the painted symbol plus an 18-pixel gap
    // before the name.
    layout->setContentsMargins(24, symbolTop + static_cast<int>(symbolSide) + 18, 24, 26);
    layout->setSpacing(0);

    QFont nameFont = VeskFont::interface(22, QFont::DemiBold);
    // An absolute letter spacing of 2.6 pixels spreads out the four capitals.
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, 2.6);
    QLabel* name = centredLabel(nameFont, theme.textStrong, this);
    name->setText(QStringLiteral("VESK"));

    version_ = centredLabel(VeskFont::interface(12), theme.textMuted, this);
    // The version text can be selected with the mouse and copied.
    version_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The desktop label exists only for a non-empty name; the layout and retranslate both check
    // desktop_ for null.
    if (!desktopName_.isEmpty())
        desktop_ = centredLabel(VeskFont::interface(10.5), theme.textSecondary, this);
    windowManager_ = centredLabel(VeskFont::interface(10.5), theme.textSecondary, this);
    // Hidden until a window manager name arrives; from then on showWindowManagerName decides the
    // visibility.
    windowManager_->hide();
    copyright_ = centredLabel(VeskFont::interface(10.5), theme.textSecondary, this);
    copyright_->setWordWrap(true);
    licence_ = centredLabel(VeskFont::interface(10.5), theme.textSecondary, this);
    licence_->setWordWrap(true);

    layout->addWidget(name);
    layout->addSpacing(6);
    layout->addWidget(version_);
    if (desktop_) {
        layout->addSpacing(4);
        layout->addWidget(desktop_);
    }
    layout->addSpacing(2);
    layout->addWidget(windowManager_);
    layout->addStretch(1);
    layout->addWidget(copyright_);
    layout->addSpacing(2);
    layout->addWidget(licence_);
    setFixedSize(windowWidth, windowHeight);
    // A default Localizer supplies the first texts; a later retranslate call replaces them.
    retranslate(Localizer());

    // Closes like the settings, also where the window has no title bar.
    for (auto* close : {new QShortcut(QKeySequence::Close, this), new QShortcut(QKeySequence(Qt::Key_Escape), this)})
        connect(close, &QShortcut::activated, this, &QWidget::close);
}

void AboutWindow::retranslate(const Localizer& localizer)
{
    // Kept so that setWindowManagerName can translate its line later in the same language.
    localizer_ = localizer;
    setWindowTitle(localizer.translate("AboutWindow", "Über VESK"));
    const QString version = appVersionString();
    const QString build = appBuildString();
    // A build without a number of its own ("?") or numbered as the version says nothing more.
    version_->setText(build == version || build == QStringLiteral("?")
                          ? localizer.translate("AboutWindow", "Version %1").arg(version)
                          : localizer.translate("AboutWindow", "Version %1 (%2)").arg(version, build));
    if (desktop_)
        desktop_->setText(localizer.translate("AboutWindow", "Desktop: %1")
                              .arg(localizer.translate("AboutWindow", desktopName_.toUtf8().constData())));
    // Redone here because the window manager line's text depends on the language too.
    showWindowManagerName();
    copyright_->setText(localizer.translate("AboutWindow", "© 2026 Die Vesk-Entwickler"));
    licence_->setText(localizer.translate("AboutWindow", "Lizenz: GNU GPL, Version 3 oder später"));
}

void AboutWindow::setWindowManagerName(const QString& name)
{
    windowManagerName_ = name;
    showWindowManagerName();
}

void AboutWindow::showWindowManagerName()
{
    windowManager_->setText(localizer_.translate("AboutWindow", "Fenstermanager: %1").arg(windowManagerName_));
    // The text is set even for an empty name, but the line is shown only when a manager has named
    // itself.
    windowManager_->setVisible(!windowManagerName_.isEmpty());
}

QRectF AboutWindow::symbolRect() const
{
    // Centred horizontally: at width 300, x = (300 − 104) / 2 = 98 and y = 34, giving the square
    // from (98, 34) to (202, 138).
    return {(width() - symbolSide) / 2, static_cast<double>(symbolTop), symbolSide, symbolSide};
}

void AboutWindow::paintEvent(QPaintEvent*)
{
    const VeskTheme& theme = VeskTheme::shared();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // The gradient is fitted to the whole window; the nebula is then fitted to the symbol's
    // rectangle but filled over the whole window, so its glow centres on the symbol.
    painter.fillRect(bounds, theme.windowGradient.in(bounds));
    // The symbol stands in the softer of the two nebulae, as on the setup screen.
    const QRectF symbol = symbolRect();
    painter.fillRect(bounds, theme.nebula[1].in(symbol));
    // Drawn with the still motion state, so the symbol here does not animate.
    WormveskSymbol::paint(painter, symbol, WormveskSymbolMotion::still(), false);
}

} // namespace vesk
