// The window keeps the rows of its last run: they are there again after a restart with
// their age in the status line, a run marks the rows whose last event moved on and tells
// them in one digest, and a results file it cannot use costs a status-line note only.

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/auto_run_skip.h"
#include "engine/stale_rule.h"
#include "main_window_probe.h"
#include "results/results_store.h"
#include "shell/reminder/reminder_window.h"
#include "shell/results_view/results_lists.h"
#include "shell/results_view/results_model.h"
#include "shell/run/results_keeper.h"
#include "shell/window/main_window.h"
#include "shell_test_support.h"

using namespace tarnelo;

namespace {

const QString kDigest = QStringLiteral("1个快递有新进展：1个派件中");

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

}  // namespace

class KeptResultsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        const QString scenario = testing::twoParcelScenarioFile(dir_.path());
        sim_ = std::make_unique<testing::SimServer>(
            QStringList{QStringLiteral("--scenario"), scenario});
        QVERIFY2(sim_->running(), "tracking-sim did not start");
    }
    void cleanupTestCase() { sim_.reset(); }
    void init() {
        QFile::remove(resultsPath());
        messages_ = testing::RecordingMessageSink();
    }

    // A run's rows come back at the next start, before any query, with the age and count.
    void rowsSurviveARestart() {
        auto window = makeWindow();
        testing::runQuery(*window, "SIGNED1\nDELIVER1\nNOSUCH");
        window.reset();  // the save reaches the disk before the window is gone
        QVERIFY(QFile::exists(resultsPath()));

        window = makeWindow();
        const ResultsModel* rows = probe(*window).fullResults();
        QCOMPARE(rows->rowCount(), 3);
        QCOMPARE(rows->row(0).cells[kColumnNumber], std::string("SIGNED1"));
        QCOMPARE(rows->row(2).cells[kColumnNumber], std::string("NOSUCH"));
        QVERIFY(rows->row(0).colours[kColumnRemark].has_value());
        QVERIFY(!rows->row(1).history.empty());
        const QString status = statusText(*window);
        QVERIFY2(status.startsWith(QStringLiteral("上次查询：")) &&
                     status.endsWith(QStringLiteral("，共3个快递单号")),
                 qPrintable(status));
    }

    // A run stopped before it reached some numbers keeps their earlier rows in the file,
    // as carried rows, so the next start still shows them.
    void stoppedRunKeepsUnreachedRows() {
        auto window = makeWindow();
        testing::runQuery(*window, "SIGNED1\nDELIVER1");
        window->setWaybillText(QStringLiteral("SIGNED1\nDELIVER1"));
        QSignalSpy finished(window.get(), &MainWindow::queryFinished);
        window->startQuery();
        window->stopQuery();  // before the worker takes up its first number
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        window.reset();

        window = makeWindow();
        const ResultsModel* rows = probe(*window).fullResults();
        QCOMPARE(rows->rowCount(), 2);
        QCOMPARE(rows->row(0).cells[kColumnNumber], std::string("SIGNED1"));
        QCOMPARE(rows->row(1).cells[kColumnNumber], std::string("DELIVER1"));
        QCOMPARE(rows->row(1).cells[kColumnSeq], std::string("2"));
        QVERIFY(!rows->row(1).history.empty());
    }

    // Against an earlier list where DELIVER1 showed an older event: only that row is new,
    // bold with the marker on screen but not in its cells, and the digest goes to the
    // reminder window when there is no tray, to a balloon when there is; but while the
    // reminder is up (DELIVER1 is out for delivery), it joins the reminder rather than
    // cover it with a balloon in the same corner.
    void newEventsAreMarkedAndToldOnce_data() {
        QTest::addColumn<bool>("withTray");
        QTest::addColumn<bool>("reminderOn");
        QTest::addColumn<bool>("toBalloon");
        QTest::newRow("reminder window") << false << true << false;
        QTest::newRow("tray, reminder up") << true << true << false;
        QTest::newRow("tray balloon") << true << false << true;
    }
    void newEventsAreMarkedAndToldOnce() {
        QFETCH(bool, withTray);
        QFETCH(bool, reminderOn);
        QFETCH(bool, toBalloon);
        auto window = makeWindow();
        testing::runQuery(*window, "SIGNED1\nDELIVER1");
        window.reset();
        ageDeliveringRow();

        int balloons = 0;
        window = makeWindow(withTray ? &balloons : nullptr);
        probe(*window).ui().reminderSwitch->setChecked(reminderOn);
        testing::runQuery(*window, "SIGNED1\nDELIVER1");
        const ResultsModel* rows = probe(*window).fullResults();
        QVERIFY(!rows->isChanged(0));
        QVERIFY(rows->isChanged(1));
        const QModelIndex seq = rows->index(1, kColumnSeq);
        QCOMPARE(seq.data().toString(), QStringLiteral("●2"));
        QCOMPARE(rows->row(1).cells[kColumnSeq], std::string("2"));
        QVERIFY(seq.data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(!rows->index(0, kColumnSeq).data(Qt::FontRole).isValid());
        const bool inReminders = probe(*window).reminderWindow()->reminderText().contains(kDigest);
        QCOMPARE(inReminders, !toBalloon);
        QCOMPARE(balloons, toBalloon ? 1 : 0);

        // The sixth quick filter shows just the new row, and keeps doing so after a run.
        window->findChild<QRadioButton*>(QStringLiteral("单选框_显示新进展"))->click();
        QCOMPARE(probe(*window).resultsLists().shownRowCount(), 1);
        QCOMPARE(probe(*window).resultsLists().shownRow(0).cells[kColumnNumber],
                 std::string("DELIVER1"));

        // The same answers once more: nothing new any more.
        testing::runQuery(*window, "SIGNED1\nDELIVER1");
        QVERIFY(!rows->isChanged(1));
        QCOMPARE(probe(*window).resultsLists().shownRowCount(), 0);
    }

    // An automatic run leaves out the signed parcel, and with minutes set also those just
    // asked about; their rows stay in their places, numbered as before and marked. A run
    // started by hand asks about every number again.
    void automaticRunCarriesSkippedRows_data() {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QList<bool>>("carried");
        QTest::newRow("signed only") << 0 << QList<bool>{true, false, false};
        QTest::newRow("signed and recent") << 10 << QList<bool>{true, true, true};
    }
    void automaticRunCarriesSkippedRows() {
        QFETCH(int, minutes);
        QFETCH(QList<bool>, carried);
        auto window = makeWindow();
        window->findChild<QSpinBox*>(QStringLiteral("编辑框_跳过分钟"))->setValue(minutes);
        testing::runQuery(*window, "SIGNED1\nDELIVER1\nNOSUCH");

        QSignalSpy finished(window.get(), &MainWindow::queryFinished);
        window->startAutomaticQuery();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        const ResultsModel* rows = probe(*window).fullResults();
        QVERIFY2(rows->rowCount() == 3, qPrintable(statusText(*window)));
        const char* numbers[] = {"SIGNED1", "DELIVER1", "NOSUCH"};
        const auto skipped = static_cast<std::size_t>(carried.count(true));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rows->row(i).cells[kColumnNumber], std::string(numbers[i]));
            QCOMPARE(rows->row(i).cells[kColumnSeq], std::to_string(i + 1));
            QCOMPARE(rows->isCarried(i), carried[i]);
            QCOMPARE(rows->index(i, kColumnSeq).data(Qt::ToolTipRole).isValid(), carried[i]);
        }
        QVERIFY2(statusText(*window).endsWith(QString::fromStdString(skippedStatusText(skipped))),
                 qPrintable(statusText(*window)));

        testing::runQuery(*window, "SIGNED1\nDELIVER1\nNOSUCH");
        for (int i = 0; i < 3; ++i) {
            QVERIFY(!rows->isCarried(i));
        }
    }

    // An automatic run that leaves numbers out counts, as it goes, only those it asks about.
    void automaticRunCountsTheNumbersItAsksAbout() {
        auto window = makeWindow();
        window->findChild<QSpinBox*>(QStringLiteral("编辑框_跳过分钟"))->setValue(0);
        testing::runQuery(*window, "SIGNED1\nDELIVER1\nNOSUCH");

        testing::HeldNumber held(*sim_, QStringLiteral("NOSUCH"));
        QVERIFY(held.isHeld());
        QSignalSpy finished(window.get(), &MainWindow::queryFinished);
        window->startAutomaticQuery();  // SIGNED1 is left out
        QTRY_COMPARE_WITH_TIMEOUT(statusText(*window), QStringLiteral("正在查询 2/2：NOSUCH"),
                                  10000);
        held.release();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
    }

    // A run that cannot reach the service keeps every parcel's last good answer, grey and
    // marked old, also after a restart; a parcel never answered stays a plain failure. The
    // answer after the failure is compared with the one before it: new, and told.
    void failedRunKeepsTheLastGoodAnswers() {
        auto window = makeWindow();
        testing::runQuery(*window, "SIGNED1\nDELIVER1\nNOSUCH");
        window.reset();
        ageDeliveringRow();

        ServiceConfig unreachable = sim_->config();
        unreachable.mainHost = unreachable.wechatHost = unreachable.mobileHost = "127.0.0.1:1";
        window = makeWindow(nullptr, std::nullopt, unreachable);
        testing::runQuery(*window, "SIGNED1\nDELIVER1\nNOSUCH");
        window.reset();

        window = makeWindow();
        const ResultsModel* rows = probe(*window).fullResults();
        QCOMPARE(rows->rowCount(), 3);
        for (int i = 0; i < 2; ++i) {
            const ResultRow& row = rows->row(i);
            QVERIFY(!row.networkError.empty());
            QVERIFY(row.lastGood != nullptr);
            QVERIFY2(QString::fromStdString(row.cells[kColumnRecord])
                         .startsWith(QStringLiteral("网络错误：")),
                     row.cells[kColumnRecord].c_str());
            QVERIFY(!row.history.empty());
            QCOMPARE(rows->index(i, kColumnRecord).data(Qt::ForegroundRole).value<QBrush>().color(),
                     QColor(QRgb(kColourOld)));
        }
        QCOMPARE(rows->row(0).cells[kColumnState], std::string("已签收"));
        QCOMPARE(rows->row(1).cells[kColumnTime], std::string("2026-12-01 18:00:00"));
        QVERIFY(rows->row(2).lastGood == nullptr);

        testing::runQuery(*window, "SIGNED1\nDELIVER1\nNOSUCH");
        QVERIFY(rows->row(1).lastGood == nullptr);
        QVERIFY(!rows->isChanged(0));
        QVERIFY(rows->isChanged(1));
        QVERIFY(probe(*window).reminderWindow()->reminderText().contains(kDigest));
    }

    // Whether a run went through its list is the engine's word: a stop asked for after the
    // last answer came (the window busy meanwhile) stops nothing, and an automatic run
    // keeps its carried rows.
    void stopAfterTheLastAnswerStopsNothing() {
        const QString log = dir_.filePath(QStringLiteral("requests.jsonl"));
        testing::SimServer sim({QStringLiteral("--scenario"),
                                testing::twoParcelScenarioFile(dir_.path()),
                                QStringLiteral("--log"), log});
        QVERIFY(sim.running());
        auto window = makeWindow(nullptr, std::nullopt, sim.config());
        window->findChild<QSpinBox*>(QStringLiteral("编辑框_跳过分钟"))->setValue(0);
        testing::runQuery(*window, "SIGNED1\nDELIVER1");

        QSignalSpy finished(window.get(), &MainWindow::queryFinished);
        QFile::remove(log);
        window->startAutomaticQuery();  // SIGNED1 is carried, DELIVER1 asked about
        // The window thread is held (as by a long repaint) until the service has answered
        // the last request and a while after, so the run ends before the stop is seen.
        QElapsedTimer waited;
        waited.start();
        while (!lastRequestSeen(log, "DELIVER1") && waited.elapsed() < 20000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        window->stopQuery();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);

        QVERIFY2(!statusText(*window).startsWith(QStringLiteral("已停止")),
                 qPrintable(statusText(*window)));
        const ResultsModel* rows = probe(*window).fullResults();
        QCOMPARE(rows->rowCount(), 2);
        QVERIFY(rows->isCarried(0));
        QCOMPARE(rows->row(0).cells[kColumnNumber], std::string("SIGNED1"));
    }

    // Quitting during a run keeps the rows it finished in the results file, as a stopped
    // run's are kept.
    void quittingDuringARunKeepsItsRows() {
        const QString scenario = dir_.filePath(QStringLiteral("slow.json"));
        QFile file(scenario);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"demo": false, "numbers": {"SLOW1": {"latencyMs": 30000},
            "FAST1": {"pages": {"alpha": {"events": [["2026-12-01", "08:00:00", "已揽收"]]}}}}})");
        file.close();
        testing::SimServer sim({QStringLiteral("--scenario"), scenario});
        QVERIFY(sim.running());
        auto window = makeWindow(nullptr, std::nullopt, sim.config());
        window->setWaybillText(QStringLiteral("FAST1\nSLOW1"));
        window->startQuery();
        QTRY_VERIFY_WITH_TIMEOUT(probe(*window).fullResults()->rowCount() == 1, 30000);
        window.reset();  // SLOW1 still being asked about

        const ResultsLoad load = loadResults(fsPath(resultsPath()), WallClock::now());
        QCOMPARE(load.status, ResultsLoadStatus::Ok);
        QCOMPARE(load.results.rows.size(), std::size_t(1));
        QCOMPARE(load.results.rows[0].row.cells[kColumnNumber], std::string("FAST1"));
    }

    // With the rule ticked off an automatic run asks about every number.
    void skipRuleCanBeTurnedOff() {
        auto window = makeWindow();
        window->findChild<QCheckBox*>(QStringLiteral("选择框_自动查询跳过"))->click();
        testing::runQuery(*window, "SIGNED1");
        QSignalSpy finished(window.get(), &MainWindow::queryFinished);
        window->startAutomaticQuery();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QCOMPARE(probe(*window).fullResults()->rowCount(), 1);
        QVERIFY(!probe(*window).fullResults()->isCarried(0));
        QVERIFY(!statusText(*window).contains(QStringLiteral("未重新查询")));
    }

    // A results file that is not ours: the window starts empty with a note, and the file
    // is moved aside rather than overwritten by the next run.
    void foreignFileIsSetAside() {
        QFile file(resultsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"not\": \"ours\"}");
        file.close();

        auto window = makeWindow();
        QCOMPARE(probe(*window).fullResults()->rowCount(), 0);
        QVERIFY2(statusText(*window).startsWith(QStringLiteral("上次的查询结果")),
                 qPrintable(statusText(*window)));
        QVERIFY(!QFile::exists(resultsPath()));
        const QStringList aside =
            QDir(dir_.path())
                .entryList({QFileInfo(resultsPath()).fileName() + QStringLiteral(".damaged-*")});
        QCOMPARE(aside.size(), 1);
    }

    // A results file that cannot be written (its folder is a file here; a full disk or a
    // read-only folder alike) is told in the status line, with the reason.
    void failedSaveIsShownInTheStatusLine() {
        const QString blocker = dir_.filePath(QStringLiteral("blocker"));
        writeBlocker(blocker);
        auto window = makeWindow(nullptr, blocker + QStringLiteral("/last-results.json"));
        testing::runQuery(*window, "SIGNED1");
        QTRY_VERIFY2(statusText(*window).startsWith(QStringLiteral("查询结果未能保存到 ")),
                     qPrintable(statusText(*window)));
        QVERIFY2(statusText(*window).contains(QStringLiteral("（文件夹路径是一个文件）")),
                 qPrintable(statusText(*window)));
        QFile::remove(blocker);
    }

    // The failure is told once, not after every run, and again once a save has worked.
    void failedSaveIsToldOnce() {
        const QString blocker = dir_.filePath(QStringLiteral("blocker"));
        writeBlocker(blocker);
        ResultsKeeper keeper(blocker + QStringLiteral("/last-results.json"));
        QSignalSpy told(&keeper, &ResultsKeeper::saveFailed);
        const auto saveAndSettle = [&keeper] {
            keeper.save(SavedResults{WallClock::now(), {}});
            keeper.finish();
            QCoreApplication::sendPostedEvents(&keeper);
        };
        saveAndSettle();
        saveAndSettle();
        QCOMPARE(told.size(), 1);
        QFile::remove(blocker);
        saveAndSettle();
        QVERIFY(QFile::exists(blocker + QStringLiteral("/last-results.json")));
        QDir(blocker).removeRecursively();
        writeBlocker(blocker);
        saveAndSettle();
        QCOMPARE(told.size(), 2);
        QFile::remove(blocker);
    }

    // Without a results path nothing is read or written.
    void emptyPathKeepsNothing() {
        auto window = makeWindow(nullptr, QString());
        testing::runQuery(*window, "SIGNED1");
        window.reset();
        QVERIFY(!QFile::exists(resultsPath()));
    }

private:
    QString resultsPath() const { return dir_.filePath(QStringLiteral("last-results.json")); }

    // A plain file where the results file's folder should be.
    static void writeBlocker(const QString& path) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a folder");
    }

    static bool lastRequestSeen(const QString& log, const char* number) {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) &&
               file.readAll().contains(QByteArray("queryDetail.php?com=alpha&nu=") + number);
    }

    std::unique_ptr<MainWindow> makeWindow(int* balloons = nullptr,
                                           std::optional<QString> results = std::nullopt,
                                           std::optional<ServiceConfig> config = std::nullopt) {
        MainWindowServices services{config.value_or(sim_->config()), &messages_,
                                    dir_.filePath(QStringLiteral("list.txt")),
                                    [balloons] { return balloons != nullptr; }};
        services.resultsPath = results.value_or(resultsPath());
        // The day after the scenario's events: no parcel is 疑似滞留 yet, whatever day it is.
        services.clock = [] { return *parseServiceTime("2026-12-03 12:00:00"); };
        if (balloons != nullptr) {
            services.makeTrayIcon = [balloons](QMenu*) {
                return std::make_unique<testing::CountingTrayIcon>(*balloons, kDigest);
            };
        }
        auto window = std::make_unique<MainWindow>(std::move(services));
        window->startUp();
        return window;
    }

    static QString statusText(const MainWindow& window) {
        return window.findChild<QLabel*>(QStringLiteral("标签_查询状态"))->text();
    }

    // Rewrites the kept DELIVER1 row as it looked before its last event.
    void ageDeliveringRow() {
        ResultsLoad load = loadResults(fsPath(resultsPath()), WallClock::now());
        QCOMPARE(load.status, ResultsLoadStatus::Ok);
        for (QueriedRow& kept : load.results.rows) {
            if (kept.row.cells[kColumnNumber] == "DELIVER1") {
                kept.row.cells[kColumnTime] = "2026-12-01 18:00:00";
                kept.row.cells[kColumnRecord] = "【甲地】已揽收";
            }
        }
        QCOMPARE(saveResults(fsPath(resultsPath()), load.results), std::string());
    }

    QTemporaryDir dir_;
    std::unique_ptr<testing::SimServer> sim_;
    testing::RecordingMessageSink messages_;
};

QTEST_MAIN(KeptResultsTest)
#include "kept_results_test.moc"
