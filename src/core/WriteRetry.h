// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTimer>

#include <functional>

namespace vesk {

// Tries a write that failed (a full disk, a locked store) again until it
// goes through: on a timer, first a second after the failure, then at
// doubling intervals up to once a minute, so that a disk that stays full
// costs next to nothing. The owner keeps what is unwritten in memory, and
// reports the outcome of every write here, those of its next change
// included; the retry runs only while a write is still failing, and only on
// a thread with an event loop.
class WriteRetry {
public:
    static constexpr int firstDelayMs = 1000;
    static constexpr int longestDelayMs = 60 * 1000;

    // `write` writes again what is unwritten and reports how it went.
    explicit WriteRetry(std::function<void()> write);
    WriteRetry(const WriteRetry&) = delete;
    WriteRetry& operator=(const WriteRetry&) = delete;

    // Books the next try; true when this is the first failure since the
    // last write went through (the one worth telling the user).
    bool failed();
    // Stops the retries; true when a failure had been pending.
    bool succeeded();
    bool isPending() const { return timer_.isActive(); }

private:
    std::function<void()> write_;
    QTimer timer_;
    int nextDelayMs_ = firstDelayMs;
};

} // namespace vesk
