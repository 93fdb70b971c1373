// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/InSessionPanel.h"

#include "core/TextFormat.h"
#include "panels/PanelPlacement.h"

#include <QLayout>

namespace vesk {

namespace {

// The gap kept between a top-right panel and the edges of the main screen's visible frame.
constexpr double hudMargin = 20;

// Copies the window fields of `Kind` into the `PanelWindow` configuration. The window title is the
// class name.
PanelWindow::Configuration panelConfiguration(const InSessionPanel::Kind& kind)
{
    PanelWindow::Configuration configuration;
    configuration.title = kind.className;
    configuration.level = kind.level;
    configuration.canBecomeKey = kind.canBecomeKey;
    configuration.movableByWindowBackground = kind.movableByWindowBackground;
    configuration.shadowMargins = kind.shadowMargins;
    return configuration;
}

} // namespace

// The panel starts at origin (0, 0) with the kind's size, and `showContent` later sizes and places
// it. `logger_` reads `kind_.className` after the move, which works because `kind_` is declared
// before `logger_`.
InSessionPanel::InSessionPanel(Kind kind, const PanelEnvironment& environment)
    : PanelWindow(panelConfiguration(kind), Rect{0, 0, kind.size.width, kind.size.height}, environment.screens,
                  &environment.ownWindows)
    , kind_(std::move(kind))
    , environment_(environment)
    , logger_(kind_.className)
{
    logger_.log(VeskLogLevel::debug, kind_.className + QStringLiteral(" initialized"));
}

std::optional<Point> InSessionPanel::placedOrigin() const
{
    if (kind_.placement == Placement::atPointer) {
        // Uses the current frame size, which `showContent` has already adjusted before asking for
        // the origin.
        return panelOriginNearMouse(Size{frame().width, frame().height},
                                    pointFromQPointF(environment_.pointer.mouseLocation()), environment_.screens);
    }
    const std::optional<platform::ScreenInfo> main = environment_.screens.mainScreen();
    // Without a main screen, the panel keeps whatever origin it already has.
    if (!main)
        return std::nullopt;
    const Rect visible = rectFromQRectF(main->visibleFrame);
    const Rect& placed = frame();
    // Coordinates are bottom-left, so the top edge is at `maxY`. Example: visible frame 1440×875
    // from (0, 0) and panel 300×200 give (1440−300−20, 875−200−20) = (1120, 655).
    if (kind_.placement == Placement::topRightOfMainScreen)
        return Point{visible.maxX() - placed.width - hudMargin, visible.maxY() - placed.height - hudMargin};
    return Point{visible.midX() - placed.width / 2, visible.midY() - placed.height / 2};
}

void InSessionPanel::showContent(QWidget* view, const QString& logSuffix)
{
    Size size = kind_.size;
    // When the view sets its own height, only its width is fixed. The height becomes the larger of
    // the kind's height and the view's minimum. Example: 460×520 with a view needing 600 gives
    // 460×600. Otherwise the view is fixed to exactly the kind's size.
    if (view && kind_.viewSetsItsHeight) {
        view->setFixedWidth(int(size.width));
        size.height = std::max(size.height, double(view->minimumHeight()));
    } else if (view) {
        view->setFixedSize(toQSizeF(size).toSize());
    }
    setContentView(view);
    // Top alignment keeps a shorter view at the top, with the spare space below it.
    if (view)
        layout()->setAlignment(view, Qt::AlignTop);
    // The frame is resized before placing, because `placedOrigin` reads the frame's size.
    setFrame(Rect{frame().x, frame().y, size.width, size.height});
    if (const std::optional<Point> origin = placedOrigin())
        setFrameOrigin(*origin);
    makeKeyAndOrderFront();
    logger_.log(VeskLogLevel::info, kind_.shownName + QStringLiteral(" shown — level=") + QString::number(level())
                                        + QStringLiteral(", frame=") + rectText(toQRectF(frame())) + logSuffix);
}

} // namespace vesk
