#pragma once
// Plays the looping progress frames in the picture box 图片框_查询进度条 while a run is
// in progress; the box is empty otherwise.

#include <QObject>
#include <QPixmap>
#include <QTimer>
#include <QVector>

class QLabel;

namespace tarnelo {

class ProgressAnimation : public QObject {
    Q_OBJECT

public:
    explicit ProgressAnimation(QLabel* pictureBox);

    void start();
    void stop();
    bool isPlaying() const { return timer_.isActive(); }

private:
    void showNextFrame();

    QLabel* pictureBox_;
    QVector<QPixmap> frames_;
    QTimer timer_;
    int frame_ = 0;
};

}  // namespace tarnelo
