/*
 * Builds a small fixed-size window with absolutely placed children: an editable combo box of
 * filter words, a one-line hint and a default 确定 button. A click on 确定, or Enter or Return through
 * keyPressEvent, emits filterRequested with the combo box's current text. The window does not
 * close itself after that. showCentredOver places it over its owner's frame, kept on that owner's
 * screen.
 */
#include "shell/results_view/filter_window.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "results/filter_rule.h"
#include "shell/widgets/window_placement.h"

namespace tarnelo {

FilterWindow::FilterWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("FilterWindow"));
    setWindowTitle(QStringLiteral("Tarnelo-筛选窗口"));
    setFixedSize(298, 83);

    wordBox_ = new QComboBox(this);
    wordBox_->setObjectName(QStringLiteral("组合框_筛选内容"));
    wordBox_->setGeometry(6, 3, 200, 20);
    // The user may type any word besides the listed ones.
    wordBox_->setEditable(true);
    // Typed words are not added to the list, so the drop-down keeps only kCustomFilterWords.
    wordBox_->setInsertPolicy(QComboBox::NoInsert);
    for (std::string_view word : kCustomFilterWords) {
        wordBox_->addItem(QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size())));
    }
    wordBox_->setCurrentText(QString::fromUtf8(
        kCustomFilterStartWord.data(), static_cast<qsizetype>(kCustomFilterStartWord.size())));

    // The word is looked for in one column only; say which.
    auto* hint = new QLabel(QStringLiteral("只在“最后记录”一列中查找"), this);
    hint->setObjectName(QStringLiteral("标签_筛选说明"));
    hint->setGeometry(6, 28, 200, 20);
    QFont small = hint->font();
    // The hint is drawn at 90% of the widget's default point size, in the placeholder colour.
    small.setPointSizeF(small.pointSizeF() * 0.9);
    hint->setFont(small);
    hint->setForegroundRole(QPalette::PlaceholderText);

    okButton_ = new QPushButton(QStringLiteral("确定"), this);
    okButton_->setObjectName(QStringLiteral("按钮_筛选确定"));
    okButton_->setGeometry(209, 5, 77, 40);
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this,
            [this] { emit filterRequested(wordBox_->currentText()); });
}

void FilterWindow::showCentredOver(const QWidget& owner) {
    const QRect over = owner.frameGeometry();
    // A rect of the window's frame size is centred on the owner's frame and then clamped into the
    // owner's screen's available area; without a screen the centred position is used unclamped.
    QRect place(QPoint(), frameGeometry().size());
    place.moveCenter(over.center());
    const QScreen* screen = owner.screen();
    move(screen != nullptr
             ? clampedFramePosition(place.topLeft(), place.size(), screen->availableGeometry())
             : place.topLeft());
    // raise and activateWindow also bring an already open window to the front.
    show();
    raise();
    activateWindow();
}

void FilterWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // click() goes through the same clicked signal as a mouse click, so Enter and 确定 do
            // the same.
            okButton_->click();
            return;
        case Qt::Key_Escape:
            close();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

}  // namespace tarnelo
