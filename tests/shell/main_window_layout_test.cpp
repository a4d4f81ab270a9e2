// Every control of the main window is where the window's design puts it, under its own
// name, with its caption: one table of controls, checked row by row.

#include <QAbstractButton>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "shell/reminder/reminder_window.h"
#include "shell/window/main_window.h"
#include "shell_test_support.h"

using namespace tarnelo;

namespace {

QString captionOf(const QWidget* widget) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text();
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
        return group->title();
    }
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
        return line->text();
    }
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget)) {
        return edit->toPlainText();
    }
    return {};
}

}  // namespace

class MainWindowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        window_ = std::make_unique<MainWindow>(MainWindowServices{
            {}, &messages_, dir_.filePath(QStringLiteral("快递单号.txt")), [] { return true; }});
        window_->startUp();
    }
    void cleanupTestCase() { window_.reset(); }

    void controlIsPlacedAndNamed_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("parent");  // a control's name, or the page "page0".."page2"
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("shown");

        struct Row {
            const char* name;
            const char* kind;
            const char* parent;
            QRect geometry;
            const char* caption;
            bool shown;
        };
        const Row rows[] = {
            {"分组框1", "QGroupBox", "MainWindow", {5, 24, 1227, 800}, "", true},
            {"按钮_设置", "QPushButton", "分组框1", {440, 7, 72, 72}, "设置", true},
            {"按钮_使用教程", "QPushButton", "分组框1", {568, 7, 72, 72}, "使用教程", true},
            {"按钮_查询窗口", "QPushButton", "分组框1", {802, 9, 72, 72}, "查询窗口", true},
            {"选择夹", "QTabWidget", "分组框1", {3, 53, 1215, 676}, "", true},
            // Page "查询窗口"
            {"标签_单号", "QLabel", "page0", {11, 20, 72, 26}, "快递单号：", true},
            {"编辑框_单号", "QPlainTextEdit", "page0", {16, 50, 200, 481}, "", true},
            {"编辑框_查找", "QLineEdit", "page0", {16, 539, 136, 32}, "", true},
            {"分组框_查找单号", "QGroupBox", "page0", {153, 531, 64, 45}, "", true},
            {"按钮_查找单号", "QPushButton", "分组框_查找单号", {2, 7, 60, 35}, "查找单号", true},
            {"分组框7", "QGroupBox", "page0", {14, 569, 203, 40}, "", true},
            {"按钮_查一下", "QPushButton", "分组框7", {1, 7, 200, 30}, "查一下", true},
            {"图片框_查询进度条", "tarnelo::BackdropLabel", "page0", {15, 609, 200, 21}, "", true},
            {"标签_倒计时", "QLabel", "page0", {-8, 630, 96, 24}, "还有：", true},
            {"标签_倒计时秒", "QLabel", "page0", {88, 630, 56, 24}, "300", true},
            {"标签_自动查询", "QLabel", "page0", {142, 629, 72, 24}, "秒自动查询", true},
            {"分组框_快捷筛选设置", "QGroupBox", "page0", {230, 26, 976, 32}, "快捷筛选设置", true},
            {"单选框_显示全部",
             "QRadioButton",
             "分组框_快捷筛选设置",
             {136, 11, 84, 18},
             "显示全部",
             true},
            {"单选框_显示已签收",
             "QRadioButton",
             "分组框_快捷筛选设置",
             {226, 11, 104, 18},
             "只显示已签收",
             true},
            {"单选框_显示签收",
             "QRadioButton",
             "分组框_快捷筛选设置",
             {336, 11, 92, 18},
             "只显示签收",
             true},
            {"单选框_显示派件",
             "QRadioButton",
             "分组框_快捷筛选设置",
             {434, 11, 104, 18},
             "只显示派件中",
             true},
            {"单选框_显示未签收",
             "QRadioButton",
             "分组框_快捷筛选设置",
             {544, 11, 196, 18},
             "只显示所有未签收（催单专用）",
             true},
            {"单选框_显示新进展",
             "QRadioButton",
             "分组框_快捷筛选设置",
             {746, 11, 112, 18},
             "只显示有新进展",
             true},
            {"单选框_显示疑似滞留",
             "QRadioButton",
             "分组框_快捷筛选设置",
             {864, 11, 110, 18},
             "只显示疑似滞留",
             true},
            {"状态条_本批概览", "tarnelo::BatchSummaryBar", "page0", {231, 60, 974, 12}, "", true},
            {"超级列表框1", "tarnelo::ResultsTreeView", "page0", {230, 74, 983, 535}, "", true},
            {"超级列表框2", "tarnelo::ResultsTreeView", "page0", {1168, 80, 983, 551}, "", false},
            {"标签_查询状态", "tarnelo::BackdropLabel", "page0", {236, 616, 698, 27}, "", true},
            {"进度条_导出", "QProgressBar", "page0", {231, 614, 976, 31}, "", false},
            {"透明标签_下载新版本",
             "tarnelo::ClickableLabel",
             "page0",
             {944, 616, 260, 27},
             "点击这里下载最新版本",
             false},
            // Page "其他设置"
            {"分组框_用户设置", "QGroupBox", "page1", {13, 29, 856, 600}, "用户设置", true},
            {"分组框_用户设置1", "QGroupBox", "分组框_用户设置", {11, 38, 240, 55}, "1", true},
            {"分组框_用户设置2", "QGroupBox", "分组框_用户设置", {11, 94, 240, 55}, "2", true},
            {"分组框_用户设置3", "QGroupBox", "分组框_用户设置", {11, 150, 240, 55}, "3", true},
            {"分组框_用户设置4", "QGroupBox", "分组框_用户设置", {11, 207, 240, 55}, "4", true},
            {"分组框_换皮肤颜色", "QGroupBox", "分组框_用户设置", {11, 264, 240, 55}, "5", true},
            {"分组框_自定义背景", "QGroupBox", "分组框_用户设置", {11, 322, 240, 55}, "6", true},
            {"分组框_恢复原背景", "QGroupBox", "分组框_用户设置", {11, 380, 240, 55}, "7", true},
            {"分组框_快递单号字体颜色",
             "QGroupBox",
             "分组框_用户设置",
             {11, 437, 240, 55},
             "8",
             true},
            {"分组框_同时查询", "QGroupBox", "分组框_用户设置", {260, 38, 240, 55}, "10", true},
            {"标签_同时查询", "QLabel", "分组框_同时查询", {10, 20, 124, 26}, "同时查询", true},
            {"编辑框_同时查询", "QSpinBox", "分组框_同时查询", {138, 19, 90, 28}, "", true},
            {"分组框_疑似滞留", "QGroupBox", "分组框_用户设置", {260, 94, 240, 55}, "11", true},
            {"标签_疑似滞留天数",
             "QLabel",
             "分组框_疑似滞留",
             {10, 20, 124, 26},
             "疑似滞留天数",
             true},
            {"编辑框_疑似滞留天数", "QSpinBox", "分组框_疑似滞留", {138, 19, 90, 28}, "", true},
            // Page "使用教程"
            {"分组框3", "QGroupBox", "page2", {16, 35, 1184, 592}, "", true},
            {"分组框9", "QGroupBox", "分组框3", {15, 17, 130, 70}, "", true},
            {"按钮_点击观看视频教程",
             "QPushButton",
             "分组框9",
             {1, 7, 128, 60},
             "点击观看视频教程",
             true},
            {"编辑框_教程网址", "QLineEdit", "分组框3", {152, 23, 992, 64}, "暂时无视频", true},
        };
        for (const Row& row : rows) {
            QTest::newRow(row.name) << QString::fromUtf8(row.name) << QString::fromUtf8(row.kind)
                                    << QString::fromUtf8(row.parent) << row.geometry
                                    << QString::fromUtf8(row.caption) << row.shown;
        }
    }

    void controlIsPlacedAndNamed() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        QFETCH(bool, shown);

        const auto matches = window_->findChildren<QWidget*>(name);
        QCOMPARE(matches.size(), 1);
        QWidget* widget = matches.first();
        QCOMPARE(QString::fromUtf8(widget->metaObject()->className()), kind);
        QCOMPARE(widget->geometry(), geometry);
        QCOMPARE(captionOf(widget), caption);
        QCOMPARE(widget->isVisibleTo(widget->parentWidget()), shown);

        auto* pages = window_->findChild<QTabWidget*>(QStringLiteral("选择夹"));
        QVERIFY(pages != nullptr);
        if (parent.startsWith(QStringLiteral("page"))) {
            QCOMPARE(widget->parentWidget(), pages->widget(parent.mid(4).toInt()));
        } else {
            QCOMPARE(widget->parentWidget()->objectName(), parent);
        }
    }

    // The settings and the version labels carry their design texts and states.
    void settingsStartWithTheirDesignValues_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("group");
        QTest::newRow("interval label") << "标签_自动查询时间"
                                        << "自动查询时间（分）"
                                        << "分组框_用户设置1";
        QTest::newRow("interval") << "编辑框_自动查询"
                                  << "5"
                                  << "分组框_用户设置1";
        QTest::newRow("auto query") << "选择框_自动查询"
                                    << "自动查询"
                                    << "分组框_用户设置2";
        QTest::newRow("reminder switch") << "选择框_派件提示开关"
                                         << "派件提示开关"
                                         << "分组框_用户设置3";
        QTest::newRow("edge hide") << "选择框_靠边自动隐藏"
                                   << "靠边自动隐藏"
                                   << "分组框_用户设置4";
        QTest::newRow("background colour") << "颜色选择器_背景颜色"
                                           << ""
                                           << "分组框_换皮肤颜色";
        QTest::newRow("background colour label") << "透明标签_换背景颜色"
                                                 << "换背景颜色"
                                                 << "分组框_换皮肤颜色";
        QTest::newRow("custom background") << "按钮_自定义背景"
                                           << "自定义背景图片"
                                           << "分组框_自定义背景";
        QTest::newRow("restore background") << "按钮_恢复原背景"
                                            << "点击这里恢复原背景"
                                            << "分组框_恢复原背景";
        QTest::newRow("text colour") << "颜色选择器1"
                                     << ""
                                     << "分组框_快递单号字体颜色";
        QTest::newRow("text colour label") << "透明标签1"
                                           << "快递单号区字体颜色"
                                           << "分组框_快递单号字体颜色";
        QTest::newRow("current version caption") << "透明标签2"
                                                 << "当前版本："
                                                 << "";
        QTest::newRow("current version") << "透明标签3"
                                         << "正式版v1.3"
                                         << "";
        QTest::newRow("newest version caption") << "透明标签4"
                                                << "最新版本："
                                                << "";
        QTest::newRow("newest version") << "透明标签5"
                                        << "最新版"
                                        << "";
    }

    void settingsStartWithTheirDesignValues() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, group);
        const auto matches = window_->findChildren<QWidget*>(name);
        QCOMPARE(matches.size(), 1);
        QCOMPARE(captionOf(matches.first()), caption);
        if (!group.isEmpty()) {
            QCOMPARE(matches.first()->parentWidget()->objectName(), group);
        }
        if (auto* box = qobject_cast<QAbstractButton*>(matches.first());
            box && box->isCheckable()) {
            QVERIFY2(box->isChecked(), "every switch starts ticked");
        }
    }

    // The version labels keep their design sizes wherever they stand.
    // The seven quick filters share one line: each caption ends before the next radio starts
    // and the last one inside the frame.
    void quickFiltersFitTheirLine() {
        auto* group = window_->findChild<QGroupBox*>(QStringLiteral("分组框_快捷筛选设置"));
        QList<QRadioButton*> radios = group->findChildren<QRadioButton*>();
        QCOMPARE(radios.size(), 7);
        std::sort(radios.begin(), radios.end(),
                  [](const QRadioButton* a, const QRadioButton* b) { return a->x() < b->x(); });
        for (qsizetype i = 0; i < radios.size(); ++i) {
            const QRadioButton* radio = radios[i];
            const int end = radio->x() + radio->sizeHint().width();
            const int limit = i + 1 < radios.size() ? radios[i + 1]->x() : group->width();
            QVERIFY2(end <= limit, qPrintable(QStringLiteral("%1 ends at %2, next at %3")
                                                  .arg(radio->text())
                                                  .arg(end)
                                                  .arg(limit)));
        }
    }

    void versionLabelsHaveTheirSizes() {
        const std::pair<const char*, QSize> sizes[] = {{"透明标签2", {80, 24}},
                                                       {"透明标签3", {99, 29}},
                                                       {"透明标签4", {64, 24}},
                                                       {"透明标签5", {96, 24}}};
        for (const auto& [name, size] : sizes) {
            auto* label = window_->findChild<QLabel*>(QString::fromUtf8(name));
            QVERIFY2(label != nullptr, name);
            QCOMPARE(label->size(), size);
        }
    }

    void windowHasItsTitleSizeAndPages() {
        QCOMPARE(window_->windowTitle(), QStringLiteral("Tarnelo快递跟踪助手"));
        // Edge auto-hide starts ticked, which puts the window at the top edge.
        QCOMPARE(window_->geometry(), QRect(50, 0, 1233, 750));
        auto* pages = window_->findChild<QTabWidget*>(QStringLiteral("选择夹"));
        QCOMPARE(pages->count(), 3);
        QCOMPARE(pages->tabText(0), QStringLiteral("查询窗口"));
        QCOMPARE(pages->tabText(1), QStringLiteral("其他设置"));
        QCOMPARE(pages->tabText(2), QStringLiteral("使用教程"));
    }

    void pageButtonSelectsItsPage_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("page");
        QTest::newRow("settings") << "按钮_设置" << 1;
        QTest::newRow("tutorial") << "按钮_使用教程" << 2;
        QTest::newRow("query") << "按钮_查询窗口" << 0;
    }

    void pageButtonSelectsItsPage() {
        QFETCH(QString, button);
        QFETCH(int, page);
        auto* pages = window_->findChild<QTabWidget*>(QStringLiteral("选择夹"));
        window_->findChild<QAbstractButton*>(button)->click();
        QCOMPARE(pages->currentIndex(), page);
    }

    // The seven columns of the description in their order and widths, and the label column
    // (the model's eighth) shown right after 运单号, hidden while no row has a label.
    void resultListsHaveTheSevenColumnsAndTheLabel() {
        const QStringList titles = {
            "序号",     "运单号", "最后扫描时间", "快递公司", "最后记录（双击查看详细走件流程）",
            "最后状态", "备注"};
        const int widths[] = {47, 150, 150, 100, 350, 90, 70};
        for (const char* name : {"超级列表框1", "超级列表框2"}) {
            auto* list = window_->findChild<QTreeView*>(QString::fromUtf8(name));
            QCOMPARE(list->model()->columnCount(), 8);
            for (int column = 0; column < 7; ++column) {
                QCOMPARE(list->model()->headerData(column, Qt::Horizontal).toString(),
                         titles[column]);
                QCOMPARE(list->columnWidth(column), widths[column]);
            }
            QCOMPARE(list->model()->headerData(7, Qt::Horizontal).toString(),
                     QStringLiteral("标签"));
            QCOMPARE(list->header()->visualIndex(7), 2);
            QCOMPARE(list->header()->logicalIndex(3), 2);  // 最后扫描时间 follows it
            QVERIFY(list->header()->isSectionHidden(7));
        }
    }

    // Components without a place: the four timers and the two pop-up menus.
    void componentsExist() {
        for (const char* name : {"时钟1", "时钟2", "时钟3", "时钟4"}) {
            QVERIFY2(window_->findChild<QTimer*>(QString::fromUtf8(name)) != nullptr, name);
        }
        auto* tray = window_->findChild<QMenu*>(QStringLiteral("菜单"));
        QVERIFY(tray != nullptr);
        QStringList trayItems;
        for (QAction* action : tray->actions()) {
            trayItems << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        QCOMPARE(trayItems, QStringList({"打开主面板", "-", "退出"}));
        auto* list = window_->findChild<QMenu*>(QStringLiteral("超级列表框菜单"));
        QVERIFY(list != nullptr);
        QStringList listItems;
        for (QAction* action : list->actions()) {
            listItems << action->text();
        }
        QCOMPARE(listItems, QStringList({"&C  复制运单号", "&Z  运单号定位", "&X  复制整行",
                                         "&B  自定义筛选", "&V  导出数据", "&H  导出全部走件流程",
                                         "&K  指定快递公司…", "&J  清除指定快递公司"}));
    }

    // The reminder window's own controls.
    void reminderWindowLayout() {
        QWidget* reminder = window_->reminderWindow();
        QCOMPARE(reminder->size(), QSize(302, 271));
        QVERIFY(reminder->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(reminder->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(reminder->windowFlags().testFlag(Qt::Tool));  // not in the taskbar
        const std::tuple<const char*, QRect, const char*> controls[] = {
            {"标签1", {0, 0, 304, 40}, "Tarnelo快递跟踪助手提醒您"},
            {"编辑框1", {1, 41, 303, 239}, ""},
            {"透明标签1", {256, 232, 40, 32}, "关闭"},
        };
        for (const auto& [name, geometry, caption] : controls) {
            auto* widget = reminder->findChild<QWidget*>(QString::fromUtf8(name));
            QVERIFY2(widget != nullptr, name);
            QCOMPARE(QRect(widget->mapTo(reminder, QPoint(0, 0)), widget->size()), geometry);
            QCOMPARE(captionOf(widget), QString::fromUtf8(caption));
        }
    }

private:
    QTemporaryDir dir_;
    testing::RecordingMessageSink messages_;
    std::unique_ptr<MainWindow> window_;
};

QTEST_MAIN(MainWindowLayoutTest)
#include "main_window_layout_test.moc"
