// A carrier the user picks for a number (指定快递公司…) is kept in the settings file, not in
// the list file, and that number skips detection in the next runs until the choice is cleared.

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <functional>
#include <memory>

#include "main_window_probe.h"
#include "shell/results_view/carrier_choice_dialog.h"
#include "shell/results_view/list_commands.h"
#include "shell/results_view/results_lists.h"
#include "shell/results_view/results_model.h"
#include "shell/settings/kept_settings.h"
#include "shell/window/main_window.h"
#include "shell_test_support.h"

using namespace tarnelo;

// A single tracking-sim process serves every test slot. Every window built by makeWindow uses the
// same temporary directory, so list.txt, settings.ini and requests.log persist across windows and
// slots within one run.
class CarrierOverrideTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        const QString scenario = testing::twoParcelScenarioFile(dir_.path());
        // The sim writes each request it gets to requests.log in the temporary directory. The test
        // learns which numbers were sent for detection by reading what the log gained during a
        // run.
        sim_ = std::make_unique<testing::SimServer>(QStringList{
            QStringLiteral("--scenario"), scenario, QStringLiteral("--log"), logPath()});
        QVERIFY2(sim_->running(), "tracking-sim did not start");
    }
    void cleanupTestCase() { sim_.reset(); }

    // Before any run has loaded the carrier list the dialog says so and offers nothing.
    void dialogWithoutALoadedListSaysSo() {
        // An empty carrier list stands for the state before any run has loaded one.
        CarrierChoiceDialog dialog(QStringLiteral("SIGNED1"), {});
        QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("标签_列表未载入")) != nullptr);
        QCOMPARE(dialog.findChild<QListWidget*>()->count(), 0);
        QVERIFY(dialog.chosenCode().isEmpty());
    }

    // The search line narrows the list by name or code, either case.
    void searchNarrowsTheList_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("codes");
        // An empty search keeps all three entries, in the order they were given to the dialog.
        QTest::newRow("nothing typed") << QString() << QStringList{"alpha", "beta", "gamma"};
        QTest::newRow("by name") << QStringLiteral("贝塔") << QStringList{"beta"};
        QTest::newRow("by code, other case") << QStringLiteral("GAM") << QStringList{"gamma"};
        QTest::newRow("no match") << QStringLiteral("zzz") << QStringList{};
    }
    void searchNarrowsTheList() {
        QFETCH(QString, search);
        QFETCH(QStringList, codes);
        CarrierChoiceDialog dialog(
            QStringLiteral("SIGNED1"),
            {{"alpha", "阿尔法快递"}, {"beta", "贝塔快递"}, {"gamma", "伽马物流"}});
        QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("标签_列表未载入")) == nullptr);
        // The list is read right after this call, with no event loop turn between, so setting the
        // text must refilter it at once.
        dialog.findChild<QLineEdit*>(QStringLiteral("编辑框_搜索快递公司"))->setText(search);
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("列表框_快递公司"));
        QStringList shown;
        for (int i = 0; i < list->count(); ++i) {
            // Each entry carries its carrier code under Qt::UserRole, so the comparison is by
            // code, not by the shown name.
            shown << list->item(i)->data(Qt::UserRole).toString();
        }
        QCOMPARE(shown, codes);
    }

    // Picked from the menu after a run: kept across a restart, never in the list file; the
    // next run asks no detection for that number, and after clearing it asks again.
    void chosenCarrierSkipsDetectionUntilCleared() {
        auto window = makeWindow();
        testing::runQuery(*window, "SIGNED1\nDELIVER1");
        // The dialog offers choices only from a loaded carrier list, so the first run must fill
        // that list before a carrier is chosen.
        QVERIFY(!probe(*window).loadedCarriers().isEmpty());

        selectRow(*window, 0);
        // chooseCarrier opens the dialog modally and blocks. The answer is therefore queued
        // beforehand and fires from inside the dialog's own event loop.
        answerDialogWith(QStringLiteral("阿尔法"));
        probe(*window).listCommands().chooseCarrier();
        QCOMPARE(probe(*window).keptSettings().carrierOverrides(),
                 (CarrierOverrides{{"SIGNED1", "alpha"}}));

        window = makeWindow();  // the choice comes back after a restart
        QCOMPARE(probe(*window).keptSettings().carrierOverrides(),
                 (CarrierOverrides{{"SIGNED1", "alpha"}}));
        // The log's size is noted so that only requests from the next run are checked. For
        // example, if the log held 1200 characters before the run, mid(1200) holds just this run's
        // lines.
        qsizetype logged = logText().size();
        testing::runQuery(*window, "SIGNED1\nDELIVER1");
        QString requests = logText().mid(logged);
        QVERIFY2(!requests.contains(QStringLiteral("num=SIGNED1")), qPrintable(requests));
        QVERIFY(requests.contains(QStringLiteral("num=DELIVER1")));
        // SIGNED1 still leads the results and has a non-empty history, so skipping detection
        // neither dropped the number nor left it untracked.
        QCOMPARE(probe(*window).fullResults()->row(0).cells[kColumnNumber], std::string("SIGNED1"));
        QVERIFY(!probe(*window).fullResults()->row(0).history.empty());
        // The list file keeps only numbers; the chosen carrier's code must not appear in it.
        QVERIFY(!readAll(dir_.filePath(QStringLiteral("list.txt"))).contains("alpha"));

        selectRow(*window, 0);
        probe(*window).listCommands().clearCarrier();
        QVERIFY(probe(*window).keptSettings().carrierOverrides().empty());
        logged = logText().size();
        testing::runQuery(*window, "SIGNED1\nDELIVER1");
        requests = logText().mid(logged);
        QVERIFY(requests.contains(QStringLiteral("num=SIGNED1")));
        // A fresh window reads settings.ini again, which shows that the cleared choice was saved
        // and not only held in memory.
        QVERIFY(probe(*makeWindow()).keptSettings().carrierOverrides().empty());
    }

private:
    std::unique_ptr<MainWindow> makeWindow() {
        MainWindowServices services{sim_->config(), &messages_,
                                    dir_.filePath(QStringLiteral("list.txt")),
                                    [] { return false; }};
        // Each window points at the same settings.ini, so building a new window acts as a restart
        // that reloads the saved choices.
        services.settingsPath = dir_.filePath(QStringLiteral("settings.ini"));
        auto window = std::make_unique<MainWindow>(std::move(services));
        window->startUp();
        return window;
    }

    static void selectRow(MainWindow& window, int row) {
        QTreeView* list = probe(window).resultsLists().shownResultsList();
        // Selecting with the Select flag adds to any existing selection. Clearing first leaves
        // only the given row selected.
        list->clearSelection();
        list->selectionModel()->select(list->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Once the dialog is up: types `search`, takes the first match and presses OK.
    static void answerDialogWith(const QString& search) {
        // A zero-delay single shot runs once control reaches an event loop, which here is the
        // modal dialog's. If no CarrierChoiceDialog is the active modal widget, nothing is
        // answered.
        QTimer::singleShot(0, [search] {
            auto* dialog = qobject_cast<CarrierChoiceDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            dialog->findChild<QLineEdit*>(QStringLiteral("编辑框_搜索快递公司"))->setText(search);
            // Row 0 is the first entry left after the search has filtered the list.
            dialog->findChild<QListWidget*>(QStringLiteral("列表框_快递公司"))->setCurrentRow(0);
            dialog->accept();
        });
    }

    static QByteArray readAll(const QString& path) {
        QFile file(path);
        // A file that cannot be opened reads as empty, so logText returns an empty string before
        // the sim has logged anything.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString logPath() const { return dir_.filePath(QStringLiteral("requests.log")); }
    QString logText() const { return QString::fromUtf8(readAll(logPath())); }

    QTemporaryDir dir_;
    std::unique_ptr<testing::SimServer> sim_;
    // Every window built by makeWindow gets a pointer to this one sink.
    testing::RecordingMessageSink messages_;
};

QTEST_MAIN(CarrierOverrideTest)
#include "carrier_override_test.moc"
