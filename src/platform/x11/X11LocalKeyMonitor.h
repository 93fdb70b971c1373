// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

namespace vesk::platform {

class EventTapChain;

// The keys that go to Vesk's own windows, put to the chain's local monitors
// (which may swallow them) through an event filter on the application while
// a local monitor asks for key-downs.
class X11LocalKeyMonitor final : public QObject {
public:
    explicit X11LocalKeyMonitor(EventTapChain& chain);
    ~X11LocalKeyMonitor() override;

    // Installs or removes the filter.
    void watch(bool watch);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EventTapChain& chain_;
    bool filterInstalled_ = false;
};

} // namespace vesk::platform
