// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ReduceMotionProviding.h"

#include <QObject>

namespace vesk::platform {

// The simulated desktop's "reduce motion" setting.
class DesktopReduceMotion final : public QObject, public ReduceMotionProviding {
    Q_OBJECT

public:
    // False until `setReduceMotion` turns it on.
    bool shouldReduceMotion() const override { return reduceMotion_; }
    QMetaObject::Connection observeReduceMotion(QObject* receiver, std::function<void()> handler) const override;
    // Observers connected through `observeReduceMotion` are told only when the value changes.
    void setReduceMotion(bool reduce);

signals:
    // Carries no value; handlers read `shouldReduceMotion` again.
    void reduceMotionChanged();

private:
    // Starts off, like the setting on a fresh desktop.
    bool reduceMotion_ = false;
};

} // namespace vesk::platform
