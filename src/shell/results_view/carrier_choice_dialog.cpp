/*
 * Builds a modal picker that fills a list with the carriers whose name or code contains the typed
 * text, and returns the picked carrier's code. The constructor fills the list through showMatching
 * with empty text, so every carrier shows at first; each edit of the search line refills it. The
 * event filter passes arrow and page keys from the search line to the list, so focus can stay in
 * the search line. OK is enabled only while the list has a current row. choose wraps the whole run
 * in a ModalScope.
 */
#include "shell/results_view/carrier_choice_dialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/widgets/modal_dialogs.h"

namespace tarnelo {

CarrierChoiceDialog::CarrierChoiceDialog(const QString& number,
                                         const QList<CarrierChoice>& carriers, QWidget* parent)
    : QDialog(parent), carriers_(carriers) {
    setObjectName(QStringLiteral("窗口_指定快递公司"));
    setWindowTitle(QStringLiteral("指定快递公司"));
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(QStringLiteral("快递单号：%1").arg(number), this);
    layout->addWidget(caption);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("编辑框_搜索快递公司"));
    search_->setPlaceholderText(QStringLiteral("输入快递公司名称或代码"));
    layout->addWidget(search_);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("列表框_快递公司"));
    layout->addWidget(list_);
    // With no carriers the list stays empty and the search line is off, so no row can become
    // current and OK is never enabled; only Cancel leaves.
    if (carriers_.isEmpty()) {
        auto* note = new QLabel(QStringLiteral("快递公司列表还没有载入，请先查询一次。"), this);
        note->setObjectName(QStringLiteral("标签_列表未载入"));
        layout->addWidget(note);
        search_->setEnabled(false);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // OK follows the current row: any row at or above zero enables it, -1 (no row) disables it.
    connect(list_, &QListWidget::currentRowChanged, this,
            [ok](int row) { ok->setEnabled(row >= 0); });
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(search_, &QLineEdit::textChanged, this, &CarrierChoiceDialog::showMatching);
    search_->installEventFilter(this);
    // Empty text lists every carrier and, by showMatching's rule, leaves no row current, so OK
    // starts disabled.
    showMatching({});
}

bool CarrierChoiceDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        // The arrows walk the list while typing goes on in the search line; Enter then
        // takes the entry they rest on (the dialog's default button).
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                // The first arrow press with no current row only selects the top entry rather than
                // moving past it; any later press is resent to the list, which moves as if it had
                // focus. Returning true keeps the search line from acting on these keys.
                if (list_->currentRow() < 0 && list_->count() > 0) {
                    list_->setCurrentRow(0);
                } else {
                    QCoreApplication::sendEvent(list_, event);
                }
                return true;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString CarrierChoiceDialog::chosenCode() const {
    const QListWidgetItem* item = list_->currentItem();
    // The code comes from Qt::UserRole, not from the shown text "name（code）".
    return item == nullptr ? QString() : item->data(Qt::UserRole).toString();
}

void CarrierChoiceDialog::showMatching(const QString& text) {
    // Trimmed, so a search of only spaces counts as empty and lists everything; matching is
    // case-insensitive on either the name or the code.
    const QString wanted = text.trimmed();
    list_->clear();
    for (const CarrierChoice& carrier : carriers_) {
        if (wanted.isEmpty() || carrier.name.contains(wanted, Qt::CaseInsensitive) ||
            carrier.code.contains(wanted, Qt::CaseInsensitive)) {
            auto* item = new QListWidgetItem(
                QStringLiteral("%1（%2）").arg(carrier.name, carrier.code), list_);
            item->setData(Qt::UserRole, carrier.code);
        }
    }
    // What was typed picks the first entry that fits, so Enter takes it at once.
    if (!wanted.isEmpty() && list_->count() > 0) {
        list_->setCurrentRow(0);
    }
}

QString CarrierChoiceDialog::choose(const QString& number, const QList<CarrierChoice>& carriers,
                                    QWidget* parent) {
    // When no dialog may open, the result is empty without showing anything, the same as a cancel.
    if (!ModalScope::dialogAllowed()) {
        return {};
    }
    ModalScope scope;
    CarrierChoiceDialog dialog(number, carriers, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return dialog.chosenCode();
}

}  // namespace tarnelo
