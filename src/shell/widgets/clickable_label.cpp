/*
 * Turns a left-button press into clicked() and accepts it; other buttons go to QLabel.
 */
#include "shell/widgets/clickable_label.h"

#include <QMouseEvent>

namespace tarnelo {

void ClickableLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        emit clicked();
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

}  // namespace tarnelo
