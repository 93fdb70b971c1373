// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdlib>
#include <memory>

namespace vesk::platform {

// A reply (or any block) xcb hands over, freed with it: xcb allocates them
// with malloc and leaves them to the caller.
struct X11ReplyDeleter {
    void operator()(void* reply) const { std::free(reply); }
};

template <typename Reply>
using X11Reply = std::unique_ptr<Reply, X11ReplyDeleter>;

} // namespace vesk::platform
