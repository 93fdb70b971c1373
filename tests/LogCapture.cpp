// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogCapture.h"

#include "logging/VeskLogger.h"

namespace vesk::test {

namespace {
// Guards `active` so that a capture going away never races a message from another thread.
std::mutex activeMutex;
// Points at the most recently constructed capture; any capture's destructor sets it back to null.
LogCapture* active = nullptr;
} // namespace

LogCapture::LogCapture()
{
    std::lock_guard activeLock(activeMutex);
    active = this;
    // The handler is installed under the lock, after `active` is set, so a message from another
    // thread never finds the handler without its capture. `handle` does not pass messages on to
    // `previous_`, which is kept only to be reinstalled by the destructor.
    previous_ = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture()
{
    std::lock_guard activeLock(activeMutex);
    // Done under the same lock as `handle`, so a message being recorded finishes before the
    // capture and its entries go away.
    qInstallMessageHandler(previous_);
    active = nullptr;
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    std::lock_guard activeLock(activeMutex);
    LogCapture* capture = active;
    if (!capture)
        return;
    // A message with no category is filed under "default", the category that
    // defaultCategoryMessages reads; for example, a plain qWarning lands there.
    const QString category = QString::fromUtf8(context.category ? context.category : "default");
    // A category no logger writes under has no component, so it is stored as an empty string, and
    // messages(QString()) returns those messages.
    const QString component = VeskLogger::componentOfCategory(category).value_or(QString());
    // The order is always activeMutex, then mutex_; readers take only mutex_, so the locks never
    // wait on each other in a cycle.
    std::lock_guard lock(capture->mutex_);
    capture->entries_.push_back({type, category, component, message});
}

std::vector<LogCapture::Entry> LogCapture::entries() const
{
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller can go through it while other threads keep logging.
    return entries_;
}

QStringList LogCapture::messages(const QString& component) const
{
    std::lock_guard lock(mutex_);
    QStringList result;
    for (const Entry& entry : entries_) {
        if (entry.component == component)
            result.append(entry.message);
    }
    return result;
}

QStringList LogCapture::categoryMessages(const QString& category) const
{
    std::lock_guard lock(mutex_);
    QStringList result;
    for (const Entry& entry : entries_) {
        if (entry.category == category)
            result.append(entry.message);
    }
    return result;
}

QStringList LogCapture::defaultCategoryMessages() const
{
    std::lock_guard lock(mutex_);
    QStringList result;
    for (const Entry& entry : entries_) {
        if (entry.category == QLatin1String("default"))
            result.append(entry.message);
    }
    return result;
}

// The match is a case-sensitive substring search over each message.
bool LogCapture::contains(const QString& fragment) const
{
    std::lock_guard lock(mutex_);
    for (const Entry& entry : entries_) {
        if (entry.message.contains(fragment))
            return true;
    }
    return false;
}

// Counts the messages that contain the fragment, not its occurrences: one message holding it twice
// counts as 1.
int LogCapture::count(const QString& fragment) const
{
    std::lock_guard lock(mutex_);
    int count = 0;
    for (const Entry& entry : entries_) {
        if (entry.message.contains(fragment))
            ++count;
    }
    return count;
}

void LogCapture::clear()
{
    std::lock_guard lock(mutex_);
    entries_.clear();
}

} // namespace vesk::test
