#pragma once
// Tarnelo-筛选窗口: a small window of its own that asks for a free word; 确定 hands the word
// to whoever opened it, which filters the last-record column by it and closes the window.
// Enter means 确定, Esc closes the window.

#include <QWidget>

class QComboBox;
class QPushButton;

namespace tarnelo {

class FilterWindow : public QWidget {
    Q_OBJECT

public:
    explicit FilterWindow(QWidget* parent = nullptr);

    QComboBox* wordBox() const { return wordBox_; }      // 组合框_筛选内容
    QPushButton* okButton() const { return okButton_; }  // 按钮_筛选确定

    // Shows the window centred over `owner`'s frame (kept on its screen) and in front.
    void showCentredOver(const QWidget& owner);

protected:
    void keyPressEvent(QKeyEvent* event) override;

signals:
    // 确定 was clicked with the combo box's current text.
    void filterRequested(const QString& word);

private:
    QComboBox* wordBox_ = nullptr;
    QPushButton* okButton_ = nullptr;
};

}  // namespace tarnelo
