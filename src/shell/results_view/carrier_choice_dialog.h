#pragma once
// The dialog of 指定快递公司…: a search line over the loaded carrier list, to pick the
// carrier of one waybill number. Without a loaded list it says so and offers nothing.

#include <QDialog>
#include <QList>
#include <QString>

#include "shell/run/carrier_choice.h"

class QLabel;
class QLineEdit;
class QListWidget;

namespace tarnelo {

class CarrierChoiceDialog : public QDialog {
    Q_OBJECT

public:
    CarrierChoiceDialog(const QString& number, const QList<CarrierChoice>& carriers,
                        QWidget* parent = nullptr);

    // The code of the picked carrier; empty when none is picked.
    QString chosenCode() const;

    // Runs the dialog inside a ModalScope; empty when cancelled or no dialog may open.
    static QString choose(const QString& number, const QList<CarrierChoice>& carriers,
                          QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showMatching(const QString& text);

    QList<CarrierChoice> carriers_;
    QLineEdit* search_ = nullptr;
    QListWidget* list_ = nullptr;
};

}  // namespace tarnelo
