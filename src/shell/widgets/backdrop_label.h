#pragma once
// A see-through label that, on request, keeps a picture of what lies behind it and paints
// that itself. Held, it counts as opaque: a new text or picture repaints the label alone,
// not the window's background and frames under it. The run's status line and progress
// picture change several times a second during a run; between runs they are plain labels.

#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QPointer>

namespace tarnelo {

class BackdropLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

    // Until released, keeps a picture of what lies behind the label, taken once the event
    // loop runs and again after anything that may change it: the window resized, the label
    // moved, resized or shown again, or retakeBackdrop(). Until a picture is there the
    // label is see-through as usual.
    void holdBackdrop();
    void releaseBackdrop();
    // Something behind the label has changed (the window's background).
    void retakeBackdrop();
    // Whether the label paints a picture of its own behind its content now.
    bool paintsBackdrop() const { return !backdrop_.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dropBackdrop();
    void takeBackdrop();
    // Watches these widgets over the label (and no others) for changes.
    void watchAbove(const QList<QWidget*>& widgets);

    bool held_ = false;
    bool takePending_ = false;
    bool taking_ = false;  // the label shows nothing while its backdrop is taken
    QPixmap backdrop_;
    QPointer<QWidget> watchedWindow_;
    QList<QPointer<QWidget>> above_;
};

}  // namespace tarnelo
