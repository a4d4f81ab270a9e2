// Every control of the main window is where the window's design (design_rects.h) puts it,
// under its own name, with its caption: one table of controls, checked row by row. Then, at
// the design size and at the sizes the window takes on the screens it is made for, what
// must hold at any size: the controls stay inside the window and their parents, do not
// cover one another, their captions fit, and the lists take the window's extra room.

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <optional>

#include "main_window_probe.h"
#include "shell/reminder/reminder_window.h"
#include "shell/widgets/window_placement.h"
#include "shell/window/design_rects.h"
#include "shell/window/main_window.h"
#include "shell/window/main_window_ui.h"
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

// The window's own controls: every widget with a design name (the parts Qt builds inside a
// control are named qt_... or not at all), shown on the window as it is now.
QList<QWidget*> shownControls(QWidget* window) {
    QList<QWidget*> controls;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        const QString name = widget->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")) && widget->isVisible()) {
            controls << widget;
        }
    }
    return controls;
}

QString toText(QRect rect) {
    return QStringLiteral("(%1, %2, %3 × %4)")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// What a control draws, in its parent: a label with a caption draws only the caption
// (the rest of it lets the background through); any other control, all of its rectangle.
QRect drawnRect(const QWidget* widget) {
    const auto* label = qobject_cast<const QLabel*>(widget);
    if (label == nullptr || label->text().isEmpty() || !label->pixmap().isNull()) {
        return widget->geometry();
    }
    const QRect caption = widget->style()->itemTextRect(
        QFontMetrics(label->font()), label->contentsRect(), static_cast<int>(label->alignment()),
        label->isEnabled(), label->text());
    return caption.translated(widget->pos());
}

// The width a button or a label needs for its caption in its own font, with the style's
// room around it (the button's margins, the box or radio indicator and its spacing, the
// label's frame and margins); nothing for a control without a caption.
std::optional<int> widthForCaption(const QWidget* widget) {
    const QStyle* style = widget->style();
    const auto metric = [&](QStyle::PixelMetric which) {
        return style->pixelMetric(which, nullptr, widget);
    };
    const QString caption = captionOf(widget);
    if (caption.isEmpty() || qobject_cast<const QGroupBox*>(widget) != nullptr ||
        qobject_cast<const QLineEdit*>(widget) != nullptr ||
        qobject_cast<const QPlainTextEdit*>(widget) != nullptr) {
        return std::nullopt;
    }
    int text = 0;
    for (const QString& line : caption.split(QLatin1Char('\n'))) {
        text = std::max(text, QFontMetrics(widget->font()).horizontalAdvance(line));
    }
    if (qobject_cast<const QRadioButton*>(widget) != nullptr) {
        return metric(QStyle::PM_ExclusiveIndicatorWidth) +
               metric(QStyle::PM_RadioButtonLabelSpacing) + text;
    }
    if (qobject_cast<const QCheckBox*>(widget) != nullptr) {
        return metric(QStyle::PM_IndicatorWidth) + metric(QStyle::PM_CheckBoxLabelSpacing) + text;
    }
    if (qobject_cast<const QPushButton*>(widget) != nullptr) {
        return text + metric(QStyle::PM_ButtonMargin) + 2 * metric(QStyle::PM_DefaultFrameWidth);
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->wordWrap()) {
            return std::nullopt;
        }
        return text + 2 * label->margin() + label->width() - label->contentsRect().width();
    }
    return text;
}

// How many pixels the design lets a control reach past its parent, or over a neighbour
// beside it in the same parent; any more is a fault.
struct Allowance {
    const char* control;
    const char* other;  // the neighbour; nullptr: the parent
    int pixels;
};
constexpr Allowance kAllowances[] = {
    // The list's right edge lies 2 pixels under the page stack's right border.
    {"超级列表框1", nullptr, 2},
    // The frame around the query button reaches up under the lower edges of the search box
    // and of the search button's frame; the buttons and the box themselves do not meet.
    {"编辑框_查找", "分组框7", 2},
    {"分组框_查找单号", "分组框7", 7},
    // The export progress bar lies over the status line and the new-version notice while
    // an export writes rows.
    {"进度条_导出", "标签_查询状态", design::kExportProgress.height()},
    {"进度条_导出", "透明标签_下载新版本", design::kExportProgress.height()},
    // The page buttons stand on the page stack's top strip, which its pages leave empty
    // (pageButtonsCoverNoControl checks that).
    {"按钮_设置", "选择夹", design::kSettingsPageButton.bottom() + 1 - design::kPages.top()},
    {"按钮_使用教程", "选择夹", design::kTutorialPageButton.bottom() + 1 - design::kPages.top()},
    {"按钮_查询窗口", "选择夹", design::kQueryPageButton.bottom() + 1 - design::kPages.top()},
};

int allowedOverhang(const QWidget* control) {
    for (const Allowance& allowance : kAllowances) {
        if (allowance.other == nullptr &&
            control->objectName() == QString::fromUtf8(allowance.control)) {
            return allowance.pixels;
        }
    }
    return 0;
}

int allowedOverlap(const QWidget* a, const QWidget* b) {
    for (const Allowance& allowance : kAllowances) {
        if (allowance.other == nullptr) {
            continue;
        }
        const QString one = QString::fromUtf8(allowance.control);
        const QString other = QString::fromUtf8(allowance.other);
        if ((a->objectName() == one && b->objectName() == other) ||
            (a->objectName() == other && b->objectName() == one)) {
            return allowance.pixels;
        }
    }
    return 0;
}

// The name a fault names a widget by.
QString nameOf(const QWidget* widget) {
    return widget->objectName().isEmpty() ? QStringLiteral("the page") : widget->objectName();
}

// The sizes the window is checked at: its design size, and what it gets on the screens it
// is made for, with a 40-pixel taskbar taking the bottom of the screen.
void addWindowSizes() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("design") << kDesignClientSize;
    QTest::newRow("smallest on 1366 × 768")
        << minimumClientSize(kDesignClientSize, QRect(0, 0, 1366, 728), {});
    QTest::newRow("maximised on 1366 × 768") << QSize(1366, 728);
    QTest::newRow("maximised on 1280 × 800") << QSize(1280, 760);
    QTest::newRow("maximised on 1920 × 1080") << QSize(1920, 1040);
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
            {"分组框1", "QGroupBox", "MainWindow", design::kFrame, "", true},
            {"按钮_设置", "QPushButton", "分组框1", design::kSettingsPageButton, "设置", true},
            {"按钮_使用教程", "QPushButton", "分组框1", design::kTutorialPageButton, "使用教程",
             true},
            {"按钮_查询窗口", "QPushButton", "分组框1", design::kQueryPageButton, "查询窗口", true},
            {"选择夹", "QTabWidget", "分组框1", design::kPages, "", true},
            // Page "查询窗口"
            {"标签_单号", "QLabel", "page0", design::kWaybillLabel, "快递单号：", true},
            {"编辑框_单号", "QPlainTextEdit", "page0", design::kWaybillBox, "", true},
            {"编辑框_查找", "QLineEdit", "page0", design::kSearchBox, "", true},
            {"分组框_查找单号", "QGroupBox", "page0", design::kSearchFrame, "", true},
            {"按钮_查找单号", "QPushButton", "分组框_查找单号", design::kSearchButton, "查找单号",
             true},
            {"分组框7", "QGroupBox", "page0", design::kQueryFrame, "", true},
            {"按钮_查一下", "QPushButton", "分组框7", design::kQueryButton, "查一下", true},
            {"图片框_查询进度条", "tarnelo::BackdropLabel", "page0", design::kProgressPicture, "",
             true},
            {"标签_倒计时", "QLabel", "page0", design::kCountdownPrefix, "还有：", true},
            {"标签_倒计时秒", "QLabel", "page0", design::kCountdownSeconds, "300", true},
            {"标签_自动查询", "QLabel", "page0", design::kCountdownSuffix, "秒自动查询", true},
            {"分组框_快捷筛选设置", "QGroupBox", "page0", design::kQuickFilterGroup, "快捷筛选设置",
             true},
            {"单选框_显示全部", "QRadioButton", "分组框_快捷筛选设置",
             design::kQuickFilters[kShowAll], "显示全部", true},
            {"单选框_显示已签收", "QRadioButton", "分组框_快捷筛选设置",
             design::kQuickFilters[kShowSignedRecord], "只显示已签收", true},
            {"单选框_显示签收", "QRadioButton", "分组框_快捷筛选设置",
             design::kQuickFilters[kShowSignRecord], "只显示签收", true},
            {"单选框_显示派件", "QRadioButton", "分组框_快捷筛选设置",
             design::kQuickFilters[kShowDelivering], "只显示派件中", true},
            {"单选框_显示未签收", "QRadioButton", "分组框_快捷筛选设置",
             design::kQuickFilters[kShowUnsigned], "只显示所有未签收（催单专用）", true},
            {"单选框_显示新进展", "QRadioButton", "分组框_快捷筛选设置",
             design::kQuickFilters[kShowChanged], "只显示有新进展", true},
            {"单选框_显示疑似滞留", "QRadioButton", "分组框_快捷筛选设置",
             design::kQuickFilters[kShowStale], "只显示疑似滞留", true},
            {"状态条_本批概览", "tarnelo::BatchSummaryBar", "page0", design::kSummaryBar, "", true},
            {"超级列表框1", "tarnelo::ResultsTreeView", "page0", design::kLists, "", true},
            {"超级列表框2", "tarnelo::ResultsTreeView", "page0", design::kFilteredList, "", false},
            {"标签_查询状态", "tarnelo::BackdropLabel", "page0", design::kStatusLine, "", true},
            {"进度条_导出", "QProgressBar", "page0", design::kExportProgress, "", false},
            {"透明标签_下载新版本", "tarnelo::ClickableLabel", "page0", design::kVersionNotice,
             "点击这里下载最新版本", false},
            // Page "其他设置"
            {"分组框_用户设置", "QGroupBox", "page1", design::kSettingsGroup, "用户设置", true},
            {"分组框_用户设置1", "QGroupBox", "分组框_用户设置", design::kSettingsBoxes[0], "1",
             true},
            {"分组框_用户设置2", "QGroupBox", "分组框_用户设置", design::kSettingsBoxes[1], "2",
             true},
            {"分组框_用户设置3", "QGroupBox", "分组框_用户设置", design::kSettingsBoxes[2], "3",
             true},
            {"分组框_用户设置4", "QGroupBox", "分组框_用户设置", design::kSettingsBoxes[3], "4",
             true},
            {"分组框_换皮肤颜色", "QGroupBox", "分组框_用户设置", design::kSettingsBoxes[4], "5",
             true},
            {"分组框_自定义背景", "QGroupBox", "分组框_用户设置", design::kSettingsBoxes[5], "6",
             true},
            {"分组框_恢复原背景", "QGroupBox", "分组框_用户设置", design::kSettingsBoxes[6], "7",
             true},
            {"分组框_快递单号字体颜色", "QGroupBox", "分组框_用户设置", design::kSettingsBoxes[7],
             "8", true},
            {"分组框_同时查询", "QGroupBox", "分组框_用户设置", design::kJobsGroup, "10", true},
            {"标签_同时查询", "QLabel", "分组框_同时查询", design::kSettingLabel, "同时查询", true},
            {"编辑框_同时查询", "QSpinBox", "分组框_同时查询", design::kSettingBox, "", true},
            {"分组框_疑似滞留", "QGroupBox", "分组框_用户设置", design::kStaleGroup, "11", true},
            {"标签_疑似滞留天数", "QLabel", "分组框_疑似滞留", design::kSettingLabel,
             "疑似滞留天数", true},
            {"编辑框_疑似滞留天数", "QSpinBox", "分组框_疑似滞留", design::kSettingBox, "", true},
            // Page "使用教程"
            {"分组框3", "QGroupBox", "page2", design::kTutorialGroup, "", true},
            {"分组框9", "QGroupBox", "分组框3", design::kTutorialButtonFrame, "", true},
            {"按钮_点击观看视频教程", "QPushButton", "分组框9", design::kTutorialButton,
             "点击观看视频教程", true},
            {"编辑框_教程网址", "QLineEdit", "分组框3", design::kTutorialAddress, "暂时无视频",
             true},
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

    // The version labels keep their design sizes wherever they stand.
    void versionLabelsHaveTheirSizes() {
        const std::pair<const char*, QRect> places[] = {
            {"透明标签2", design::kCurrentVersionCaption},
            {"透明标签3", design::kCurrentVersion},
            {"透明标签4", design::kNewestVersionCaption},
            {"透明标签5", design::kNewestVersion}};
        for (const auto& [name, place] : places) {
            auto* label = window_->findChild<QLabel*>(QString::fromUtf8(name));
            QVERIFY2(label != nullptr, name);
            QCOMPARE(label->size(), place.size());
        }
    }

    void windowHasItsTitleSizeAndPages() {
        QCOMPARE(window_->windowTitle(), QStringLiteral("Tarnelo快递跟踪助手"));
        // Edge auto-hide starts ticked, which puts the window at the top edge.
        QCOMPARE(window_->geometry(),
                 QRect(QPoint(design::kWindowFirstPlace.x(), 0), kDesignClientSize));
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
        QWidget* reminder = probe(*window_).reminderWindow();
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

    // At each size, on each page: every control lies inside its parent and inside the
    // window (a few pixels more where kAllowances says so). The frame and the page stack
    // reach below the window's bottom edge by design, their lower borders out of sight, by as
    // much at every size.
    void controlsStayInside_data() { addWindowSizes(); }
    void controlsStayInside() {
        QFETCH(QSize, size);
        const QWidget* frame = window_->findChild<QWidget*>(QStringLiteral("分组框1"));
        const QWidget* pages = window_->findChild<QWidget*>(QStringLiteral("选择夹"));
        const int frameBelow = design::kFrame.bottom() + 1 - kDesignClientSize.height();
        const int pagesBelow =
            design::kFrame.top() + design::kPages.bottom() + 1 - kDesignClientSize.height();
        QStringList faults;
        onEveryPageAt(size, [&](const QList<QWidget*>& controls, int page) {
            for (const QWidget* control : controls) {
                const QRect drawn = drawnRect(control);
                const QWidget* parent = control->parentWidget();
                const int overhang = allowedOverhang(control);
                const QRect inParent =
                    parent->rect().adjusted(-overhang, -overhang, overhang, overhang);
                if (parent != window_.get() && !inParent.contains(drawn)) {
                    faults << QStringLiteral("page %1: %2 %3 sticks out of %4 %5")
                                  .arg(page)
                                  .arg(nameOf(control), toText(drawn), nameOf(parent),
                                       toText(parent->rect()));
                }
                const QRect inWindow(parent->mapTo(window_.get(), drawn.topLeft()), drawn.size());
                QRect room = window_->rect().adjusted(-overhang, -overhang, overhang, overhang);
                if (control == frame) {
                    room.setBottom(room.bottom() + frameBelow);
                } else if (control == pages) {
                    room.setBottom(room.bottom() + pagesBelow);
                }
                if (!room.contains(inWindow)) {
                    faults << QStringLiteral("page %1: %2 %3 sticks out of the window %4")
                                  .arg(page)
                                  .arg(nameOf(control), toText(inWindow), toText(window_->rect()));
                }
            }
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // At each size, on each page: no two controls side by side in the same parent cover one
    // another, apart from the few the design lays over one another (kAllowances).
    void controlsDoNotOverlap_data() { addWindowSizes(); }
    void controlsDoNotOverlap() {
        QFETCH(QSize, size);
        QStringList faults;
        onEveryPageAt(size, [&](const QList<QWidget*>& controls, int page) {
            for (qsizetype i = 0; i < controls.size(); ++i) {
                for (qsizetype j = i + 1; j < controls.size(); ++j) {
                    const QWidget* a = controls[i];
                    const QWidget* b = controls[j];
                    const QRect overlap = drawnRect(a).intersected(drawnRect(b));
                    if (a->parentWidget() != b->parentWidget() || overlap.isEmpty() ||
                        std::min(overlap.width(), overlap.height()) <= allowedOverlap(a, b)) {
                        continue;
                    }
                    faults << QStringLiteral("page %1: %2 %3 and %4 %5 overlap")
                                  .arg(page)
                                  .arg(a->objectName(), toText(drawnRect(a)), b->objectName(),
                                       toText(drawnRect(b)));
                }
            }
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The page buttons stand over the page stack: they cover nothing on the page shown.
    void pageButtonsCoverNoControl_data() { addWindowSizes(); }
    void pageButtonsCoverNoControl() {
        QFETCH(QSize, size);
        const QWidget* pages = window_->findChild<QWidget*>(QStringLiteral("选择夹"));
        QStringList faults;
        onEveryPageAt(size, [&](const QList<QWidget*>& controls, int page) {
            for (const char* name : {"按钮_设置", "按钮_使用教程", "按钮_查询窗口"}) {
                const auto* button = window_->findChild<QWidget*>(QString::fromUtf8(name));
                const QRect buttonRect(button->mapTo(window_.get(), QPoint()), button->size());
                for (const QWidget* control : controls) {
                    if (control == pages || !pages->isAncestorOf(control)) {
                        continue;
                    }
                    const QRect drawn = drawnRect(control);
                    const QRect inWindow(
                        control->parentWidget()->mapTo(window_.get(), drawn.topLeft()),
                        drawn.size());
                    if (inWindow.intersects(buttonRect)) {
                        faults << QStringLiteral("page %1: %2 covers %3")
                                      .arg(page)
                                      .arg(button->objectName(), control->objectName());
                    }
                }
            }
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // At each size, on each page: every button's and label's caption fits its width, in the
    // control's own font.
    void captionsFit_data() { addWindowSizes(); }
    void captionsFit() {
        QFETCH(QSize, size);
        QStringList faults;
        onEveryPageAt(size, [&](const QList<QWidget*>& controls, int page) {
            for (const QWidget* control : controls) {
                const std::optional<int> needed = widthForCaption(control);
                if (needed && *needed > control->width()) {
                    faults << QStringLiteral("page %1: %2 \"%3\" needs %4 pixels, has %5")
                                  .arg(page)
                                  .arg(control->objectName(), captionOf(control))
                                  .arg(*needed)
                                  .arg(control->width());
                }
            }
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The lists take all of the window's extra width and height, and give as much back where
    // the window is smaller than designed; so does the rows area inside them.
    void listsTakeTheExtraRoom_data() { addWindowSizes(); }
    void listsTakeTheExtraRoom() {
        QFETCH(QSize, size);
        auto* list = window_->findChild<QTreeView*>(QStringLiteral("超级列表框1"));
        auto* filtered = window_->findChild<QTreeView*>(QStringLiteral("超级列表框2"));
        onEveryPageAt(kDesignClientSize, [](const QList<QWidget*>&, int) {});
        const QSize designRows = list->viewport()->size();
        onEveryPageAt(size, [](const QList<QWidget*>&, int) {});
        const QSize extra = size - kDesignClientSize;
        QCOMPARE(list->geometry(), QRect(design::kLists.topLeft(), design::kLists.size() + extra));
        QCOMPARE(filtered->geometry(), list->geometry());
        QCOMPARE(list->viewport()->size(), designRows + extra);
    }

private:
    // Shows the window at `size`, with the controls it shows only at times shown too (the
    // new-version notice once a newer version is announced, the export progress bar while
    // an export writes rows), and hands each page's shown controls to `check`; then hides
    // those again and goes back to the query page.
    template <typename Check>
    void onEveryPageAt(QSize size, Check check) {
        window_->setMinimumSize(size.boundedTo(window_->minimumSize()));
        window_->resize(size);
        if (!window_->isVisible()) {
            window_->show();
            QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        }
        QTRY_COMPARE(window_->size(), size);
        const QList<QWidget*> atTimes = {
            window_->findChild<QWidget*>(QStringLiteral("透明标签_下载新版本")),
            window_->findChild<QWidget*>(QStringLiteral("进度条_导出"))};
        for (QWidget* control : atTimes) {
            QVERIFY(control != nullptr && control->isHidden());
            control->show();
        }
        auto* pages = window_->findChild<QTabWidget*>(QStringLiteral("选择夹"));
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            check(shownControls(window_.get()), page);
        }
        pages->setCurrentIndex(0);
        for (QWidget* control : atTimes) {
            control->hide();
        }
    }

    QTemporaryDir dir_;
    testing::RecordingMessageSink messages_;
    std::unique_ptr<MainWindow> window_;
};

QTEST_MAIN(MainWindowLayoutTest)
#include "main_window_layout_test.moc"
