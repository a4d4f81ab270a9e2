#include "shell/run/progress_animation.h"

#include <QLabel>

#include "shell/skin/artwork.h"

namespace tarnelo {

ProgressAnimation::ProgressAnimation(QLabel* pictureBox)
    : QObject(pictureBox), pictureBox_(pictureBox), frames_(progressFrames()) {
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
    if (frames_.isEmpty()) {
        return;  // no pictures: the box stays empty, the run goes on
    }
    pictureBox_->setPixmap(frames_.at(frame_));
    frame_ = (frame_ + 1) % static_cast<int>(frames_.size());
}

}  // namespace tarnelo
