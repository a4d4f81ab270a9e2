#pragma once
// Plays the looping progress frames in the picture box 图片框_查询进度条 while a run is
// in progress; the box is empty otherwise. Each frame is also the run's beat: whatever else
// the window shows of the run is best shown with it, in the same repaint.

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

signals:
    // A frame was shown (every 120 ms while playing; also when there are no pictures).
    void frameShown();

private:
    void showNextFrame();

    QLabel* pictureBox_;
    QVector<QPixmap> frames_;
    QTimer timer_;
    int frame_ = 0;
};

}  // namespace tarnelo
