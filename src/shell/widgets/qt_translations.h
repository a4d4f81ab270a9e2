#pragma once
// Qt's own dialogs and buttons in Chinese: 另存为, 打开, 选择颜色, 确定, 是, 否.

class QCoreApplication;

namespace tarnelo {

// Loads Qt's zh_CN translation (qtbase_zh_CN.qm from Qt's translations folder) into the
// application, and the file dialog's few words that file leaves in English (文件夹, 驱动器).
// False when the file is missing or does not load; Qt's English stays then.
bool installQtChineseTranslation(QCoreApplication& app);

}  // namespace tarnelo
