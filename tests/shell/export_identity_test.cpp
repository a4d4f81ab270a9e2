// The window's export and tarnelo-cli's export of the same rows are the same file, byte for
// byte: both front ends write one workbook format with one set of column widths.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "main_window_probe.h"
#include "shell/results_view/list_commands.h"
#include "shell/window/main_window.h"
#include "shell_test_support.h"

using namespace tarnelo;

namespace {

// Returns an empty array when the file cannot be opened, so a missing export reads as empty rather
// than raising an error.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Counts as success only if the file opens and every byte is written; a short write returns false.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

class ExportIdentityTest : public QObject {
    Q_OBJECT

private slots:
    void windowAndCliExportTheSameBytes() {
        // An empty path means the command-line program is absent, so the test is skipped rather
        // than failed.
        if (testing::cliPath().empty()) {
            QSKIP("tarnelo-cli is not built");
        }
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString scenario = testing::twoParcelScenarioFile(dir.path());
        testing::SimServer sim({QStringLiteral("--scenario"), scenario});
        QVERIFY2(sim.running(), "tracking-sim did not start");

        // Both front ends get this same text in the same order, so their rows can match byte for
        // byte.
        const QString numbers = QStringLiteral("SIGNED1\nDELIVER1\nNOSUCH");
        const QString windowFile = dir.filePath(QStringLiteral("window.xls"));
        const QString cliFile = dir.filePath(QStringLiteral("cli.xls"));

        testing::RecordingMessageSink messages;
        MainWindowServices services;
        services.config = sim.config();
        services.messages = &messages;
        services.waybillListPath = dir.filePath(QStringLiteral("快递单号.txt"));
        services.trayAvailable = [] { return false; };
        // The save dialog is replaced by a callback that always returns windowFile, so the export
        // runs with no user.
        services.chooseExportFile = [&windowFile](QWidget*) { return windowFile; };
        MainWindow window(std::move(services));
        window.startUp();
        window.setWaybillText(numbers);
        QSignalSpy finished(&window, &MainWindow::queryFinished);
        window.startQuery();
        // Waits up to 30 s for the run to finish before exporting; exporting earlier could write
        // only part of the rows.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        probe(window).listCommands().exportResults();
        QVERIFY(QFile::exists(windowFile));

        const QString list = dir.filePath(QStringLiteral("list.txt"));
        // The CLI reads its numbers from this file, holding the UTF-8 bytes of the same text.
        QVERIFY(writeBytes(list, numbers.toUtf8()));
        QProcess cli;
        cli.setProgram(QString::fromStdString(testing::cliPath()));
        // All three hosts point at the one simulator, so both front ends get the same answers.
        cli.setArguments({QStringLiteral("--main-host"), sim.address(),
                          QStringLiteral("--wechat-host"), sim.address(),
                          QStringLiteral("--mobile-host"), sim.address(),
                          QStringLiteral("--format"), QStringLiteral("tsv"),
                          QStringLiteral("--export"), cliFile, list});
        cli.start();
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);

        const QByteArray fromWindow = readBytes(windowFile);
        const QByteArray fromCli = readBytes(cliFile);
        // Without this check, two unreadable files would both read as empty, compare equal and
        // pass.
        QVERIFY(!fromWindow.isEmpty());
        QVERIFY(fromWindow == fromCli);
    }
};

QTEST_MAIN(ExportIdentityTest)
#include "export_identity_test.moc"
