#include "shell/run/progress_animation.h"

#include <QLabel>
#include <algorithm>

#include "shell/skin/artwork.h"

namespace tarnelo {

ProgressAnimation::ProgressAnimation(QLabel* pictureBox)
    : QObject(pictureBox), pictureBox_(pictureBox), frames_(progressFrames()) {
    // A new frame repaints the picture's own area only, not the box's edges, which touch
    // the countdown's labels below it.
    const QSize box = pictureBox_->size();
    const int sideMargin = std::max(0, (box.width() - kProgressFrameWidth) / 2);
    const int topMargin = std::max(0, (box.height() - kProgressFrameHeight) / 2);
    pictureBox_->setContentsMargins(sideMargin, topMargin,
                                    std::max(0, box.width() - kProgressFrameWidth - sideMargin),
                                    std::max(0, box.height() - kProgressFrameHeight - topMargin));
    timer_.setInterval(120);
    connect(&timer_, &QTimer::timeout, this, &ProgressAnimation::showNextFrame);
}

void ProgressAnimation::start() {
    frame_ = 0;
    showNextFrame();
    timer_.start();
}

void ProgressAnimation::stop() {
    timer_.stop();
    pictureBox_->clear();
}

void ProgressAnimation::showNextFrame() {
    // Without pictures the box stays empty; the beat goes on.
    if (!frames_.isEmpty()) {
        pictureBox_->setPixmap(frames_.at(frame_));
        frame_ = (frame_ + 1) % static_cast<int>(frames_.size());
    }
    emit frameShown();
}

}  // namespace tarnelo
