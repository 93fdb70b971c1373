// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/SessionReflectionHost.h"

#include "core/Clock.h"
#include "session/SessionManager.h"

#include <QEvent>

#include <algorithm>

namespace vesk {

SessionReflectionHost::SessionReflectionHost(QWidget& surface, SessionManager& sessionManager,
                                             const SessionReflectionView::Motion& motion, Localizer localizer,
                                             QObject* parent)
    : QObject(parent)
    , surface_(surface)
    , sessionManager_(sessionManager)
    , motion_(motion)
    , localizer_(std::move(localizer))
{
    // Resizes of the surface reach eventFilter, which keeps every card, pending or leaving,
    // covering the whole surface.
    surface_.installEventFilter(this);
    connect(&sessionManager_, &SessionManager::pendingReflectionChanged, this, &SessionReflectionHost::follow);
    // Run once now so that a prompt already pending when the host is built gets its card without
    // waiting for a change signal.
    follow();
}

SessionReflectionHost::~SessionReflectionHost()
{
    // The cards' actions call into this host.
    delete card_.data();
    // leaving_ holds QPointers, so a card already destroyed through deleteLater reads as null
    // here, and deleting null does nothing.
    for (const auto& card : leaving_)
        delete card.data();
}

std::vector<SessionReflectionView*> SessionReflectionHost::leavingCards() const
{
    std::vector<SessionReflectionView*> cards;
    // A QPointer turns null once its card is destroyed, so those entries are skipped.
    for (const auto& card : leaving_) {
        if (card)
            cards.push_back(card);
    }
    return cards;
}

void SessionReflectionHost::follow()
{
    const auto& prompt = sessionManager_.pendingReflection();
    // A card is retired when no prompt is pending or when the pending prompt has another id; the
    // same id keeps the card and its answers. For example, when prompt A is replaced by prompt B,
    // A's card leaves and the next step shows a fresh card for B.
    if (card_ && (!prompt || card_->model().prompt().id != prompt->id)) {
        SessionReflectionView& going = *card_;
        // card_ is cleared before leave() runs, so the cardsChanged that leave emits already sees
        // no pending card.
        card_ = nullptr;
        leave(going);
    }
    if (prompt && !card_)
        showCard(*prompt);
}

void SessionReflectionHost::leave(SessionReflectionView& card)
{
    leaving_.push_back(&card);
    // The connection must exist before card.leave(), because left can be emitted inside that call.
    connect(&card, &SessionReflectionView::left, this, [this, going = &card] { remove(going); });
    // Under reduced motion the card has left when this returns.
    card.leave();
    emit cardsChanged();
}

void SessionReflectionHost::remove(SessionReflectionView* card)
{
    std::erase(leaving_, card);
    // The card may be inside its own click handler or frame.
    card->hide();
    card->deleteLater();
    emit cardsChanged();
}

void SessionReflectionHost::showCard(const SessionReflectionPrompt& prompt)
{
    auto model = std::make_unique<SessionReflectionModel>(
        prompt,
        [this](std::optional<GoalStatus> goalStatus, std::optional<VeskHelpful> helpful, std::optional<QString> note,
               std::optional<ReflectionReasonCategory> reason) {
            // A save that clears the pending prompt makes the manager emit
            // pendingReflectionChanged, and follow then retires this card.
            sessionManager_.saveReflection(goalStatus, helpful, note, reason, motion_.clock.now());
        },
        [this] { sessionManager_.dismissReflection(); });
    // The card is a child of the surface and is sized to its full rect. raise() puts it above any
    // card that is still leaving.
    card_ = new SessionReflectionView(std::move(model), motion_, localizer_, &surface_);
    card_->setGeometry(surface_.rect());
    card_->show();
    card_->raise();
    emit cardsChanged();
}

bool SessionReflectionHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &surface_ && event->type() == QEvent::Resize) {
        for (QWidget* card : leavingCards())
            card->setGeometry(surface_.rect());
        if (card_)
            card_->setGeometry(surface_.rect());
    }
    // The filter only watches; it never consumes an event.
    return QObject::eventFilter(watched, event);
}

} // namespace vesk
