// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/DesktopDiagnostics.h"

#include "platform/simulated/DesktopWorkspace.h"

namespace vesk::platform {

void DesktopDiagnostics::subscribeToDiagnosticPayloads(DiagnosticSubscriber subscriber)
{
    subscriber_ = std::move(subscriber);
    // Payloads buffered before any subscriber existed go out as one batch, and the swap leaves
    // pending_ empty.
    if (subscriber_ && !pending_.empty()) {
        std::vector<QByteArray> payloads;
        payloads.swap(pending_);
        deliverDiagnosticPayloads(payloads);
    }
}

void DesktopDiagnostics::deliverDiagnosticPayloads(const std::vector<QByteArray>& payloads)
{
    if (payloads.empty())
        return;
    if (!subscriber_) {
        // Without a subscriber, batches pile up in arrival order; subscribing with an empty
        // function keeps them buffered.
        pending_.insert(pending_.end(), payloads.begin(), payloads.end());
        return;
    }
    // The subscriber and payloads are copied into the queued call, so a later subscribe does not
    // change this delivery.
    workspace_.runOnSystemThread([subscriber = subscriber_, payloads] { subscriber(payloads); });
}

} // namespace vesk::platform
