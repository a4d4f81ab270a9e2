#pragma once
// A label that reports a left mouse press, for the window's link-like labels.

#include <QLabel>

namespace tarnelo {

class ClickableLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace tarnelo
