#pragma once
// 气球提示框1: a tip window that pops up at a screen point with a multi-line text. It stays
// until the user clicks elsewhere, presses a key, or a generous reading time has passed,
// and never covers the pointer's own spot. The first line is a header that always shows in
// full; the lines below scroll inside the tip when they would not fit on the screen, and
// open scrolled to the last, newest one.

#include <QFrame>
#include <QString>
#include <QTimer>

class QLabel;
class QPlainTextEdit;

namespace tarnelo {

class BalloonTip : public QFrame {
    Q_OBJECT

public:
    explicit BalloonTip(QWidget* parent = nullptr);

    // Shows `text` with its top-left corner near `screenPoint`, kept on that point's screen.
    void showAt(const QPoint& screenPoint, const QString& text);
    // The whole text shown, header line included.
    QString text() const { return text_; }
    QLabel* header() const { return header_; }
    QPlainTextEdit* body() const { return body_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString text_;
    QLabel* header_ = nullptr;
    QPlainTextEdit* body_ = nullptr;
    QTimer hideTimer_;
};

}  // namespace tarnelo
