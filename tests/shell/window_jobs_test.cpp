// 同时查询 in the window: with several jobs the numbers' requests overlap at the service,
// yet the rows come in list order and are the rows of one job; with one job each number's
// requests end before the next number's begin.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <vector>

#include "main_window_probe.h"
#include "results/row_texts.h"
#include "shell/results_view/results_model.h"
#include "shell/window/main_window.h"
#include "shell_test_support.h"

using namespace tarnelo;

namespace {

constexpr int kNumberCount = 6;

QString number(int i) {
    return QStringLiteral("JOB%1").arg(i);
}

// Every number is known; the first answers slowly, so that with several jobs the numbers
// after it are asked about before it is done.
QByteArray scenario() {
    QByteArray numbers;
    for (int i = 0; i < kNumberCount; ++i) {
        numbers += QStringLiteral(R"(%1"%2": {%3"detect": ["alpha"], "pages": {"alpha": {"events": [
            ["2026-12-0%4", "08:00:00", "【甲地】已揽收 %2"]]}}})")
                       .arg(i == 0 ? "" : ",", number(i),
                            i == 0 ? QStringLiteral(R"("latencyMs": 300, )") : QString())
                       .arg(1 + i)
                       .toUtf8();
    }
    return R"({"carriers": [{"code": "alpha", "name": "阿尔法快递"}], "demo": false, "numbers": {)" +
           numbers + "}}";
}

}  // namespace

class WindowJobsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QFile file(dir_.filePath(QStringLiteral("jobs.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(scenario());
        file.close();
        sim_ = std::make_unique<testing::SimServer>(QStringList{
            QStringLiteral("--scenario"), file.fileName(), QStringLiteral("--log"), logPath()});
        QVERIFY2(sim_->running(), "tracking-sim did not start");
    }
    void cleanupTestCase() { sim_.reset(); }

    void severalJobsOverlapAndKeepListOrder() {
        const std::vector<std::vector<std::string>> oneJob = run(1);
        QVERIFY(!overlapped());
        const std::vector<std::vector<std::string>> fourJobs = run(4);
        QVERIFY(overlapped());

        QCOMPARE(fourJobs.size(), std::size_t{kNumberCount});
        for (int i = 0; i < kNumberCount; ++i) {
            QCOMPARE(QString::fromStdString(fourJobs[std::size_t(i)][kColumnNumber]), number(i));
        }
        QVERIFY(fourJobs == oneJob);
    }

private:
    QString logPath() const { return dir_.filePath(QStringLiteral("requests.log")); }

    // One run of the whole list with `jobs` numbers at once; the cells of its rows.
    std::vector<std::vector<std::string>> run(int jobs) {
        testing::RecordingMessageSink messages;
        MainWindowServices services{sim_->config(), &messages,
                                    dir_.filePath(QStringLiteral("list.txt")),
                                    [] { return false; }};
        MainWindow window(std::move(services));
        window.startUp();
        probe(window).ui().jobsBox->setValue(jobs);
        QStringList list;
        for (int i = 0; i < kNumberCount; ++i) {
            list << number(i);
        }
        logStart_ = logLines().size();
        testing::runQuery(window, list.join(QLatin1Char('\n')));
        std::vector<std::vector<std::string>> rows;
        for (const ResultRow& row : probe(window).fullResults()->rows()) {
            rows.emplace_back(row.cells.begin(), row.cells.end());
        }
        return rows;
    }

    QStringList logLines() const {
        QFile file(logPath());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Whether, in the last run, the second number was asked about before the slow first
    // number's detail page was.
    bool overlapped() const {
        const QStringList lines = logLines();
        qsizetype firstDetail = -1;
        qsizetype secondDetection = -1;
        for (qsizetype i = logStart_; i < lines.size(); ++i) {
            const QString path =
                QJsonDocument::fromJson(lines[i].toUtf8()).object().value("path").toString();
            if (firstDetail < 0 && path.endsWith(QStringLiteral("nu=") + number(0))) {
                firstDetail = i;
            }
            if (secondDetection < 0 && path.endsWith(QStringLiteral("num=") + number(1))) {
                secondDetection = i;
            }
        }
        return firstDetail >= 0 && secondDetection >= 0 && secondDetection < firstDetail;
    }

    QTemporaryDir dir_;
    std::unique_ptr<testing::SimServer> sim_;
    qsizetype logStart_ = 0;
};

QTEST_MAIN(WindowJobsTest)
#include "window_jobs_test.moc"
