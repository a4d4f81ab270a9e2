// Settings kept between starts: what the user changed comes back after a restart, a
// missing or damaged settings file means the defaults, and the waybill list file is left
// alone. Each window keeps its settings in a file of the test's own temporary folder.

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "main_window_probe.h"
#include "shell/automation/auto_query_scheduler.h"
#include "shell/results_view/label_column.h"
#include "shell/results_view/results_model.h"
#include "shell/settings/appearance_settings.h"
#include "shell/skin/skin_engine.h"
#include "shell/window/main_window.h"
#include "shell_test_support.h"

using namespace tarnelo;

// Checks that settings survive a restart of MainWindow. Each test opens a window in an inner
// block, changes widgets by object name or through the probe, and lets the block's end destroy
// that window. A second window is then started on the same settings file and the values are read
// back. init() gives every test a fresh temporary folder, so the settings file and the waybill
// list file start out absent. start() is the only place a window is built: it points the window at
// that folder's two files and calls startUp(). The damaged-file cases write raw bytes to the
// settings path before starting.
class KeptSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // Replacing the previous QTemporaryDir destroys it, and by default that removes its
        // folder, so no settings file carries over from one test to the next.
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    // Background colour, text colour, 自动查询 off, the interval, 派件提示 off and 靠边自动隐藏
    // off survive a restart; the list file holds only the numbers.
    void changedSettingsComeBackAfterARestart() {
        {
            auto window = start();
            probe(*window).appearance().applyBackgroundColour(QColor(0x00, 0x00, 0x80));
            probe(*window).appearance().applyWaybillColour(QColor(Qt::red));
            box("选择框_自动查询", *window)->click();
            box("选择框_派件提示开关", *window)->click();
            box("选择框_靠边自动隐藏", *window)->click();
            // Each click flips its box, so after the restart every one of these boxes is expected
            // unchecked.
            box("选择框_自动查询跳过", *window)->click();
            window->findChild<QSpinBox*>(QStringLiteral("编辑框_跳过分钟"))->setValue(45);
            window->findChild<QSpinBox*>(QStringLiteral("编辑框_同时查询"))->setValue(4);
            window->findChild<QLineEdit*>(QStringLiteral("编辑框_自动查询"))->setText("12");
            window->setWaybillText(QStringLiteral("SF1001"));
        }
        // The inner block's end destroyed the first window, so this window has only what was kept
        // in the settings file.
        auto window = start();
        QVERIFY(!box("选择框_自动查询", *window)->isChecked());
        // It is not enough that the boxes come back unchecked: the named timers must also be
        // inactive after startUp().
        QVERIFY(!window->findChild<QTimer*>(QStringLiteral("时钟1"))->isActive());
        QVERIFY(!box("选择框_派件提示开关", *window)->isChecked());
        QVERIFY(!box("选择框_靠边自动隐藏", *window)->isChecked());
        QVERIFY(!window->findChild<QTimer*>(QStringLiteral("时钟4"))->isActive());
        QVERIFY(!box("选择框_自动查询跳过", *window)->isChecked());
        QCOMPARE(window->findChild<QSpinBox*>(QStringLiteral("编辑框_跳过分钟"))->value(), 45);
        QCOMPARE(window->findChild<QSpinBox*>(QStringLiteral("编辑框_同时查询"))->value(), 4);
        QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("编辑框_自动查询"))->text(),
                 QStringLiteral("12"));
        QCOMPARE(probe(*window).appearance().background(), AppearanceSettings::Background::Colour);
        QCOMPARE(probe(*window).skin().backgroundColour(), QColor(0x00, 0x00, 0x80));
        QCOMPARE(probe(*window).appearance().waybillPickerColour(), QColor(Qt::red));
        // The list file may not exist at all; if it does, no setting key such as autoQuery may
        // have been written into it.
        QVERIFY(!QFile::exists(listPath()) ||
                !readAll(listPath()).contains(QByteArrayLiteral("autoQuery")));
    }

    // The 疑似滞留 days, a hidden label column and the label column's width come back; the
    // width counts whether or not the column shows.
    void staleDaysAndLabelColumnComeBack() {
        {
            auto window = start();
            window->findChild<QSpinBox*>(QStringLiteral("编辑框_疑似滞留天数"))->setValue(0);
            // The width is set before the column is hidden, so the restart shows that a hidden
            // column still keeps 210.
            probe(*window).labelColumn().setWidth(210);
            probe(*window).labelColumn().toggleAction()->trigger();  // the header menu's "标签"
            QVERIFY(probe(*window).labelColumn().hiddenByUser());
        }
        {
            auto window = start();
            QCOMPARE(window->findChild<QSpinBox*>(QStringLiteral("编辑框_疑似滞留天数"))->value(),
                     0);
            QVERIFY(probe(*window).labelColumn().hiddenByUser());
            QVERIFY(!probe(*window).labelColumn().toggleAction()->isChecked());
            QCOMPARE(probe(*window).labelColumn().width(), 210);
            // Showing the column again here lets the third start() check that un-hiding is kept as
            // well.
            probe(*window).labelColumn().toggleAction()->trigger();
        }
        // The window made by start() lives only until the end of this full expression.
        QVERIFY(!probe(*start()).labelColumn().hiddenByUser());
    }

    // A picture background comes back; one whose file went away leaves the built-in one.
    void pictureBackgroundComesBackWhileItReads() {
        const QString picture = dir_->filePath(QStringLiteral("sky.png"));
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(QColor(90, 140, 200));
        QVERIFY(image.save(picture));
        {
            auto window = start();
            QVERIFY(probe(*window).appearance().applyBackgroundPicture(picture));
        }
        QCOMPARE(probe(*start()).appearance().backgroundPictureFile(), picture);
        // With the picture gone, the kept path points nowhere, so the next start must fall back to
        // BuiltIn.
        QVERIFY(QFile::remove(picture));
        QCOMPARE(probe(*start()).appearance().background(),
                 AppearanceSettings::Background::BuiltIn);
    }

    // Whatever the file holds, the program starts with the defaults for what does not read.
    void damagedSettingsMeanDefaults_data() {
        QTest::addColumn<QByteArray>("content");
        // The explicit length keeps the bytes after the leading \x00; without it the data would
        // end at that first byte.
        QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe[[[\x01=\x02\n", 11);
        // Every key holds a value of the wrong type or range, for example intervalMinutes=-3 or
        // labelColumnWidth=-40, and each must give way to its default.
        QTest::newRow("wrong types") << QByteArray(
            "[query]\nautoQuery=maybe\nintervalMinutes=-3\nautoRunSkip=2\nskipMinutes=ten\njobs="
            "many\nstaleDays=soon\n[lists]\nlabelColumnHidden=perhaps\nlabelColumnWidth=-40\n[look]"
            "\nbackground=colour\n"
            "backgroundColour=notacolour\nwaybillTextColour=#zzzzzz\n[window]\nleft=x\ntop=\n");
        QTest::newRow("empty") << QByteArray();
    }
    void damagedSettingsMeanDefaults() {
        QFETCH(QByteArray, content);
        // WriteOnly truncates the file, so the "empty" row leaves a settings file that exists but
        // has zero bytes.
        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        auto window = start();
        // The defaults expected here: 自动查询 on, a skip of 10 minutes, 1 job at once, 3 stale days,
        // the label column shown at its built-in width, and an interval of "5".
        QVERIFY(box("选择框_自动查询", *window)->isChecked());
        QVERIFY(box("选择框_靠边自动隐藏", *window)->isChecked());
        QVERIFY(box("选择框_自动查询跳过", *window)->isChecked());
        QCOMPARE(window->findChild<QSpinBox*>(QStringLiteral("编辑框_跳过分钟"))->value(), 10);
        QCOMPARE(window->findChild<QSpinBox*>(QStringLiteral("编辑框_同时查询"))->value(), 1);
        QCOMPARE(window->findChild<QSpinBox*>(QStringLiteral("编辑框_疑似滞留天数"))->value(), 3);
        QVERIFY(!probe(*window).labelColumn().hiddenByUser());
        QCOMPARE(probe(*window).labelColumn().width(), kLabelColumnWidth);
        QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("编辑框_自动查询"))->text(),
                 QStringLiteral("5"));
        QCOMPARE(probe(*window).appearance().background(), AppearanceSettings::Background::BuiltIn);
        QCOMPARE(probe(*window).appearance().waybillPickerColour(), defaultWaybillPickerColour());
    }

    // A kept interval is the one counted down after a restart, not the layout's 5 minutes.
    void keptIntervalIsCountedDown() {
        {
            auto window = start();
            window->findChild<QLineEdit*>(QStringLiteral("编辑框_自动查询"))->setText("1");
        }
        auto window = start();
        QCOMPARE(window->automation().scheduler().intervalMinutes(), 1);
        // 1 minute gives 60 seconds, and the countdown label shows the same number.
        QCOMPARE(window->automation().scheduler().countdown(), 60);
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("标签_倒计时秒"))->text(),
                 QStringLiteral("60"));
    }

    // An interval the box refuses is not kept: the last good one comes back.
    void refusedIntervalIsNotKept() {
        {
            auto window = start();
            auto* interval = window->findChild<QLineEdit*>(QStringLiteral("编辑框_自动查询"));
            interval->setText(QStringLiteral("7"));
            // The box refuses "0.5", so 7 is the last value it accepted, and that is what the
            // restart must show.
            interval->setText(QStringLiteral("0.5"));
        }
        QCOMPARE(start()->findChild<QLineEdit*>(QStringLiteral("编辑框_自动查询"))->text(),
                 QStringLiteral("7"));
    }

private:
    QString settingsPath() const { return dir_->filePath(QStringLiteral("tarnelo.ini")); }
    QString listPath() const { return dir_->filePath(QStringLiteral("快递单号.txt")); }

    std::unique_ptr<MainWindow> start() {
        // The first member is left default-constructed, the sink collects the messages, and the
        // tray is reported as unavailable.
        MainWindowServices services{{}, &messages_, listPath(), [] { return false; }};
        // Every window reads and writes the same file in the test's folder, which is what lets a
        // later start() see what an earlier window kept.
        services.settingsPath = settingsPath();
        auto window = std::make_unique<MainWindow>(std::move(services));
        // start() always calls startUp(), so every window in these tests goes through the same
        // start sequence before it is checked.
        window->startUp();
        return window;
    }

    static QCheckBox* box(const char* name, const MainWindow& window) {
        // Returns null when no check box has that name.
        return window.findChild<QCheckBox*>(QString::fromUtf8(name));
    }

    static QByteArray readAll(const QString& path) {
        QFile file(path);
        // A missing or unreadable file gives an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<QTemporaryDir> dir_;
    // Every window this test starts reports its messages to this one sink.
    testing::RecordingMessageSink messages_;
};

QTEST_MAIN(KeptSettingsTest)
#include "kept_settings_test.moc"
