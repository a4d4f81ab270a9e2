/*
 * Shows the program's messages as modal Qt message boxes: a plain notice, an error, and a
 * yes-or-no question whose default button is Yes.
 */
#include "shell/message_sink.h"

#include <QMessageBox>

namespace tarnelo {

void QtMessageSink::information(QWidget* parent, const QString& text, const QString& caption) {
    QMessageBox::information(parent, caption, text, QMessageBox::Ok);
}

void QtMessageSink::error(QWidget* parent, const QString& text, const QString& caption) {
    QMessageBox::critical(parent, caption, text, QMessageBox::Ok);
}

// Any answer other than Yes, including a box dismissed without a choice, gives false.
bool QtMessageSink::askYesNo(QWidget* parent, const QString& text, const QString& caption) {
    return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

}  // namespace tarnelo
