// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/QtAudioPlayer.h"

#include <QUrl>

namespace vesk {

// The buffer reads from the member copy data_, which is declared before buffer_ and so is built
// first. The player streams from that buffer, and the file name's URL lets the media backend tell
// the format.
QtAudioPlayer::QtAudioPlayer(const QByteArray& data, const QString& fileName) : data_(data), buffer_(&data_)
{
    buffer_.open(QIODevice::ReadOnly);
    player_.setAudioOutput(&output_);
    player_.setSourceDevice(&buffer_, QUrl(fileName));
    // Each step of a fade animation sets the output volume directly, so a fade started by
    // setVolume is heard as it runs.
    QObject::connect(&fade_, &QVariantAnimation::valueChanged, &output_,
                     [this](const QVariant& value) { output_.setVolume(value.toFloat()); });
    // Catches playback ending by itself, such as a non-looping sound finishing, so isPlaying turns
    // false without a stop call.
    QObject::connect(&player_, &QMediaPlayer::playbackStateChanged, &player_,
                     [this](QMediaPlayer::PlaybackState state) {
                         if (state == QMediaPlayer::StoppedState) {
                             isPlaying_ = false;
                         }
                     });
}

void QtAudioPlayer::setLoopsForever(bool loops)
{
    player_.setLoops(loops ? QMediaPlayer::Infinite : 1);
}

double QtAudioPlayer::volume() const
{
    return output_.volume();
}

void QtAudioPlayer::setVolume(double volume, double fadeSeconds)
{
    // Stopping a running fade first keeps the older animation from overwriting the new target. For
    // example, a 0.5 s fade to 0.3 becomes a 500 ms animation from the current volume to 0.3.
    fade_.stop();
    if (fadeSeconds <= 0) {
        output_.setVolume(static_cast<float>(volume));
        return;
    }
    fade_.setStartValue(static_cast<double>(output_.volume()));
    fade_.setEndValue(volume);
    fade_.setDuration(static_cast<int>(fadeSeconds * 1000));
    fade_.start();
}

void QtAudioPlayer::prepare()
{
    // The media is loaded when the source is set; nothing more to ready.
}

bool QtAudioPlayer::play()
{
    // Fails instead of playing when the backend has already flagged an error or unusable media;
    // isPlaying_ then stays false.
    if (player_.error() != QMediaPlayer::NoError || player_.mediaStatus() == QMediaPlayer::InvalidMedia) {
        return false;
    }
    player_.play();
    isPlaying_ = true;
    return true;
}

void QtAudioPlayer::stop()
{
    fade_.stop();
    player_.stop();
    isPlaying_ = false;
}

void QtAudioPlayer::rewind()
{
    player_.setPosition(0);
}

bool QtAudioPlayer::isPlaying() const
{
    return isPlaying_;
}

} // namespace vesk
