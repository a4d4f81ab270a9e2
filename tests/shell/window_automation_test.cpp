// The main window's own background work, wired: the start-up connection check, the feeds
// in the title and the version labels, the browser guard on the update label and the
// tutorial button, and the auto-query countdown driving a real query.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "main_window_probe.h"
#include "shell/results_view/results_model.h"
#include "shell/widgets/clickable_label.h"
#include "shell/widgets/message_sink.h"
#include "shell/window/main_window.h"
#include "support/test_locations.h"

using namespace tarnelo;

namespace {

const QString kProgram = QStringLiteral("Tarnelo快递跟踪助手");

class Messages : public MessageSink {
public:
    void information(QWidget*, const QString& text, const QString& caption) override {
        shown << caption + text;
    }
    bool askYesNo(QWidget*, const QString& text, const QString& caption) override {
        shown << caption + text;
        return answerYes;
    }
    QStringList shown;
    bool answerYes = false;
};

class FixedProbe : public ConnectivityProbe {
public:
    explicit FixedProbe(bool connected) : connected_(connected) {}
    bool isConnected() override { return connected_; }

private:
    bool connected_;
};

// tracking-sim on a free loopback port, optionally with a scenario.
class Sim {
public:
    explicit Sim(const QByteArray& scenario = {}) {
        QStringList arguments{QStringLiteral("--port"), QStringLiteral("0")};
        if (!scenario.isEmpty()) {
            QFile file(dir_.filePath(QStringLiteral("scenario.json")));
            if (file.open(QIODevice::WriteOnly)) {
                file.write(scenario);
            }
            arguments << QStringLiteral("--scenario") << file.fileName();
        }
        process_.start(QString::fromStdString(testing::trackingSimPath()), arguments);
        QByteArray line;
        while (!line.contains('\n') && process_.waitForReadyRead(10000)) {
            line += process_.readAllStandardOutput();
        }
        const auto match = QRegularExpression(QStringLiteral("listening on (127\\.0\\.0\\.1:\\d+)"))
                               .match(QString::fromUtf8(line));
        host_ = match.hasMatch() ? match.captured(1).toStdString() : std::string();
    }
    ~Sim() {
        process_.terminate();
        process_.waitForFinished(5000);
    }
    bool running() const { return !host_.empty(); }
    ServiceConfig config() const {
        ServiceConfig config;
        config.mainHost = config.wechatHost = config.mobileHost = host_;
        config.startupFeed = "http://" + host_ + "/feed/startup.xml";
        config.queryFeed = "http://" + host_ + "/feed/query.xml";
        config.downloadPage = "http://" + host_ + "/download.html";
        return config;
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
    std::string host_;
};

}  // namespace

class WindowAutomationTest : public QObject {
    Q_OBJECT

private slots:
    void offlineStartUpReportsAndAsksToEnd();
    void onlineStartUpInstallsTrayIcon();
    void startupFeedFillsVersionsTitleAndUpdateLabel_data();
    void startupFeedFillsVersionsTitleAndUpdateLabel();
    void queryStartReadsNoticeWithoutWaiting();
    void onlyWebAddressesOpenFromUpdateLabelAndTutorial();
    void countdownReachingZeroRunsTheQuery();
    void workingSetTimerArmedAtStartUp();

private:
    std::unique_ptr<MainWindow> makeWindow(const ServiceConfig& config, bool online = true) {
        MainWindowServices services;
        services.config = config;
        services.messages = &messages_;
        services.waybillListPath = dir_.filePath(QStringLiteral("快递单号.txt"));
        services.trayAvailable = [] { return true; };
        services.automation.connectivity = std::make_shared<FixedProbe>(online);
        services.automation.openUrl = [this](const QUrl& url) {
            opened_ << url.toString();
            return true;
        };
        return std::make_unique<MainWindow>(std::move(services));
    }
    template <typename T>
    T* child(std::unique_ptr<MainWindow>& window, const char* name) {
        return window->findChild<T*>(QString::fromUtf8(name));
    }

    QTemporaryDir dir_;
    Messages messages_;
    QStringList opened_;
};

// Offline with a remote service: the network message, then the request to end.
void WindowAutomationTest::offlineStartUpReportsAndAsksToEnd() {
    messages_.shown.clear();
    ServiceConfig remote;
    remote.mainHost = remote.wechatHost = remote.mobileHost = "tracking.example.invalid";
    auto window = makeWindow(remote, false);
    QSignalSpy failed(&window->automation(), &WindowAutomation::startupCheckFailed);
    window->startUp();
    QVERIFY(failed.wait(5000));
    QCOMPARE(
        messages_.shown,
        QStringList{QStringLiteral("网络错误：当前电脑没有联网，请在联网的情况下使用本软件！")});
    QVERIFY(!probe(*window).tray().hasIcon());
    QVERIFY(!child<QTimer>(window, "时钟1")->isActive());
    QVERIFY(!child<QTimer>(window, "时钟2")->isActive());
}

// Online (here: the service on loopback), the tray icon is added.
void WindowAutomationTest::onlineStartUpInstallsTrayIcon() {
    messages_.shown.clear();
    ServiceConfig local;
    local.mainHost = local.wechatHost = local.mobileHost = "127.0.0.1:1";
    auto window = makeWindow(local, false);
    QSignalSpy failed(&window->automation(), &WindowAutomation::startupCheckFailed);
    window->startUp();
    QTRY_VERIFY(probe(*window).tray().hasIcon());
    QCOMPARE(failed.count(), 0);
    QCOMPARE(messages_.shown, QStringList());
}

void WindowAutomationTest::startupFeedFillsVersionsTitleAndUpdateLabel_data() {
    QTest::addColumn<QByteArray>("scenario");
    QTest::addColumn<QString>("newest");
    QTest::addColumn<QString>("tutorial");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("updateShown");
    QTest::newRow("newer version") << QByteArray(R"({"feeds": {"startup": {
        "notice": "春节期间暂停揽收", "version": "正式版v1.4",
        "tutorial": "http://127.0.0.1/video.html"}}})")
                                   << "正式版v1.4"
                                   << "http://127.0.0.1/video.html"
                                   << "春节期间暂停揽收" << true;
    QTest::newRow("same version, blanks around")
        << QByteArray(R"({"feeds": {"startup": {"notice": "欢迎", "version": " 正式版v1.3　",
        "tutorial": "http://127.0.0.1/t.html"}}})")
        << " 正式版v1.3　"
        << "http://127.0.0.1/t.html"
        << "欢迎" << false;
    QTest::newRow("no notice, no version")
        << QByteArray(
               R"({"feeds": {"startup": {"notice": null, "version": null, "tutorial": null}}})")
        << ""
        << "" << kProgram << false;
    QTest::newRow("unreadable feed")
        << QByteArray(R"({"feeds": {"startup": {"fault": "http500"}}})") << ""
        << "" << kProgram << false;
}

// The start-up feed lands in the labels and the title once read; the update label shows
// only for a different newest version.
void WindowAutomationTest::startupFeedFillsVersionsTitleAndUpdateLabel() {
    QFETCH(QByteArray, scenario);
    QFETCH(QString, newest);
    QFETCH(QString, tutorial);
    QFETCH(QString, title);
    QFETCH(bool, updateShown);
    Sim sim(scenario);
    QVERIFY(sim.running());
    auto window = makeWindow(sim.config());
    window->startUp();
    auto* newestLabel = child<QLabel>(window, "透明标签5");
    QTRY_COMPARE(newestLabel->text(), newest);
    QCOMPARE(child<QLineEdit>(window, "编辑框_教程网址")->text(), tutorial);
    QTRY_COMPARE(window->windowTitle(), title);
    QCOMPARE(child<QLabel>(window, "透明标签3")->text(), QStringLiteral("正式版v1.3"));
    QCOMPARE(child<ClickableLabel>(window, "透明标签_下载新版本")->isVisibleTo(window.get()),
             updateShown);
}

// A query start puts the query feed's notice in the title; a stalled feed holds up
// neither the query nor the window, and an unreadable one leaves the program's name.
void WindowAutomationTest::queryStartReadsNoticeWithoutWaiting() {
    Sim sim(R"({"feeds": {"startup": {"notice": "启动公告"}, "query": {"notice": "查询公告"}}})");
    QVERIFY(sim.running());
    auto window = makeWindow(sim.config());
    window->startUp();
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("启动公告"));
    window->setWaybillText(QStringLiteral("FEEDTEST1"));
    QSignalSpy finished(window.get(), &MainWindow::queryFinished);
    window->startQuery();
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("查询公告"));
    QVERIFY(finished.count() == 1 || finished.wait(10000));

    Sim stalled(R"({"feeds": {"query": {"fault": "stall"}}})");
    QVERIFY(stalled.running());
    auto slow = makeWindow(stalled.config());
    slow->setWaybillText(QStringLiteral("FEEDTEST2"));
    QSignalSpy slowFinished(slow.get(), &MainWindow::queryFinished);
    slow->startQuery();
    QVERIFY(slowFinished.wait(4000));  // well before the feed's own time-out
    QCOMPARE(slow->windowTitle(), kProgram);
}

// Update label and tutorial button open http(s) addresses only.
void WindowAutomationTest::onlyWebAddressesOpenFromUpdateLabelAndTutorial() {
    ServiceConfig config;
    config.downloadPage = "http://127.0.0.1:1/download.html";
    auto window = makeWindow(config);
    opened_.clear();
    auto* tutorialButton = child<QPushButton>(window, "按钮_点击观看视频教程");
    auto* tutorialBox = child<QLineEdit>(window, "编辑框_教程网址");
    tutorialButton->click();  // design text "暂时无视频"
    tutorialBox->setText(QStringLiteral("file:///etc/passwd"));
    tutorialButton->click();
    tutorialBox->setText(QStringLiteral("http://127.0.0.1:1/video.html"));
    tutorialButton->click();
    QTest::mousePress(child<ClickableLabel>(window, "透明标签_下载新版本"), Qt::LeftButton);
    QCOMPARE(opened_, (QStringList{QStringLiteral("http://127.0.0.1:1/video.html"),
                                   QStringLiteral("http://127.0.0.1:1/download.html")}));
}

// Ticking the box with a one-minute interval (kept despite the warning) counts down, runs
// the query when the countdown reaches zero, and starts the full interval again once the
// rows are in. All but the last second are ticked by hand, the last by the real timer.
void WindowAutomationTest::countdownReachingZeroRunsTheQuery() {
    Sim sim;
    QVERIFY(sim.running());
    auto window = makeWindow(sim.config());
    window->startUp();
    window->setWaybillText(QStringLiteral("AUTOQUERY1\r\nAUTOQUERY2"));
    auto* box = child<QCheckBox>(window, "选择框_自动查询");
    box->click();  // off
    child<QLineEdit>(window, "编辑框_自动查询")->setText(QStringLiteral("1"));
    messages_.shown.clear();
    messages_.answerYes = false;
    QSignalSpy finished(window.get(), &MainWindow::queryFinished);
    box->click();  // on: asks, "No" keeps it
    QCOMPARE(messages_.shown.size(), 1);
    QCOMPARE(child<QLabel>(window, "标签_倒计时秒")->text(), QStringLiteral("60"));
    // The start-up watch finds its 0 of 0 rows and sets the full interval once more.
    QTRY_VERIFY(!child<QTimer>(window, "时钟2")->isActive());
    AutoQueryScheduler& scheduler = window->automation().scheduler();
    QVERIFY(scheduler.countdown() > 1);
    while (scheduler.countdown() > 1) {
        scheduler.countdownTick();
    }
    QCOMPARE(child<QLabel>(window, "标签_倒计时秒")->text(), QStringLiteral("1"));
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.at(0).at(0).toInt(), 2);
    QCOMPARE(probe(*window).fullResults()->rowCount(), 2);
    // The next countdown starts from the full interval as the run ends.
    QCOMPARE(child<QLabel>(window, "标签_倒计时秒")->text(), QStringLiteral("60"));
}

void WindowAutomationTest::workingSetTimerArmedAtStartUp() {
    auto window = makeWindow(ServiceConfig{});
    QVERIFY(!window->automation().workingSetTimer().isActive());
    window->startUp();
    QVERIFY(window->automation().workingSetTimer().isActive());
    QCOMPARE(window->automation().workingSetTimer().interval(), 1000);
}

QTEST_MAIN(WindowAutomationTest)
#include "window_automation_test.moc"
