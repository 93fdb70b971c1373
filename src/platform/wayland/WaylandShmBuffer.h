// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>

struct wl_buffer;
struct wl_buffer_listener;
struct wl_shm;

namespace vesk::platform {

// One ARGB8888 buffer in shared memory of its own, premultiplied alpha, for
// a surface of this client. It is busy from the commit that shows it until
// the compositor releases it; only then may its pixels change again.
class WaylandShmBuffer {
public:
    // None when the memory cannot be had.
    static std::unique_ptr<WaylandShmBuffer> create(wl_shm* shm, QSize size, std::function<void()> released);
    ~WaylandShmBuffer();
    WaylandShmBuffer(const WaylandShmBuffer&) = delete;
    WaylandShmBuffer& operator=(const WaylandShmBuffer&) = delete;

    wl_buffer* buffer() const { return buffer_; }
    QSize size() const { return size_; }
    bool isBusy() const { return isBusy_; }
    void markBusy() { isBusy_ = true; }
    // The pixels as an image to paint into (while the buffer is not busy).
    QImage image();
    // Takes the pixels of a buffer of the same size.
    void copyPixelsOf(const WaylandShmBuffer& other);
    // Writes one premultiplied ARGB value into the rect (clipped to the buffer).
    void fill(const QRect& rect, uint32_t pixel);

private:
    static const wl_buffer_listener bufferListener;

    WaylandShmBuffer(wl_buffer* buffer, uint32_t* pixels, QSize size, std::function<void()> released);

    wl_buffer* buffer_ = nullptr;
    uint32_t* pixels_ = nullptr;
    QSize size_;
    std::function<void()> released_;
    bool isBusy_ = false;
};

} // namespace vesk::platform
