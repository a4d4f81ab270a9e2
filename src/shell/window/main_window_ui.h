#pragma once
// The controls of the main window at their design places (design_rects.h). Each control's
// objectName is its design name (按钮_查一下, 超级列表框1, ...), so tests and tools find it
// by name. Behaviour lives in MainWindow; this only builds.

#include <array>

#include "shell/widgets/backdrop_label.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QSpinBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeView;
class QWidget;

namespace tarnelo {

class ClickableLabel;
struct AppearanceControls;
struct AutomationControls;
struct ListControls;
struct TrayControls;

// The quick-filter radio buttons, left to right: the five rules of the core, then the
// window's own filters on the marks of the last run and on the 疑似滞留 flag.
enum QuickFilter : int {
    kShowAll = 0,
    kShowSignedRecord,  // 只显示已签收
    kShowSignRecord,    // 只显示签收
    kShowDelivering,    // 只显示派件中
    kShowUnsigned,      // 只显示所有未签收（催单专用）
    kShowChanged,       // 只显示有新进展
    kShowStale,         // 只显示疑似滞留
    kQuickFilterCount
};

struct MainWindowUi {
    void setupUi(QWidget* window);

    // The controls each part of the window works with, taken from these.
    TrayControls trayControls() const;
    AppearanceControls appearanceControls() const;
    ListControls listControls(QWidget* window) const;
    AutomationControls automationControls() const;

    QGroupBox* frame = nullptr;  // 分组框1
    QPushButton* queryPageButton = nullptr;
    QPushButton* settingsPageButton = nullptr;
    QPushButton* tutorialPageButton = nullptr;
    QTabWidget* pages = nullptr;  // 选择夹

    // Page "查询窗口"
    QLabel* waybillLabel = nullptr;
    QPlainTextEdit* waybillBox = nullptr;
    QLineEdit* searchBox = nullptr;
    QGroupBox* searchFrame = nullptr;
    QPushButton* searchButton = nullptr;
    QGroupBox* queryFrame = nullptr;
    QPushButton* queryButton = nullptr;
    BackdropLabel* progressPicture = nullptr;
    QLabel* countdownPrefix = nullptr;
    QLabel* countdownSeconds = nullptr;
    QLabel* countdownSuffix = nullptr;
    QGroupBox* quickFilterGroup = nullptr;
    std::array<QRadioButton*, kQuickFilterCount> quickFilters{};
    QTreeView* fullList = nullptr;      // 超级列表框1
    QTreeView* filteredList = nullptr;  // 超级列表框2
    BackdropLabel* statusLabel = nullptr;
    // What changes with every frame of a run: the progress picture and the status line.
    std::array<BackdropLabel*, 2> runLabels() const { return {progressPicture, statusLabel}; }
    QProgressBar* exportProgress = nullptr;
    ClickableLabel* downloadLabel = nullptr;

    // Page "其他设置"
    QGroupBox* settingsGroup = nullptr;
    std::array<QGroupBox*, 8> settingsBoxes{};  // the numbered groups "1" to "8"
    QLabel* intervalLabel = nullptr;
    QLineEdit* intervalBox = nullptr;
    // Whether automatic runs leave out signed parcels and those asked about a few minutes
    // ago, and how many minutes count as a few.
    QGroupBox* skipGroup = nullptr;
    QCheckBox* skipBox = nullptr;
    QSpinBox* skipMinutesBox = nullptr;
    QLabel* skipMinutesLabel = nullptr;
    // How many numbers a run asks about at once.
    QGroupBox* jobsGroup = nullptr;
    QLabel* jobsLabel = nullptr;
    QSpinBox* jobsBox = nullptr;
    // After how many days without news a parcel on its way counts as 疑似滞留 (0: never).
    QGroupBox* staleGroup = nullptr;
    QLabel* staleLabel = nullptr;
    QSpinBox* staleDaysBox = nullptr;
    QCheckBox* autoQueryBox = nullptr;
    QCheckBox* reminderSwitch = nullptr;
    QCheckBox* edgeHideBox = nullptr;
    QToolButton* backgroundColourPicker = nullptr;
    QLabel* backgroundColourLabel = nullptr;
    QPushButton* customBackgroundButton = nullptr;
    QPushButton* restoreBackgroundButton = nullptr;
    QToolButton* waybillColourPicker = nullptr;
    QLabel* waybillColourLabel = nullptr;
    QLabel* currentVersionCaption = nullptr;  // 透明标签2
    QLabel* currentVersion = nullptr;         // 透明标签3
    QLabel* newestVersionCaption = nullptr;   // 透明标签4
    QLabel* newestVersion = nullptr;          // 透明标签5

    // Page "使用教程"
    QGroupBox* tutorialGroup = nullptr;        // 分组框3
    QGroupBox* tutorialButtonFrame = nullptr;  // 分组框9
    QPushButton* tutorialButton = nullptr;
    QLineEdit* tutorialAddress = nullptr;

    // Components without a place of their own.
    QTimer* countdownTimer = nullptr;   // 时钟1
    QTimer* completionTimer = nullptr;  // 时钟2
    QTimer* slideTimer = nullptr;       // 时钟3
    QTimer* edgeHideTimer = nullptr;    // 时钟4
    QMenu* trayMenu = nullptr;          // 菜单
    QMenu* listMenu = nullptr;          // 超级列表框菜单
};

}  // namespace tarnelo
