// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/SetupSoundService.h"

#include "core/Scheduler.h"
#include "core/TextFormat.h"
#include "setup/AudioPlayer.h"
#include "setup/AudioPlayerFactory.h"

#include <QFile>
#include <QPointer>

namespace vesk {

namespace {

const QString selectionLoopSound = QStringLiteral("sound1");
const QString veskStartSound = QStringLiteral("sound3");
const QString soundExtension = QStringLiteral("mp3");
constexpr double fullVolume = 1.0;

} // namespace

SetupSoundService::SetupSoundService(Scheduler& scheduler, AudioPlayerFactory& players, QString soundFolder,
                                     QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , players_(players)
    , soundFolder_(std::move(soundFolder))
{
}

SetupSoundService::~SetupSoundService()
{
    // Only the loop's pending stop is dropped here; its callback works through the service, which
    // is going away.
    selectionStopWorkItem_.cancel();
    // A pending stop of the start sound still runs: it holds its player.
}

void SetupSoundService::setEnabled(bool enabled)
{
    // Setting the current state again does nothing, so there is no log line and no stopAll.
    if (enabled == isEnabled_) {
        return;
    }
    isEnabled_ = enabled;
    logger_.log(VeskLogLevel::info, "[SetupSoundService] enabled=" + boolText(enabled));
    if (!enabled) {
        // Turning sound on starts nothing by itself; the next startSelectionLoop or playVeskStart
        // does.
        stopAll();
    }
}

void SetupSoundService::stopAll()
{
    // Pending fade stops are cancelled first, so none fires later on a player that has been
    // started again meanwhile.
    selectionStopWorkItem_.cancelAndClear();
    veskStopWorkItem_.cancelAndClear();
    // Stopped players are rewound and kept, so the start sound's player plays again from its
    // beginning.
    for (const auto& player : {selectionLoopPlayer_, veskStartPlayer_}) {
        if (player && player->isPlaying()) {
            stopAndRewind(*player);
        }
    }
    logger_.log(VeskLogLevel::info, QStringLiteral("[SetupSoundService] stopAll"));
}

void SetupSoundService::startSelectionLoop()
{
    if (!isEnabled_) {
        logger_.log(VeskLogLevel::debug, QStringLiteral("[SetupSoundService] selection-loop skipped — sound disabled"));
        return;
    }
    // A stop left pending by a fade-out is cancelled first; otherwise it would cut off the loop
    // that is being started or faded back up.
    selectionStopWorkItem_.cancelAndClear();
    // A loop still playing, for example halfway through a fade-out, is not restarted: its volume
    // ramps back to 1.0 over 0.2 s from wherever it stands.
    if (selectionLoopPlayer_ && selectionLoopPlayer_->isPlaying()) {
        selectionLoopPlayer_->setVolume(fullVolume, loopFadeSeconds);
        return;
    }
    // A loop that is stopped or was never made gets a new player. Only after play succeeds does
    // the new player replace the old one in selectionLoopPlayer_.
    const std::shared_ptr<AudioPlayer> player = makePlayer(selectionLoopSound);
    if (!player) {
        return;
    }
    player->setLoopsForever(true);
    // The player starts silent and then ramps to full, so the loop fades in over 0.2 s instead of
    // starting abruptly.
    player->setVolume(0.0, 0);
    player->prepare();
    if (!player->play()) {
        logger_.log(VeskLogLevel::error, QStringLiteral("[SetupSoundService] selection-loop play() returned false"));
        return;
    }
    player->setVolume(fullVolume, loopFadeSeconds);
    selectionLoopPlayer_ = player;
    logger_.log(VeskLogLevel::info, QStringLiteral("[SetupSoundService] selection-loop started"));
}

void SetupSoundService::fadeOutSelectionLoop()
{
    if (!selectionLoopPlayer_ || !selectionLoopPlayer_->isPlaying()) {
        return;
    }
    logger_.log(VeskLogLevel::info, QStringLiteral("[SetupSoundService] selection-loop fading out"));
    // The volume falls to 0 over 0.2 s, and a stop is scheduled at the same moment so the looping
    // player does not keep running silently.
    selectionLoopPlayer_->setVolume(0.0, loopFadeSeconds);
    selectionStopWorkItem_.cancel();
    // The guarded pointer lets the delayed callback see that the service has been destroyed; in
    // that case it does nothing.
    QPointer<SetupSoundService> self(this);
    selectionStopWorkItem_ = scheduler_.asyncAfter(loopFadeSeconds, [self] {
        if (!self || !self->selectionLoopPlayer_) {
            return;
        }
        stopAndRewind(*self->selectionLoopPlayer_);
        self->logger_.log(VeskLogLevel::debug, QStringLiteral("[SetupSoundService] selection-loop stopped after fade"));
    });
}

void SetupSoundService::playVeskStart()
{
    if (!isEnabled_) {
        logger_.log(VeskLogLevel::debug, QStringLiteral("[SetupSoundService] vesk-start skipped — sound disabled"));
        return;
    }
    veskStopWorkItem_.cancelAndClear();
    // The start sound reuses its player. Rewinding before play restarts it from the beginning even
    // while it still plays.
    const std::shared_ptr<AudioPlayer> player = veskStartPlayer_ ? veskStartPlayer_ : makePlayer(veskStartSound);
    if (!player) {
        return;
    }
    player->rewind();
    // A ramp of 0 seconds sets full volume at once, which also undoes a fade-out left over from
    // fadeOutAll.
    player->setVolume(fullVolume, 0);
    player->prepare();
    if (!player->play()) {
        logger_.log(VeskLogLevel::error, QStringLiteral("[SetupSoundService] vesk-start play() returned false"));
        return;
    }
    veskStartPlayer_ = player;
    logger_.log(VeskLogLevel::info, QStringLiteral("[SetupSoundService] vesk-start playing"));
}

void SetupSoundService::fadeOutAll()
{
    QPointer<SetupSoundService> self(this);
    bool fadedAny = false;
    if (veskStartPlayer_ && veskStartPlayer_->isPlaying()) {
        fadedAny = true;
        veskStopWorkItem_.cancelAndClear();
        veskStartPlayer_->setVolume(0.0, startFadeOutSeconds);
        // The player is captured by value, so the stop reaches this player even after the service
        // is gone; only the log line needs self.
        veskStopWorkItem_ = scheduler_.asyncAfter(startFadeOutSeconds, [self, player = veskStartPlayer_] {
            stopAndRewind(*player);
            if (self) {
                self->logger_.log(VeskLogLevel::debug, "[SetupSoundService] " + veskStartSound + " stopped after fade");
            }
        });
    }
    if (selectionLoopPlayer_ && selectionLoopPlayer_->isPlaying()) {
        fadedAny = true;
        selectionStopWorkItem_.cancel();
        // The loop lingers: it fades over 4.0 s, while the start sound fades over 0.6 s.
        selectionLoopPlayer_->setVolume(0.0, lingeringLoopFadeSeconds);
        selectionStopWorkItem_ = scheduler_.asyncAfter(lingeringLoopFadeSeconds, [self] {
            if (!self || !self->selectionLoopPlayer_) {
                return;
            }
            stopAndRewind(*self->selectionLoopPlayer_);
            self->logger_.log(VeskLogLevel::debug,
                              "[SetupSoundService] " + selectionLoopSound + " stopped after lingering fade");
        });
    }
    // The summary is logged only when at least one sound was actually playing and began to fade.
    if (fadedAny) {
        logger_.log(VeskLogLevel::info, "[SetupSoundService] fadeOutAll — sound3=" + doubleText(startFadeOutSeconds)
                                            + "s sound1=" + doubleText(lingeringLoopFadeSeconds) + "s");
    }
}

std::shared_ptr<AudioPlayer> SetupSoundService::makePlayer(const QString& name)
{
    // For example, the default folder ":/sounds" and the name "sound1" give ":/sounds/sound1.mp3",
    // a Qt resource path that QFile::exists also checks.
    const QString path = soundFolder_ + "/" + name + "." + soundExtension;
    if (!QFile::exists(path)) {
        logger_.log(VeskLogLevel::error,
                    "[SetupSoundService] missing audio resource " + name + "." + soundExtension + " in bundle");
        // A missing file or a failed player yields null; every caller then returns quietly, and
        // setup goes on without that sound.
        return nullptr;
    }
    AudioPlayerResult result = players_.makePlayer(path);
    if (!result.player) {
        logger_.log(VeskLogLevel::error,
                    "[SetupSoundService] AVAudioPlayer init failed for " + name + ": " + result.error);
    }
    return result.player;
}

void SetupSoundService::stopAndRewind(AudioPlayer& player)
{
    // Stopping and then rewinding leaves the player at its start, ready for the next play.
    player.stop();
    player.rewind();
}

} // namespace vesk
