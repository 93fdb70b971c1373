// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/WaylandShmBuffer.h"

#include <wayland-client-protocol.h>

#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace vesk::platform {

namespace {

// Each ARGB8888 pixel is one 32-bit word.
constexpr int kBytesPerPixel = 4;

size_t byteCount(QSize size)
{
    // Multiplied as size_t. For 1920×1080 this is 8,294,400 bytes.
    return size_t(size.width()) * size_t(size.height()) * kBytesPerPixel;
}

} // namespace

const wl_buffer_listener WaylandShmBuffer::bufferListener = {
    .release =
        [](void* data, wl_buffer*) {
            auto* self = static_cast<WaylandShmBuffer*>(data);
            // isBusy_ is cleared before the callback, so released_ already finds the buffer free
            // to paint.
            self->isBusy_ = false;
            self->released_();
        },
};

std::unique_ptr<WaylandShmBuffer> WaylandShmBuffer::create(wl_shm* shm, QSize size, std::function<void()> released)
{
    // A null shm or an empty size yields no buffer.
    if (!shm || size.isEmpty())
        return nullptr;
    const size_t bytes = byteCount(size);
    // An anonymous memory file. MFD_CLOEXEC keeps it out of child processes.
    const int fd = memfd_create("vesk-wayland-buffer", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    void* memory = MAP_FAILED;
    // The file is sized before it is mapped. If either step fails, the descriptor is closed and no
    // buffer is returned.
    if (ftruncate(fd, off_t(bytes)) == 0)
        memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    // The compositor maps the memory through its own copy of the descriptor.
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(bytes));
    // The buffer starts at offset 0 with a stride of width × 4, so it spans the whole pool.
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, size.width(), size.height(), size.width() * kBytesPerPixel,
                                                  WL_SHM_FORMAT_ARGB8888);
    // The buffer stays usable after its pool is destroyed. This process's mapping stays valid
    // after its descriptor is closed.
    wl_shm_pool_destroy(pool);
    close(fd);
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<WaylandShmBuffer>(
        new WaylandShmBuffer(buffer, static_cast<uint32_t*>(memory), size, std::move(released)));
}

WaylandShmBuffer::WaylandShmBuffer(wl_buffer* buffer, uint32_t* pixels, QSize size, std::function<void()> released)
    : buffer_(buffer)
    , pixels_(pixels)
    , size_(size)
    , released_(std::move(released))
{
    // The release event finds this object through the listener's data.
    wl_buffer_add_listener(buffer_, &bufferListener, this);
}

WaylandShmBuffer::~WaylandShmBuffer()
{
    wl_buffer_destroy(buffer_);
    // Unmapped with the same byte count it was mapped with, derived from size_.
    munmap(pixels_, byteCount(size_));
}

QImage WaylandShmBuffer::image()
{
    // ARGB8888 is little-endian: the byte order of Qt's premultiplied ARGB32 here.
    return QImage(reinterpret_cast<uchar*>(pixels_), size_.width(), size_.height(), size_.width() * kBytesPerPixel,
                  QImage::Format_ARGB32_Premultiplied);
}

void WaylandShmBuffer::copyPixelsOf(const WaylandShmBuffer& other)
{
    // When the sizes differ, nothing is copied.
    if (other.size_ == size_)
        std::memcpy(pixels_, other.pixels_, byteCount(size_));
}

void WaylandShmBuffer::fill(const QRect& rect, uint32_t pixel)
{
    // Example: rect (-5,-5) 10×10 on a 100×100 buffer clips to (0,0) 5×5. An empty intersection
    // means the loop never runs.
    const QRect clipped = rect & QRect(QPoint(0, 0), size_);
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        // Row y starts y × width words into the pixels.
        uint32_t* row = pixels_ + size_t(y) * size_t(size_.width());
        std::fill(row + clipped.left(), row + clipped.left() + clipped.width(), pixel);
    }
}

} // namespace vesk::platform
