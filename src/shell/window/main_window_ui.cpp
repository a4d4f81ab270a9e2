/*
 * Builds the main window's controls in code, each placed at a fixed rectangle from design_rects.h
 * under its design objectName. setupUi drives the build: it creates the frame, a tab widget with
 * its tab bar hidden and the three page buttons. The page builders then write the query, settings
 * and tutorial controls into MainWindowUi's fields. setKeyboardOrder and nameForScreenReaders read
 * those fields, so they must run after all three builders, or they would meet null pointers. Every
 * widget, timer and menu gets a Qt parent, which deletes it along with the window.
 */
#include "shell/window/main_window_ui.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <type_traits>
#include <vector>

#include "engine/auto_run_skip.h"
#include "engine/batch_run.h"
#include "engine/stale_rule.h"
#include "shell/list_file/waybill_input.h"
#include "shell/results_view/results_tree_view.h"
#include "shell/widgets/clickable_label.h"
#include "shell/window/design_rects.h"

namespace tarnelo {

namespace {

// Creates W under parent (parent ownership), names it and gives it an absolute geometry. The
// is_base_of test covers QLabel itself and any QLabel subclass placed through it.
template <typename W>
W* place(QWidget* parent, const char* name, QRect geometry) {
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromUtf8(name));
    widget->setGeometry(geometry);
    if constexpr (std::is_base_of_v<QLabel, W>) {
        // Labels show service texts too (version, address): never read as rich text.
        widget->setTextFormat(Qt::PlainText);
    }
    return widget;
}

// Picks the text setter at compile time: setTitle for QGroupBox, setPlainText for QPlainTextEdit
// and setText for everything else. Any other W must therefore have a setText(QString).
template <typename W>
W* place(QWidget* parent, const char* name, QRect geometry, const QString& text) {
    W* widget = place<W>(parent, name, geometry);
    if constexpr (std::is_same_v<W, QGroupBox>) {
        widget->setTitle(text);
    } else if constexpr (std::is_same_v<W, QPlainTextEdit>) {
        widget->setPlainText(text);
    } else {
        widget->setText(text);
    }
    return widget;
}

// Every timer starts stopped with a 1000 ms interval. Callers change the interval afterwards, as
// setupUi does for edgeHideTimer.
QTimer* component(QObject* owner, const char* name) {
    auto* timer = new QTimer(owner);
    timer->setObjectName(QString::fromUtf8(name));
    timer->setInterval(1000);
    return timer;
}

// Makes a ResultsTreeView behave as a flat, read-only table. Nothing is indented or expandable,
// whole rows are selected, Ctrl and Shift extend the selection, and no cell can be edited. Uniform
// row heights let the view skip measuring each row.
QTreeView* resultsList(QWidget* page, const char* name, QRect geometry) {
    auto* list = place<ResultsTreeView>(page, name, geometry);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setAlternatingRowColors(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setTextElideMode(Qt::ElideRight);
    // The last column is not stretched and columns cannot be dragged, so widths and order stay as
    // code sets them.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionsMovable(false);
    // Tab leaves the list instead of walking its cells.
    list->setTabKeyNavigation(false);
    return list;
}

// The literals in this file are UTF-8. Decoding them explicitly keeps the Chinese captions intact
// whatever the default codec is.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

void buildQueryPage(MainWindowUi& ui, QWidget* page) {
    ui.waybillLabel = place<QLabel>(page, "标签_单号", design::kWaybillLabel, text("快递单号："));
    ui.waybillBox =
        place<QPlainTextEdit>(page, "编辑框_单号", design::kWaybillBox, waybillDesignText());
    // Without wrapping, each waybill number keeps its own visual line however long it is.
    ui.waybillBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on to the next control, as in every other box; the window inserts a tab
    // character on Ctrl+Tab.
    ui.waybillBox->setTabChangesFocus(true);
    // The box starts with waybillDesignText() as real content. waybillLostFocusText() only shows,
    // greyed, once the box is empty.
    ui.waybillBox->setPlaceholderText(waybillLostFocusText());
    // The examples are placeholders, shown greyed while a box is empty, never its content.
    ui.searchBox = place<QLineEdit>(page, "编辑框_查找", design::kSearchBox);
    ui.searchBox->setPlaceholderText(text("比如：802859732778"));
    ui.searchFrame = place<QGroupBox>(page, "分组框_查找单号", design::kSearchFrame);
    ui.searchButton = place<QPushButton>(ui.searchFrame, "按钮_查找单号", design::kSearchButton,
                                         text("查找单号"));
    ui.queryFrame = place<QGroupBox>(page, "分组框7", design::kQueryFrame);
    ui.queryButton =
        place<QPushButton>(ui.queryFrame, "按钮_查一下", design::kQueryButton, text("查一下"));
    // BackdropLabel is placed through the QLabel branch of place, so it is plain text and centred
    // here.
    ui.progressPicture = place<BackdropLabel>(page, "图片框_查询进度条", design::kProgressPicture);
    ui.progressPicture->setAlignment(Qt::AlignCenter);

    ui.countdownPrefix =
        place<QLabel>(page, "标签_倒计时", design::kCountdownPrefix, text("还有："));
    ui.countdownPrefix->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui.countdownSeconds = place<QLabel>(page, "标签_倒计时秒", design::kCountdownSeconds);
    ui.countdownSeconds->setAlignment(Qt::AlignCenter);
    ui.countdownSuffix =
        place<QLabel>(page, "标签_自动查询", design::kCountdownSuffix, text("秒自动查询"));

    ui.quickFilterGroup = place<QGroupBox>(page, "分组框_快捷筛选设置", design::kQuickFilterGroup,
                                           text("快捷筛选设置"));
    // The radios sit on the title's line, so the title is drawn inside the frame at the left.
    ui.quickFilterGroup->setStyleSheet(QStringLiteral(
        "QGroupBox#分组框_快捷筛选设置 { border: 1px solid palette(mid); border-radius: 3px;"
        " margin-top: 0px; }"
        "QGroupBox#分组框_快捷筛选设置::title { subcontrol-origin: padding;"
        " subcontrol-position: left center; left: 10px; }"));
    struct Radio {
        const char* name;
        const char* caption;
    };
    // The order must match the QuickFilter enum, because the enum values index quickFilters below.
    // kShowAll is 0 and kShowStale is 6, giving seven entries, which equals kQuickFilterCount.
    constexpr std::array<Radio, kQuickFilterCount> radios = {{
        {"单选框_显示全部", "显示全部"},
        {"单选框_显示已签收", "只显示已签收"},
        {"单选框_显示签收", "只显示签收"},
        {"单选框_显示派件", "只显示派件中"},
        {"单选框_显示未签收", "只显示所有未签收（催单专用）"},
        {"单选框_显示新进展", "只显示有新进展"},
        {"单选框_显示疑似滞留", "只显示疑似滞留"},
    }};
    // Ties the number of design rectangles to the number of radios, so the loop never reads past
    // kQuickFilters.
    static_assert(design::kQuickFilters.size() == radios.size());
    for (size_t i = 0; i < radios.size(); ++i) {
        ui.quickFilters[i] = place<QRadioButton>(ui.quickFilterGroup, radios[i].name,
                                                 design::kQuickFilters[i], text(radios[i].caption));
    }
    // Radios sharing a parent are auto-exclusive, so checking 显示全部 leaves the other six unchecked
    // at start.
    ui.quickFilters[kShowAll]->setChecked(true);
    // What each filter looks at, since two of them sound alike.
    ui.quickFilters[kShowSignedRecord]->setToolTip(text("备注为“已签收”的单号（蓝色行）"));
    ui.quickFilters[kShowSignRecord]->setToolTip(
        text("最后记录里提到“签收”的单号，也包括签收失败、未签收等"));
    ui.quickFilters[kShowDelivering]->setToolTip(text("最后状态为派件中或派送中的单号（红色行）"));
    ui.quickFilters[kShowUnsigned]->setToolTip(text("备注为“未签收”的单号"));
    ui.quickFilters[kShowStale]->setToolTip(
        text("未签收、最后一条记录已超过设置的天数没有新进展的单号（琥珀色行）"));

    // Below the quick filters and the batch summary bar between them.
    ui.fullList = resultsList(page, "超级列表框1", design::kLists);
    ui.filteredList = resultsList(page, "超级列表框2", design::kFilteredList);
    ui.filteredList->hide();

    ui.statusLabel = place<BackdropLabel>(page, "标签_查询状态", design::kStatusLine);
    ui.exportProgress = place<QProgressBar>(page, "进度条_导出", design::kExportProgress);
    ui.exportProgress->setValue(0);
    // The value is reset to 0 before hiding, so the bar starts empty when first shown.
    ui.exportProgress->hide();  // shown only while an export writes rows

    // Beside the status line, where it never covers a result row.
    ui.downloadLabel = place<ClickableLabel>(page, "透明标签_下载新版本", design::kVersionNotice,
                                             text("点击这里下载最新版本"));
    ui.downloadLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui.downloadLabel->setCursor(Qt::PointingHandCursor);
    // Copies the label's current font and only turns on bold, keeping its family and size.
    QFont bold = ui.downloadLabel->font();
    bold.setBold(true);
    ui.downloadLabel->setFont(bold);
    ui.downloadLabel->setStyleSheet(QStringLiteral("color: #c01c28;"));
    ui.downloadLabel->hide();
}

// Paints the swatch through a style sheet with colour.name(). For example, QColor(0x51, 0xAE,
// 0x51) becomes background #51ae51.
QToolButton* colourPicker(QWidget* parent, const char* name, QRect geometry, QColor colour) {
    auto* picker = place<QToolButton>(parent, name, geometry);
    picker->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid #555; }")
                              .arg(colour.name()));
    return picker;
}

void buildSettingsPage(MainWindowUi& ui, QWidget* page) {
    ui.settingsGroup =
        place<QGroupBox>(page, "分组框_用户设置", design::kSettingsGroup, text("用户设置"));
    // Box i gets the title i+1, so these are titled "1" to "8". The skip, jobs and stale groups
    // continue the numbering with "9", "10" and "11".
    constexpr std::array<const char*, 8> names = {
        "分组框_用户设置1",  "分组框_用户设置2",  "分组框_用户设置3",  "分组框_用户设置4",
        "分组框_换皮肤颜色", "分组框_自定义背景", "分组框_恢复原背景", "分组框_快递单号字体颜色"};
    // Keeps the name list and the design rectangles the same length. Both must stay at 8 to fit
    // settingsBoxes.
    static_assert(design::kSettingsBoxes.size() == names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        ui.settingsBoxes[i] = place<QGroupBox>(ui.settingsGroup, names[i],
                                               design::kSettingsBoxes[i], QString::number(i + 1));
    }
    ui.intervalLabel = place<QLabel>(ui.settingsBoxes[0], "标签_自动查询时间",
                                     design::kSettingLabel, text("自动查询时间（分）"));
    ui.intervalBox =
        place<QLineEdit>(ui.settingsBoxes[0], "编辑框_自动查询", design::kSettingBox, text("5"));
    ui.autoQueryBox = place<QCheckBox>(ui.settingsBoxes[1], "选择框_自动查询",
                                       design::kSettingCheckBox, text("自动查询"));
    ui.autoQueryBox->setChecked(true);
    ui.reminderSwitch = place<QCheckBox>(ui.settingsBoxes[2], "选择框_派件提示开关",
                                         design::kSettingCheckBox, text("派件提示开关"));
    ui.reminderSwitch->setChecked(true);
    ui.edgeHideBox = place<QCheckBox>(ui.settingsBoxes[3], "选择框_靠边自动隐藏",
                                      design::kSettingCheckBox, text("靠边自动隐藏"));
    ui.edgeHideBox->setChecked(true);
    ui.skipGroup =
        place<QGroupBox>(ui.settingsGroup, "分组框_自动查询跳过", design::kSkipGroup, text("9"));
    ui.skipBox = place<QCheckBox>(ui.skipGroup, "选择框_自动查询跳过", design::kSkipBox,
                                  text("自动查询跳过已签收和"));
    ui.skipBox->setChecked(true);
    ui.skipMinutesBox = place<QSpinBox>(ui.skipGroup, "编辑框_跳过分钟", design::kSkipMinutesBox);
    // The spin box clamps input to 0..kMaxSkipMinutes and starts at kDefaultSkipMinutes.
    ui.skipMinutesBox->setRange(0, kMaxSkipMinutes);
    ui.skipMinutesBox->setValue(kDefaultSkipMinutes);
    ui.skipMinutesLabel = place<QLabel>(ui.skipGroup, "标签_跳过分钟", design::kSkipMinutesLabel,
                                        text("分钟内查过的单号"));
    ui.jobsGroup =
        place<QGroupBox>(ui.settingsGroup, "分组框_同时查询", design::kJobsGroup, text("10"));
    ui.jobsLabel =
        place<QLabel>(ui.jobsGroup, "标签_同时查询", design::kSettingLabel, text("同时查询"));
    ui.jobsBox = place<QSpinBox>(ui.jobsGroup, "编辑框_同时查询", design::kSettingBox);
    ui.jobsBox->setRange(kMinJobs, kMaxJobs);
    // The jobs count starts at its lowest allowed value, kMinJobs.
    ui.jobsBox->setValue(kMinJobs);
    ui.staleGroup =
        place<QGroupBox>(ui.settingsGroup, "分组框_疑似滞留", design::kStaleGroup, text("11"));
    ui.staleLabel = place<QLabel>(ui.staleGroup, "标签_疑似滞留天数", design::kSettingLabel,
                                  text("疑似滞留天数"));
    ui.staleDaysBox = place<QSpinBox>(ui.staleGroup, "编辑框_疑似滞留天数", design::kSettingBox);
    ui.staleDaysBox->setRange(0, kStaleDaysMax);
    ui.staleDaysBox->setValue(kStaleDaysDefault);
    // 0 is the minimum, so QSpinBox shows 关闭 in place of the number 0. Any other value shows as a
    // number.
    ui.staleDaysBox->setSpecialValueText(text("关闭"));
    ui.staleDaysBox->setToolTip(text("未签收的单号多少天没有新进展算疑似滞留；0 为关闭"));
    ui.backgroundColourPicker = colourPicker(ui.settingsBoxes[4], "颜色选择器_背景颜色",
                                             design::kColourPicker, QColor(0x51, 0xAE, 0x51));
    ui.backgroundColourLabel = place<QLabel>(ui.settingsBoxes[4], "透明标签_换背景颜色",
                                             design::kColourLabel, text("换背景颜色"));
    ui.customBackgroundButton = place<QPushButton>(ui.settingsBoxes[5], "按钮_自定义背景",
                                                   design::kSettingButton, text("自定义背景图片"));
    ui.restoreBackgroundButton = place<QPushButton>(
        ui.settingsBoxes[6], "按钮_恢复原背景", design::kSettingButton, text("点击这里恢复原背景"));
    // Both pickers use colourPicker. The waybill font swatch starts black, i.e. #000000.
    ui.waybillColourPicker =
        colourPicker(ui.settingsBoxes[7], "颜色选择器1", design::kColourPicker, QColor(Qt::black));
    ui.waybillColourLabel = place<QLabel>(ui.settingsBoxes[7], "透明标签1", design::kColourLabel,
                                          text("快递单号区字体颜色"));

    ui.currentVersionCaption =
        place<QLabel>(page, "透明标签2", design::kCurrentVersionCaption, text("当前版本："));
    // A fixed caption set at build time. The newest-version label below likewise starts with fixed
    // text.
    ui.currentVersion =
        place<QLabel>(page, "透明标签3", design::kCurrentVersion, text("正式版v1.3"));
    ui.newestVersionCaption =
        place<QLabel>(page, "透明标签4", design::kNewestVersionCaption, text("最新版本："));
    ui.newestVersion = place<QLabel>(page, "透明标签5", design::kNewestVersion, text("最新版"));
}

void buildTutorialPage(MainWindowUi& ui, QWidget* page) {
    ui.tutorialGroup = place<QGroupBox>(page, "分组框3", design::kTutorialGroup);
    ui.tutorialButtonFrame =
        place<QGroupBox>(ui.tutorialGroup, "分组框9", design::kTutorialButtonFrame);
    ui.tutorialButton = place<QPushButton>(ui.tutorialButtonFrame, "按钮_点击观看视频教程",
                                           design::kTutorialButton, text("点击观看视频教程"));
    // The address box starts with placeholder text as its real content, not as a placeholder hint.
    ui.tutorialAddress = place<QLineEdit>(ui.tutorialGroup, "编辑框_教程网址",
                                          design::kTutorialAddress, text("暂时无视频"));
}

// Each nullptr entry becomes a separator. For example, {"打开主面板", nullptr, "退出"} gives two actions
// with a separator between them. An & in an item text marks the following letter as the action's
// mnemonic.
QMenu* menu(QWidget* owner, const char* name, std::initializer_list<const char*> items) {
    auto* m = new QMenu(owner);
    m->setObjectName(QString::fromUtf8(name));
    for (const char* item : items) {
        if (item == nullptr) {
            m->addSeparator();
        } else {
            m->addAction(QString::fromUtf8(item));
        }
    }
    return m;
}

// The keyboard's way through the window: the input, the query button, the search, the quick
// filters, the lists, then the page buttons; the settings and tutorial pages follow.
void setKeyboardOrder(const MainWindowUi& ui) {
    // The order is the query page first, then the page buttons, then the settings page, then the
    // tutorial page.
    std::vector<QWidget*> order = {ui.waybillBox, ui.queryButton, ui.searchBox, ui.searchButton};
    // The seven radios join in enum order, from 显示全部 to 只显示疑似滞留.
    order.insert(order.end(), ui.quickFilters.begin(), ui.quickFilters.end());
    order.insert(order.end(),
                 {ui.fullList, ui.filteredList, ui.settingsPageButton, ui.tutorialPageButton,
                  ui.queryPageButton, ui.intervalBox, ui.autoQueryBox, ui.reminderSwitch,
                  ui.edgeHideBox, ui.backgroundColourPicker, ui.customBackgroundButton,
                  ui.restoreBackgroundButton, ui.waybillColourPicker, ui.skipBox, ui.skipMinutesBox,
                  ui.jobsBox, ui.staleDaysBox, ui.tutorialButton, ui.tutorialAddress});
    for (QWidget* widget : order) {
        // The skinned page buttons and colour pickers are reached by Tab as well as by a click.
        if (qobject_cast<QAbstractButton*>(widget) != nullptr &&
            qobject_cast<QRadioButton*>(widget) == nullptr) {
            widget->setFocusPolicy(Qt::StrongFocus);
        }
    }
    // Each call links one widget to the next, so n widgets give n-1 links. Starting at 1 keeps
    // order[i - 1] valid.
    for (size_t i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
}

// Names a screen reader says for controls whose caption is elsewhere, a number or none.
void nameForScreenReaders(const MainWindowUi& ui) {
    // Ctrl+Enter is named in the description because the box itself gives no hint of it.
    ui.waybillBox->setAccessibleName(text("快递单号"));
    ui.waybillBox->setAccessibleDescription(text("每行一个快递单号；Ctrl+回车开始查询"));
    ui.searchBox->setAccessibleName(text("查找单号"));
    ui.fullList->setAccessibleName(text("查询结果"));
    ui.filteredList->setAccessibleName(text("筛选后的查询结果"));
    ui.statusLabel->setAccessibleName(text("查询状态"));
    // Entry i names settingsBoxes[i] and begins with i+1, matching that box's numeric title.
    constexpr std::array<const char*, 8> groups = {
        "1 自动查询时间", "2 自动查询",       "3 派件提示",   "4 靠边自动隐藏",
        "5 换背景颜色",   "6 自定义背景图片", "7 恢复原背景", "8 快递单号字体颜色"};
    for (size_t i = 0; i < groups.size(); ++i) {
        ui.settingsBoxes[i]->setAccessibleName(text(groups[i]));
    }
    // The skip, jobs and stale groups are separate members, so they are named one by one after the
    // loop.
    ui.skipGroup->setAccessibleName(text("9 自动查询跳过"));
    ui.jobsGroup->setAccessibleName(text("10 同时查询"));
    ui.intervalBox->setAccessibleName(text("自动查询时间（分）"));
    ui.skipMinutesBox->setAccessibleName(text("跳过多少分钟内查过的单号"));
    ui.jobsBox->setAccessibleName(text("同时查询"));
    ui.staleGroup->setAccessibleName(text("11 疑似滞留天数"));
    ui.staleDaysBox->setAccessibleName(text("疑似滞留天数"));
    ui.backgroundColourPicker->setAccessibleName(text("换背景颜色"));
    ui.waybillColourPicker->setAccessibleName(text("快递单号区字体颜色"));
    ui.tutorialAddress->setAccessibleName(text("教程网址"));
}

}  // namespace

// The page buttons are children of frame, not of a page. They stay visible whichever page is
// current.
void MainWindowUi::setupUi(QWidget* window) {
    window->setObjectName(QStringLiteral("MainWindow"));
    window->setWindowTitle(text("Tarnelo快递跟踪助手"));
    window->setGeometry(design::kWindowFirstPlace);

    frame = place<QGroupBox>(window, "分组框1", design::kFrame);
    pages = place<QTabWidget>(frame, "选择夹", design::kPages);
    // With the tab bar hidden, the three page buttons are the only visible way to change the page.
    pages->tabBar()->hide();  // the three page buttons switch the pages
    // Created without a parent. addTab reparents each page to the tab widget, which then owns it.
    auto* queryPage = new QWidget;
    auto* settingsPage = new QWidget;
    auto* tutorialPage = new QWidget;
    pages->addTab(queryPage, text("查询窗口"));
    pages->addTab(settingsPage, text("其他设置"));
    pages->addTab(tutorialPage, text("使用教程"));

    settingsPageButton =
        place<QPushButton>(frame, "按钮_设置", design::kSettingsPageButton, text("设置"));
    tutorialPageButton =
        place<QPushButton>(frame, "按钮_使用教程", design::kTutorialPageButton, text("使用教程"));
    queryPageButton =
        place<QPushButton>(frame, "按钮_查询窗口", design::kQueryPageButton, text("查询窗口"));

    // Each builder fills the fields of its own page. Keyboard order and screen-reader names need
    // all three to be done.
    buildQueryPage(*this, queryPage);
    buildSettingsPage(*this, settingsPage);
    buildTutorialPage(*this, tutorialPage);
    setKeyboardOrder(*this);
    nameForScreenReaders(*this);

    // All four timers are owned by the window and start stopped at 1000 ms.
    countdownTimer = component(window, "时钟1");
    completionTimer = component(window, "时钟2");
    slideTimer = component(window, "时钟3");
    edgeHideTimer = component(window, "时钟4");
    // Overrides component's 1000 ms default. The edge-hide timer alone runs ten times a second.
    edgeHideTimer->setInterval(100);
    trayMenu = menu(window, "菜单", {"打开主面板", nullptr, "退出"});
    // Eight actions, each text starting with a mnemonic letter. The list has no separators.
    listMenu =
        menu(window, "超级列表框菜单",
             {"&C  复制运单号", "&Z  运单号定位", "&X  复制整行", "&B  自定义筛选", "&V  导出数据",
              "&H  导出全部走件流程", "&K  指定快递公司…", "&J  清除指定快递公司"});
}

}  // namespace tarnelo
