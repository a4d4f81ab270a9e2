#pragma once
// Helpers shared by the window's Qt tests: a message sink that records instead of showing
// boxes, tracking-sim started as a child process on a free loopback port, and a whole run of
// the window.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <QtTest>

#include "engine/service_config.h"
#include "net/http_fetch.h"
#include "shell/tray/tray_controller.h"
#include "shell/widgets/message_sink.h"
#include "shell/window/main_window.h"
#include "support/test_locations.h"

#ifdef Q_OS_UNIX
#include <sys/resource.h>

#include <csignal>
#endif

namespace tarnelo::testing {

// Puts `numbers` into the waybill box as the program does, starts a query and waits for the
// end of the run (a test failure after 30 s).
inline void runQuery(MainWindow& window, const QString& numbers) {
    window.setWaybillText(numbers);
    QSignalSpy finished(&window, &MainWindow::queryFinished);
    window.startQuery();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
}

// Two numbers the service knows (one signed, one out for delivery); any other number it
// does not know.
inline constexpr const char* kTwoParcelScenario = R"({
  "carriers": [{"code": "alpha", "name": "阿尔法快递"}],
  "demo": false,
  "numbers": {
    "SIGNED1": {"detect": ["alpha"], "pages": {"alpha": {"events": [
      ["2026-12-01", "08:00:00", "【甲地】已揽收"],
      ["2026-12-02", "09:30:00", "【乙地】快件已签收，签收人：本人签收"]]}}},
    "DELIVER1": {"detect": ["alpha"], "pages": {"alpha": {"events": [
      ["2026-12-02", "10:30:00", "【乙地】派件员：王五 正在为您派件"]]}}}
  }
})";

// Writes kTwoParcelScenario into `dir` and returns the file's path, for tracking-sim's
// --scenario.
inline QString twoParcelScenarioFile(const QString& dir) {
    const QString path = QDir(dir).filePath(QStringLiteral("scenario.json"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(kTwoParcelScenario);
    }
    return path;
}

struct ShownMessage {
    QString kind;  // "information", "error" or "question"
    QString text;
    QString caption;
};

class RecordingMessageSink : public MessageSink {
public:
    void information(QWidget*, const QString& text, const QString& caption) override {
        shown.push_back({QStringLiteral("information"), text, caption});
    }
    void error(QWidget*, const QString& text, const QString& caption) override {
        shown.push_back({QStringLiteral("error"), text, caption});
    }
    bool askYesNo(QWidget*, const QString& text, const QString& caption) override {
        shown.push_back({QStringLiteral("question"), text, caption});
        return answerYes;
    }
    std::vector<ShownMessage> shown;
    bool answerYes = true;
};

// A tray icon that counts the balloons of one text it is asked to show.
class CountingTrayIcon : public TrayIcon {
public:
    CountingTrayIcon(int& balloons, QString text) : balloons_(balloons), text_(std::move(text)) {}
    void setIcon(const QIcon&) override {}
    void setToolTip(const QString&) override {}
    bool showBalloon(const QString&, const QString& text) override {
        balloons_ += text == text_ ? 1 : 0;
        return true;
    }

private:
    int& balloons_;
    QString text_;
};

// tracking-sim on 127.0.0.1 with a free port; stopped when this goes away.
class SimServer {
public:
    explicit SimServer(const QStringList& extraArguments = {}) {
        process_.setProgram(QString::fromStdString(testing::trackingSimPath()));
        process_.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0")} +
                              extraArguments);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start();
        if (!process_.waitForStarted(10000)) {
            return;
        }
        QByteArray line;
        while (!line.contains('\n') && process_.waitForReadyRead(10000)) {
            line += process_.readAllStandardOutput();
        }
        const auto match =
            QRegularExpression(QStringLiteral("^listening on (127\\.0\\.0\\.1:\\d+)"))
                .match(QString::fromUtf8(line));
        if (match.hasMatch()) {
            address_ = match.captured(1);
        }
    }
    ~SimServer() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000)) {
                process_.kill();
                process_.waitForFinished(5000);
            }
        }
    }
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    bool running() const { return !address_.isEmpty(); }
    QString address() const { return address_; }  // "127.0.0.1:PORT"

    // From now on the service's answers about `number` wait until release(number): a test
    // sees the window while that number is being asked about, however fast the machine.
    // True once the simulator has confirmed.
    bool hold(const QString& number) const { return control("hold", number); }
    bool release(const QString& number) const { return control("release", number); }

    // Every host and feed of the service on this server.
    ServiceConfig config() const {
        ServiceConfig config;
        const std::string host = address_.toStdString();
        config.mainHost = host;
        config.wechatHost = host;
        config.mobileHost = host;
        config.startupFeed = "http://" + host + "/feed/startup.xml";
        config.queryFeed = "http://" + host + "/feed/query.xml";
        config.downloadPage = "http://" + host + "/download.html";
        return config;
    }

private:
    bool control(const char* action, const QString& number) const {
        HttpRequest request;
        request.url = QStringLiteral("http://%1/sim/%2?num=%3")
                          .arg(address_, QLatin1String(action),
                               QString::fromLatin1(QUrl::toPercentEncoding(number)))
                          .toStdString();
        request.method = HttpMethod::Post;
        return running() && httpFetch(request).status == 200;
    }

    QProcess process_;
    QString address_;
};

// The answers about one number held back for as long as this lives, or until release().
class HeldNumber {
public:
    HeldNumber(const SimServer& sim, QString number) : sim_(sim), number_(std::move(number)) {
        held_ = sim_.hold(number_);
    }
    ~HeldNumber() { release(); }
    HeldNumber(const HeldNumber&) = delete;
    HeldNumber& operator=(const HeldNumber&) = delete;

    bool isHeld() const { return held_; }
    void release() {
        if (held_) {
            sim_.release(number_);
            held_ = false;
        }
    }

private:
    const SimServer& sim_;
    QString number_;
    bool held_ = false;
};

#ifdef Q_OS_UNIX
// Caps the size of files this process may write, so that writing fails as on a full disk.
// Everything the process writes to files meanwhile is capped too: keep the scope short.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit capped = saved_;
        capped.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &capped);
    }
    ~FileSizeCap() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};
#endif

}  // namespace tarnelo::testing
