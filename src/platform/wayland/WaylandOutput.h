// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>

struct wl_output;
struct wl_output_listener;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct zxdg_output_v1_listener;

namespace vesk::platform {

// One output of the compositor: its name, its place and size in the
// compositor's logical space (xdg-output; without it, the position wl_output
// gives and its mode divided by its scale) and its scale. Its values change
// together: `changed` runs after each complete set that changed one (the
// output's done event), saying whether it is the first.
class WaylandOutput {
public:
    using ChangeHandler = std::function<void(const WaylandOutput& output, bool isFirstDescription)>;

    WaylandOutput(wl_output* output, uint32_t globalName, ChangeHandler changed);
    ~WaylandOutput();
    WaylandOutput(const WaylandOutput&) = delete;
    WaylandOutput& operator=(const WaylandOutput&) = delete;

    // Asks for the logical place through xdg-output (once).
    void describeWith(zxdg_output_manager_v1* manager);

    wl_output* output() const { return output_; }
    uint32_t globalName() const { return globalName_; }
    const QString& name() const { return name_; }
    // Top-left origin, logical pixels.
    const QRect& logicalGeometry() const { return logicalGeometry_; }
    int scale() const { return scale_; }
    // Its place is known: the compositor described it once at least.
    bool isDescribed() const { return isDescribed_; }

private:
    struct Pending {
        QString name;
        QPoint outputPosition;
        QPoint logicalPosition;
        QSize logicalSize;
        QSize modeSize;
        int scale = 1;
    };
    static const wl_output_listener outputListener;
    static const zxdg_output_v1_listener xdgOutputListener;

    void applyPending();

    wl_output* output_ = nullptr;
    zxdg_output_v1* xdgOutput_ = nullptr;
    uint32_t globalName_ = 0;
    ChangeHandler changed_;
    Pending pending_;
    bool hasLogicalSize_ = false;
    QString name_;
    QRect logicalGeometry_;
    int scale_ = 1;
    bool isDescribed_ = false;
};

} // namespace vesk::platform
