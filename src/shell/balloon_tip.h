#pragma once
// 气球提示框1: a tip window that pops up at a screen point with a multi-line text. It stays
// until the user clicks anywhere, presses a key, or a generous reading time has passed,
// and never covers the pointer's own spot.

#include <QLabel>
#include <QTimer>

namespace tarnelo {

class BalloonTip : public QLabel {
    Q_OBJECT

public:
    explicit BalloonTip(QWidget* parent = nullptr);

    // Shows `text` with its top-left corner near `screenPoint`, kept on that point's screen.
    void showAt(const QPoint& screenPoint, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer hideTimer_;
};

}  // namespace tarnelo
