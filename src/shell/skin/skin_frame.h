#pragma once
// The skin's frame on a frameless window: minimise, maximise and close buttons at the top
// right, and the caption band that drags the window. A press in the band drags it when it
// lands on the window itself or on a pass-through widget (a frame or a label, nothing the
// user operates); presses on controls stay theirs.

#include <QAbstractButton>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>

namespace tarnelo {

// Bands lower than this are raised to it.
inline constexpr int kMinimumCaptionHeight = 25;

class SkinTitleButton : public QAbstractButton {
    Q_OBJECT

public:
    enum Kind { kMinimise, kMaximise, kClose };
    SkinTitleButton(Kind kind, std::function<QColor()> accent, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind kind_;
    std::function<QColor()> accent_;
};

class SkinFrame : public QObject {
    Q_OBJECT

public:
    // The buttons take the accent colour from `accent` each time they are drawn.
    SkinFrame(QWidget& window, int captionHeight, std::function<QColor()> accent);

    void addPassThrough(QWidget* widget);
    int captionHeight() const { return captionHeight_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeButtons();
    bool handleMouse(QWidget* widget, QEvent* event);

    QWidget& window_;
    int captionHeight_;
    SkinTitleButton* minimise_;
    SkinTitleButton* maximise_;
    SkinTitleButton* close_;
    // The widget that took the press of a drag the skin carries out itself (where the
    // platform cannot move the window), and the press's place relative to the window.
    QPointer<QWidget> dragSource_;
    QPoint dragOffset_;
};

}  // namespace tarnelo
