#include "shell/widgets/message_sink.h"

#include <QMessageBox>

#include "shell/widgets/modal_dialogs.h"

namespace tarnelo {

namespace {

// Shows a box and returns the button pressed; NoButton when the program is ending.
// Message texts may carry service texts (addresses, notices): always plain text.
QMessageBox::StandardButton showBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) {
    if (!ModalScope::dialogAllowed()) {
        return QMessageBox::NoButton;
    }
    ModalScope scope;
    QMessageBox box(icon, caption, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

void QtMessageSink::information(QWidget* parent, const QString& text, const QString& caption) {
    showBox(parent, QMessageBox::Information, caption, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtMessageSink::error(QWidget* parent, const QString& text, const QString& caption) {
    showBox(parent, QMessageBox::Critical, caption, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtMessageSink::askYesNo(QWidget* parent, const QString& text, const QString& caption) {
    return showBox(parent, QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::Yes) == QMessageBox::Yes;
}

}  // namespace tarnelo
