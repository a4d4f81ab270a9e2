#pragma once
// MainWindow: the program's one main window. It owns the waybill input and its list file,
// starts batch queries (run on a worker thread; finished rows are applied here as they
// arrive), shows the results, the status line and the tray blink, and feeds the reminder
// window. It is drawn by the skin, tucks itself away at a screen edge and lives beside a
// tray icon. With a system tray the title bar's × hides it there; without one it ends the
// program.

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/queried_row.h"
#include "engine/result_row.h"
#include "engine/service_config.h"
#include "results/run_rows.h"
#include "shell/automation/window_automation.h"
#include "shell/list_file/waybill_box_filler.h"
#include "shell/list_file/waybill_list_saver.h"
#include "shell/run/run_reports.h"
#include "shell/tray/tray_controller.h"
#include "shell/window/edge_auto_hide.h"
#include "shell/window/main_window_ui.h"

namespace tarnelo {

class AppearanceDialogs;
struct CarrierChoice;
class AppearanceSettings;
class MessageSink;
class SkinEngine;
class ProgressAnimation;
class QueryRunner;
class ReminderWindow;
class ResultsModel;
class FilterProxyModel;
class BatchSummaryBar;
class KeptSettings;
class LabelColumn;
class ListCommands;
class WindowStretch;
class ResultsKeeper;
class ResultsLists;
class AutoQueryHost;

struct MainWindowServices {
    ServiceConfig config;
    MessageSink* messages = nullptr;  // not owned; outlives the window
    QString waybillListPath;          // defaultWaybillListPath() in the program
    // Whether the desktop has a system tray; QSystemTrayIcon's answer when empty.
    std::function<bool()> trayAvailable;
    // Connection probe, feed reads and browser for the window's own background work.
    AutomationServices automation = {};
    // Where an export is saved; the save dialog when empty.
    std::function<QString(QWidget* parent)> chooseExportFile = {};
    // The tray icon; a QSystemTrayIcon when empty.
    TrayIconFactory makeTrayIcon = {};
    // Pointer position and screen width for edge auto-hide; the real ones when empty.
    EdgeDesktop edgeDesktop = {};
    // The colour and file dialogs of the appearance settings; the real ones when empty.
    std::shared_ptr<AppearanceDialogs> appearanceDialogs = {};
    // The INI file the settings are kept in between starts (defaultSettingsPath() in the
    // program); empty keeps nothing.
    QString settingsPath = {};
    // The file the rows of the last run are kept in between starts (defaultResultsPath()
    // in the program); empty keeps nothing.
    QString resultsPath = {};
    // The window's clock: ages of kept answers, the automatic run's plan, the 疑似滞留
    // rule, the time stamps of kept results; WallClock::now when empty.
    std::function<WallClock::time_point()> clock = {};
};

class MainWindow : public QWidget {
    Q_OBJECT

public:
    explicit MainWindow(MainWindowServices services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The creation sequence, run once after construction and before the window is shown:
    // list visibility, window height, the edge auto-hide state, automatic querying on, the
    // waybill list restored from its file, the reminder window parked below the screen.
    void startUp();

    // What the window does on its own: the automatic re-query, the announcement feeds, the
    // start-up connection check (the program ends when that fails), the working-set timer.
    WindowAutomation& automation() const { return *automation_; }

    // Sets the input box's text as the program (not the user) does: the file is not saved.
    void setWaybillText(const QString& text);
    QString waybillText() const;

public slots:
    // The query request of the query button and of the scheduler. Ignored while a run is
    // in progress.
    void startQuery();
    // The scheduler's run: as startQuery, but numbers signed for or answered a few minutes
    // ago (the setting on the settings page) are not asked again; their previous rows are
    // shown in their places, marked as carried over.
    void startAutomaticQuery();
    // Ends the run in progress after the request in flight; its finished rows stay.
    void stopQuery();

signals:
    // A query request was accepted and is about to validate its input: the moment the
    // announcement notice is read into the title (never waited for).
    void queryStarting();
    // A run ended and the controls are usable again.
    void queryFinished(int numberCount);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class MainWindowProbe;  // tests and benchmarks only (tests/shell/main_window_probe.h)

    bool isQueryRunning() const;
    // Whether a menu, a dialog, the filter window or the history tip of ours is open: the
    // window does not tuck itself away meanwhile.
    bool ownWindowOpen() const;
    // The carrier list as a run last loaded it; empty before that.
    const QList<CarrierChoice>& loadedCarriers() const;
    void connectControls();
    void showListForFilter();
    void setRunControls(bool running);
    void endRefusedQuery();
    // Takes what the run reported since the last look into pendingRows_ and pendingProgress_.
    void takeRunReports();
    // At each frame of the progress animation: the progress text, and the rows that arrived
    // since the last frame (those that would land out of sight wait up to two seconds).
    void showFrame();
    bool rowsWouldLandOutOfSight() const;
    void showPendingProgress();
    // Shows every row and the progress text that arrived since the last frame.
    void addPendingRows();
    void onRunEnded(int numberCount, bool stopped);
    void reapplyQuickFilter();
    void showKeptResults();
    // The numbers an automatic run asks about (all of `numbers` unless the skip rule leaves
    // some out) and, per number of `list`, the earlier row standing in for a left-out one.
    QString planAutomaticRun(const QString& numbers, const std::vector<std::string>& list,
                             std::vector<std::optional<QueriedRow>>& carried);
    void keepRunResults(const std::vector<ResultRow>& shown, bool stopped);
    // At the window's end during a run: the rows that run finished go to the results file
    // as a stopped run's do, with nothing else shown or told.
    void keepRowsOfClosingRun(bool stopped);
    void tellChanges(const std::vector<bool>& changed);
    // A notice for the bottom-right corner: a tray balloon, or a line of the reminder when
    // that is up or there is no tray.
    void tellInTheCorner(const QString& text);
    bool quickFilterSelected() const;
    void loadWaybillListInBackground();
    // Flags the 疑似滞留 rows of the full list anew, at this moment, with the days set.
    void applyStaleRule();
    // Gives rows of this run, the first at list position `first`, their lines' labels.
    void labelRunRows(std::vector<ResultRow>& rows, size_t first) const;
    // A click on a group of the summary bar: its quick filter, or its rows alone.
    void showBatchGroup(int group);

    MainWindowServices services_;
    MainWindowUi ui_;
    std::unique_ptr<WaybillListSaver> waybillSaver_;
    ResultsModel* fullResults_ = nullptr;
    FilterProxyModel* filteredResults_ = nullptr;
    ProgressAnimation* animation_ = nullptr;
    QueryRunner* runner_ = nullptr;
    std::unique_ptr<ReminderWindow> reminder_;
    std::unique_ptr<SkinEngine> skin_;
    std::unique_ptr<EdgeAutoHide> edgeAutoHide_;
    std::unique_ptr<TrayController> tray_;
    std::unique_ptr<AppearanceSettings> appearance_;
    std::unique_ptr<KeptSettings> keptSettings_;
    std::unique_ptr<ResultsKeeper> resultsKeeper_;
    // The rows of the previous run (or of the results file at start), what a run's rows
    // are compared with.
    std::vector<QueriedRow> previousResults_;
    // The rows of the run in progress or the last one, carried rows in their places.
    RunRows runRows_;
    // The whole list of the run in progress or the last one, in order.
    std::vector<std::string> runNumbers_;
    // The label of each line of that list, in order ("" for a line of one cell).
    std::vector<std::string> runLabels_;
    // The run in progress is the scheduler's, and how many numbers it leaves out.
    bool automaticRun_ = false;
    size_t runSkipped_ = 0;
    bool settingWaybillText_ = false;
    // A long list file is read on a worker and put into the box in slices after start-up;
    // meanwhile the box is read-only, nothing is saved and queries wait.
    bool waybillLoading_ = false;
    WaybillBoxFiller* waybillFiller_ = nullptr;
    bool toldOfTucking_ = false;  // the first tuck after the start showed where the window went
    // The number of waybill numbers of the current or last run; the auto-query scheduler
    // compares it with the row count of 超级列表框1 and sets it back to 0.
    int expectedRowCount_ = 0;
    // Whether the user asked the run in progress to stop (the engine says whether it did).
    bool stopRequested_ = false;
    bool closing_ = false;            // the window is going away: a run's end only keeps its rows
    bool carrierListFailed_ = false;  // this run's rows carry no carrier name
    // Rows and progress taken from the run and not shown yet; shown with the next animation
    // frame (addPendingRows).
    std::vector<ResultRow> pendingRows_;
    QElapsedTimer outOfSightRowsAdded_;  // when rows were last added below the visible ones
    std::optional<RunReports::Progress> pendingProgress_;  // the number a run asks about now
    // The two results lists and which one the user sees; every list command, the history
    // tip and the export act on the shown one.
    std::unique_ptr<ResultsLists> lists_;
    std::unique_ptr<AutoQueryHost> queryHost_;
    std::unique_ptr<WindowAutomation> automation_;
    std::unique_ptr<ListCommands> listCommands_;
    LabelColumn* labelColumn_ = nullptr;     // the 标签 column of both lists
    BatchSummaryBar* summaryBar_ = nullptr;  // the batch at a glance, under the quick filters
    WindowStretch* stretch_ = nullptr;
};

}  // namespace tarnelo
