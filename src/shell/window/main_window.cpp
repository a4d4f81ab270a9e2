#include "shell/window/main_window.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <utility>

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTextDocument>
#include <QTreeView>

#include "engine/auto_run_skip.h"
#include "engine/batch_run.h"
#include "engine/stale_rule.h"
#include "engine/waybill_line.h"
#include "results/filter_rule.h"
#include "results/results_store.h"
#include "results/row_changes.h"
#include "results/row_texts.h"
#include "shell/list_file/waybill_input.h"
#include "shell/reminder/reminder_window.h"
#include "shell/results_view/batch_summary.h"
#include "shell/results_view/filter_proxy_model.h"
#include "shell/results_view/label_column.h"
#include "shell/results_view/list_commands.h"
#include "shell/results_view/readable_rows.h"
#include "shell/results_view/results_delegate.h"
#include "shell/results_view/results_lists.h"
#include "shell/results_view/results_model.h"
#include "shell/run/progress_animation.h"
#include "shell/run/query_runner.h"
#include "shell/run/results_keeper.h"
#include "shell/run/run_status_text.h"
#include "shell/run/stopped_run_rows.h"
#include "shell/settings/appearance_settings.h"
#include "shell/settings/kept_settings.h"
#include "shell/skin/artwork.h"
#include "shell/skin/skin_engine.h"
#include "shell/widgets/balloon_tip.h"
#include "shell/widgets/clickable_label.h"
#include "shell/widgets/message_sink.h"
#include "shell/widgets/window_placement.h"
#include "shell/window/design_rects.h"
#include "shell/window/main_window_skin.h"
#include "shell/window/window_stacking.h"
#include "shell/window/window_stretch.h"

namespace tarnelo {

namespace {

constexpr int kReminderSlideMs = 2;
// Rows that land below the visible ones are added this often during a run (see showFrame).
constexpr qint64 kOutOfSightRowsEveryMs = 2000;
// A list file larger than this is read on a worker and put into the box in slices after
// start-up (a few thousand lines load at once in well under a frame).
constexpr qint64 kWaybillListReadInBackgroundBytes = 256 * 1024;

void showResults(QTreeView* list, QAbstractItemModel* model) {
    list->setModel(model);
    list->setItemDelegate(new ResultsDelegate(list));
    for (int column = 0; column < kColumnCount; ++column) {
        list->header()->resizeSection(column, kViewColumnWidths[static_cast<size_t>(column)]);
    }
}

// What the auto-query scheduler asks of the window: its input box, the rows of 超级列表框1
// and the window's count of the numbers of the current or last run.
class WindowQueryHost final : public AutoQueryHost {
public:
    WindowQueryHost(MainWindow& window, const ResultsModel& rows, int& expectedRowCount)
        : window_(window), rows_(rows), expectedRowCount_(expectedRowCount) {}
    bool waybillTextEmpty() const override { return window_.waybillText().isEmpty(); }
    int resultRowCount() const override { return rows_.rowCount(); }
    int expectedRowCount() const override { return expectedRowCount_; }
    void setExpectedRowCount(int count) override { expectedRowCount_ = count; }
    void startQuery() override { window_.startAutomaticQuery(); }

private:
    MainWindow& window_;
    const ResultsModel& rows_;
    int& expectedRowCount_;
};

}  // namespace

MainWindow::MainWindow(MainWindowServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    Q_ASSERT(services_.messages != nullptr);
    if (!services_.trayAvailable) {
        services_.trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    }
    if (!services_.clock) {
        services_.clock = [] { return WallClock::now(); };
    }
    ui_.setupUi(this);
    skin_ = std::make_unique<SkinEngine>();
    applyMainWindowSkin(*this, ui_, *skin_);

    fullResults_ = new ResultsModel(this);
    filteredResults_ = new FilterProxyModel(fullResults_, this);
    lists_ = std::make_unique<ResultsLists>(ui_.fullList, ui_.filteredList, fullResults_,
                                            filteredResults_, ui_.statusLabel);
    showResults(ui_.fullList, fullResults_);
    showResults(ui_.filteredList, filteredResults_);
    makeListReadable(ui_.fullList, *skin_);
    makeListReadable(ui_.filteredList, *skin_);
    labelColumn_ = new LabelColumn(ui_.fullList, ui_.filteredList, fullResults_, this);
    summaryBar_ = new BatchSummaryBar(fullResults_, ui_.fullList->parentWidget());
    summaryBar_->setObjectName(QStringLiteral("状态条_本批概览"));
    summaryBar_->setAccessibleName(QStringLiteral("本批概览"));
    summaryBar_->setGeometry(design::kSummaryBar);
    connect(summaryBar_, &BatchSummaryBar::groupClicked, this,
            [this](BatchGroup group) { showBatchGroup(static_cast<int>(group)); });
    // The typed numbers sit on the same light base, so they read over any background.
    skin_->setControlBase(ui_.waybillBox, QColor(255, 255, 255, kListBaseOpacity));
    skin_->setControlTextColour(ui_.waybillBox, QColor(Qt::black));  // until the user picks one

    // A new background during a run shows behind them too.
    for (BackdropLabel* label : ui_.runLabels()) {
        connect(skin_.get(), &SkinEngine::backgroundChanged, label, &BackdropLabel::retakeBackdrop);
    }
    animation_ = new ProgressAnimation(ui_.progressPicture);
    runner_ = new QueryRunner(services_.config, this);
    // Rows and the progress text that arrived since the last frame of the progress animation
    // are shown with the next one, in the same repaint; eight times a second looks live.
    connect(animation_, &ProgressAnimation::frameShown, this, &MainWindow::showFrame);

    // 时钟3's interval is the reminder's slide pace, a pixel; the slide itself moves with
    // Qt's animation timer.
    ui_.slideTimer->setInterval(kReminderSlideMs);
    reminder_ = std::make_unique<ReminderWindow>(
        ui_.slideTimer, [this] { return ui_.reminderSwitch->isChecked(); });

    if (!services_.edgeDesktop.ownWindowOpen) {
        services_.edgeDesktop.ownWindowOpen = [this] { return ownWindowOpen(); };
    }
    edgeAutoHide_ = std::make_unique<EdgeAutoHide>(*this, ui_, services_.edgeDesktop);
    tray_ = std::make_unique<TrayController>(
        *this, ui_.trayControls(), TrayServices{services_.trayAvailable, services_.makeTrayIcon});
    appearance_ = std::make_unique<AppearanceSettings>(*this, ui_.appearanceControls(), *skin_,
                                                       services_.appearanceDialogs);
    waybillSaver_ =
        std::make_unique<WaybillListSaver>(WaybillListFile(services_.waybillListPath), [this] {
            // Separators are turned into line breaks on the worker: the window thread
            // only copies the text out.
            return ui_.waybillBox->document()->toRawText();
        });
    connect(waybillSaver_.get(), &WaybillListSaver::statusMessage, ui_.statusLabel,
            &QLabel::setText);
    keptSettings_ = std::make_unique<KeptSettings>(
        services_.settingsPath, *this,
        KeptControls{ui_.autoQueryBox, ui_.intervalBox, ui_.reminderSwitch, ui_.edgeHideBox,
                     ui_.skipBox, ui_.skipMinutesBox, ui_.jobsBox, ui_.staleDaysBox, labelColumn_},
        *appearance_, [this] { return !edgeAutoHide_->state().tucked.any(); });
    stretch_ = new WindowStretch(
        *this,
        StretchingControls{ui_.frame,
                           ui_.pages,
                           ui_.fullList,
                           ui_.filteredList,
                           ui_.statusLabel,
                           ui_.exportProgress,
                           ui_.downloadLabel,
                           ui_.waybillBox,
                           {ui_.searchBox, ui_.searchFrame, ui_.queryFrame, ui_.progressPicture,
                            ui_.countdownPrefix, ui_.countdownSeconds, ui_.countdownSuffix},
                           summaryBar_,
                           [this] { return labelColumn_->shown() ? labelColumn_->width() : 0; }});
    connect(labelColumn_, &LabelColumn::layoutChanged, stretch_, &WindowStretch::apply);
    new WindowStacking(*this, *reminder_);
    connect(tray_.get(), &TrayController::windowBroughtBack, edgeAutoHide_.get(),
            &EdgeAutoHide::windowBroughtBack);
    // The first time the window tucks itself away after a start, the user is told where it
    // went and how to bring it back: at the tray icon, or in the corner without one.
    connect(edgeAutoHide_.get(), &EdgeAutoHide::tuckedAway, this, [this] {
        if (std::exchange(toldOfTucking_, true)) {
            return;
        }
        tellInTheCorner(kEdgeHideNoticeText);
    });
    connect(appearance_.get(), &AppearanceSettings::pictureRefused, this,
            [this](const QString& fileName) {
                services_.messages->information(this, QStringLiteral("无法读取图片：") + fileName,
                                                QStringLiteral("信息："));
            });
    resultsKeeper_ = std::make_unique<ResultsKeeper>(services_.resultsPath);
    connect(resultsKeeper_.get(), &ResultsKeeper::saveFailed, ui_.statusLabel, &QLabel::setText);
    connectControls();
    queryHost_ = std::make_unique<WindowQueryHost>(*this, *fullResults_, expectedRowCount_);
    automation_ = std::make_unique<WindowAutomation>(*this, services_.config, *services_.messages,
                                                     ui_.automationControls(), *queryHost_,
                                                     services_.automation);
    connect(this, &MainWindow::queryStarting, automation_.get(),
            &WindowAutomation::applyQueryNotice);
    connect(automation_.get(), &WindowAutomation::startupCheckPassed, this, [this] {
        if (tray_->install()) {
            tray_->showStartupGreeting();
        }
    });
    ListServices listServices;
    listServices.messages = services_.messages;
    listServices.chooseExportFile = services_.chooseExportFile;
    listServices.loadedCarriers = [this] { return loadedCarriers(); };
    listServices.setCarrierOverride = [this](const QString& number, const QString& code) {
        keptSettings_->setCarrierOverride(number, code);
    };
    listCommands_ =
        std::make_unique<ListCommands>(*lists_, ui_.listControls(this), std::move(listServices));
}

MainWindow::~MainWindow() {
    // The last edits reach the disk before the box goes away (after a list still being read
    // at start-up, whose result dies with the window).
    waybillSaver_->finish();
    // The worker thread is cancelled and joined before anything it reports to goes away.
    // A run still going is kept as a stopped run is: its end, waiting in this thread's
    // queue, is delivered now and saves the rows it finished.
    closing_ = true;
    const bool running = runner_->isRunning();
    runner_->stopAndWait();
    if (running) {
        QCoreApplication::sendPostedEvents(runner_, QEvent::MetaCall);
    }
    delete runner_;
    runner_ = nullptr;
}

void MainWindow::connectControls() {
    connect(ui_.queryPageButton, &QPushButton::clicked, this,
            [this] { ui_.pages->setCurrentIndex(0); });
    connect(ui_.settingsPageButton, &QPushButton::clicked, this,
            [this] { ui_.pages->setCurrentIndex(1); });
    connect(ui_.tutorialPageButton, &QPushButton::clicked, this,
            [this] { ui_.pages->setCurrentIndex(2); });

    connect(ui_.queryButton, &QPushButton::clicked, this, [this] {
        if (runner_->isRunning()) {
            stopQuery();
        } else {
            startQuery();
        }
    });
    connect(ui_.quickFilters[kShowAll], &QRadioButton::clicked, this,
            [this] { lists_->showAllRows(); });
    for (int filter = kShowSignedRecord; filter < kQuickFilterButtonCount; ++filter) {
        const auto button = static_cast<QuickFilterButton>(filter);
        connect(ui_.quickFilters[static_cast<size_t>(filter)], &QRadioButton::clicked, this,
                [this, button] { lists_->buildFilteredList(*quickFilterRule(button)); });
    }
    connect(ui_.quickFilters[kShowChanged], &QRadioButton::clicked, this,
            [this] { lists_->showChangedRows(); });
    connect(ui_.quickFilters[kShowStale], &QRadioButton::clicked, this,
            [this] { lists_->showStaleRows(); });
    connect(ui_.staleDaysBox, &QSpinBox::valueChanged, this, [this] {
        applyStaleRule();
        if (ui_.quickFilters[kShowStale]->isChecked() && !ui_.filteredList->isHidden()) {
            lists_->showStaleRows();  // the count in the status line follows
        }
    });
    ui_.waybillBox->installEventFilter(this);
    connect(ui_.waybillBox, &QPlainTextEdit::textChanged, this, [this] {
        if (!settingWaybillText_ && !waybillLoading_) {
            waybillSaver_->textEdited();
        }
    });

    connect(runner_, &QueryRunner::runEnded, this, &MainWindow::onRunEnded);
    connect(runner_, &QueryRunner::carrierListFailed, this, [this] { carrierListFailed_ = true; });

    connect(ui_.skipBox, &QAbstractButton::toggled, ui_.skipMinutesBox, &QWidget::setEnabled);
    connect(ui_.reminderSwitch, &QAbstractButton::toggled, reminder_.get(),
            &ReminderWindow::switchChanged);
}

void MainWindow::startUp() {
    showListForFilter();
    ui_.countdownPrefix->show();
    resize(kDesignClientSize);
    fitWindowOnScreen(*this,
                      keptSettings_->keptWindowPosition().value_or(frameGeometry().topLeft()));
    automation_->applyStartupFeed();
    // Automatic querying is on after every start, unless the user switched it off before.
    automation_->scheduler().switchOn();
    keptSettings_->restoreControlsAndLook();
    automation_->scheduler().settingsRestored();
    edgeAutoHide_->applyStartState();

    const bool longList =
        QFileInfo(waybillSaver_->file().path()).size() > kWaybillListReadInBackgroundBytes;
    QString fileMessage;
    if (!longList) {
        setWaybillText(waybillSaver_->readAtStart(&fileMessage).text);
    }
    showKeptResults();
    if (!fileMessage.isEmpty()) {
        ui_.statusLabel->setText(fileMessage);
    }
    if (longList) {
        loadWaybillListInBackground();
    }

    reminder_->park();  // shown when a reminder comes
    automation_->startStartupCheck();

    ui_.quickFilters[kShowAll]->setChecked(true);
    ui_.filteredList->hide();
    automation_->armWorkingSetTimer(kWorkingSetTrimStartupMs, true);
}

bool MainWindow::ownWindowOpen() const {
    if (dialogOrMenuOpen()) {
        return true;
    }
    const auto shown = [](const QWidget* widget) {
        return widget != nullptr && widget->isVisible();
    };
    return listCommands_ != nullptr &&
           (shown(listCommands_->filterWindow()) || shown(listCommands_->historyTip()));
}

bool MainWindow::isQueryRunning() const {
    return runner_->isRunning();
}

void MainWindow::loadWaybillListInBackground() {
    waybillLoading_ = true;
    ui_.waybillBox->setReadOnly(true);
    const QString statusBefore = ui_.statusLabel->text();
    ui_.statusLabel->setText(QStringLiteral("正在读取快递单号列表…"));
    waybillFiller_ = new WaybillBoxFiller(*ui_.waybillBox, this);
    // Read on the saver's worker thread, before any save; what comes back dies with the window.
    waybillSaver_->readAtStartInBackground(
        this, [this, statusBefore](WaybillListRead read, const QString& message) {
            const QString filling = QStringLiteral("正在把快递单号列表放入编辑框…");
            ui_.statusLabel->setText(filling);
            waybillFiller_->fill(std::move(read.text), [this, message, statusBefore, filling] {
                waybillLoading_ = false;
                ui_.waybillBox->setReadOnly(false);
                // The line goes back to what it said, unless something newer came.
                if (!message.isEmpty()) {
                    ui_.statusLabel->setText(message);
                } else if (ui_.statusLabel->text() == filling) {
                    ui_.statusLabel->setText(statusBefore);
                }
            });
        });
}

QString MainWindow::waybillText() const {
    return waybillBoxText(*ui_.waybillBox);
}

void MainWindow::setWaybillText(const QString& text) {
    settingWaybillText_ = true;
    ui_.waybillBox->setPlainText(text);
    settingWaybillText_ = false;
}

void MainWindow::showListForFilter() {
    const bool showAll = ui_.quickFilters[kShowAll]->isChecked();
    ui_.fullList->setVisible(showAll);
    ui_.filteredList->setVisible(!showAll);
}

bool MainWindow::quickFilterSelected() const {
    for (int filter = kShowSignedRecord; filter < kQuickFilterCount; ++filter) {
        if (ui_.quickFilters[static_cast<size_t>(filter)]->isChecked()) {
            return true;
        }
    }
    return false;
}

void MainWindow::setRunControls(bool running) {
    // The lists stay usable during a run; only what would change the run's input or
    // rebuild the list under it waits, and the query button stops the run.
    ui_.waybillBox->setEnabled(!running);
    for (int filter = kShowSignedRecord; filter < kQuickFilterCount; ++filter) {
        ui_.quickFilters[static_cast<size_t>(filter)]->setEnabled(!running);
    }
    ui_.queryButton->setEnabled(true);
    ui_.queryButton->setText(running ? QStringLiteral("停止查询") : QStringLiteral("查一下"));
    listCommands_->setExportAvailable(!running);
    // The progress picture and the status line change with every frame of a run: each
    // then repaints alone, over a picture of the background behind it.
    for (BackdropLabel* label : ui_.runLabels()) {
        if (running) {
            label->holdBackdrop();
        } else {
            label->releaseBackdrop();
        }
    }
}

void MainWindow::startAutomaticQuery() {
    automaticRun_ = true;
    startQuery();
    automaticRun_ = false;
}

void MainWindow::startQuery() {
    if (runner_->isRunning()) {
        return;
    }
    if (waybillLoading_) {
        ui_.statusLabel->setText(QStringLiteral("快递单号列表仍在读取，读完后再查询"));
        return;
    }
    const bool automatic = std::exchange(automaticRun_, false);
    animation_->start();
    showListForFilter();
    if (!quickFilterSelected()) {
        ui_.quickFilters[kShowAll]->setChecked(true);
    }
    setRunControls(true);
    automation_->scheduler().stopTimers();
    emit queryStarting();

    if (waybillTextRefused(waybillText())) {
        services_.messages->information(this, QStringLiteral("请输入快递单号"),
                                        QStringLiteral("信息："));
        endRefusedQuery();
        return;
    }

    waybillSaver_->saveNow();
    reminder_->clearReminders();
    const QString numbers = toFileLineBreaks(waybillText());
    std::vector<std::string> list = splitWaybillNumbers(numbers.toStdString());
    runSkipped_ = 0;
    std::vector<std::optional<QueriedRow>> carried;
    const QString toQuery = automatic ? planAutomaticRun(numbers, list, carried) : numbers;
    fullResults_->clear();
    applyStaleRule();
    runLabels_.clear();
    for (WaybillLine& line : splitWaybillLines(numbers.toStdString())) {
        runLabels_.push_back(std::move(line.label));
    }
    expectedRowCount_ = static_cast<int>(list.size());
    runNumbers_ = list;
    runRows_.start(std::move(list), std::move(carried), previousResults_);
    stopRequested_ = false;
    carrierListFailed_ = false;
    pendingRows_.clear();
    pendingProgress_.reset();
    tray_->setBlinking(true);
    runner_->setJobs(ui_.jobsBox->value());
    runner_->setCarrierOverrides(keptSettings_->carrierOverrides());
    runner_->start(toQuery);
}

QString MainWindow::planAutomaticRun(const QString& numbers, const std::vector<std::string>& list,
                                     std::vector<std::optional<QueriedRow>>& carried) {
    if (!ui_.skipBox->isChecked()) {
        return numbers;
    }
    AutoRunPlan plan =
        planAutoRun(list, previousResults_, services_.clock(),
                    AutoRunSkipSetting{true, clampSkipMinutes(ui_.skipMinutesBox->value())});
    if (plan.skippedCount == 0) {
        return numbers;
    }
    // The run asks about the rest only; the carried rows are put back in their places
    // as the answers around them arrive.
    QStringList toQuery;
    for (size_t position : plan.positionsToQuery()) {
        toQuery << QString::fromStdString(list[position]);
    }
    runSkipped_ = plan.skippedCount;
    carried = std::move(plan.carried);
    return toQuery.join(QStringLiteral("\r\n"));
}

void MainWindow::stopQuery() {
    if (!runner_->isRunning() || stopRequested_) {
        return;
    }
    stopRequested_ = true;
    runner_->stop();
}

void MainWindow::endRefusedQuery() {
    setRunControls(false);
    animation_->stop();
    automation_->scheduler().queryRefused();
    ui_.waybillBox->setFocus(Qt::OtherFocusReason);
}

void MainWindow::takeRunReports() {
    RunReports reports = runner_->takeReports();
    if (pendingRows_.empty()) {
        pendingRows_ = std::move(reports.rows);
    } else {
        std::move(reports.rows.begin(), reports.rows.end(), std::back_inserter(pendingRows_));
    }
    // Only the last number started shows; its text is made when it is shown.
    if (reports.progress) {
        pendingProgress_ = std::move(reports.progress);
    }
}

void MainWindow::showFrame() {
    // The run's rows and progress are taken here, once a frame, rather than as they come:
    // the window thread wakes for the frame anyway.
    takeRunReports();
    // Every added batch makes Qt's view lay out and repaint the whole list, rows in sight
    // or not. Rows that would land below the visible ones change nothing in sight but the
    // scroll bar and the counts, so they are added every two seconds; rows in sight, at every
    // frame.
    const bool outOfSight = rowsWouldLandOutOfSight();
    if (outOfSight && !pendingRows_.empty() && outOfSightRowsAdded_.isValid() &&
        !outOfSightRowsAdded_.hasExpired(kOutOfSightRowsEveryMs)) {
        showPendingProgress();
        return;
    }
    if (outOfSight && !pendingRows_.empty()) {
        outOfSightRowsAdded_.start();
    }
    addPendingRows();
}

bool MainWindow::rowsWouldLandOutOfSight() const {
    const QTreeView* list = lists_->shownResultsList();
    const QAbstractItemModel* model = list->model();
    if (model == nullptr || model->rowCount() == 0 || !list->isVisible()) {
        return false;
    }
    const QRect last = list->visualRect(model->index(model->rowCount() - 1, 0));
    return last.isValid() && last.bottom() >= list->viewport()->height();
}

void MainWindow::showPendingProgress() {
    if (pendingProgress_) {
        ui_.statusLabel->setText(runProgressText(
            pendingProgress_->position, pendingProgress_->numberCount, pendingProgress_->number));
        pendingProgress_.reset();
    }
}

void MainWindow::addPendingRows() {
    showPendingProgress();
    std::vector<ResultRow> rows;
    const auto now = services_.clock();
    for (ResultRow& row : std::exchange(pendingRows_, {})) {
        std::vector<ResultRow> added = runRows_.answered(std::move(row), now);
        std::move(added.begin(), added.end(), std::back_inserter(rows));
    }
    // The batch's reminder lines go in at once: one edit of the reminder's text.
    std::string reminders;
    bool reminded = false;
    for (const ResultRow& row : rows) {
        for (const std::string& reminder : row.reminders) {
            reminders += reminder;
            reminded = true;
        }
    }
    if (reminded) {
        reminder_->addReminder(QString::fromStdString(reminders));
    }
    if (rows.empty()) {
        return;
    }
    labelRunRows(rows, static_cast<size_t>(fullResults_->rowCount()));
    fullResults_->appendRows(std::move(rows));
    // Laid out now rather than on the event loop's next pass: the new rows and the scroll
    // bar go in the repaint this frame is already due.
    ui_.fullList->doItemsLayout();
}

void MainWindow::onRunEnded(int numberCount, bool stopped) {
    // Whether the run went through its list is the engine's word: a stop asked for after
    // the last row stops nothing.
    stopRequested_ = false;
    takeRunReports();
    if (closing_) {
        keepRowsOfClosingRun(stopped);
        return;
    }
    addPendingRows();
    pendingProgress_.reset();
    if (!stopped) {
        std::vector<ResultRow> rest = runRows_.rest();
        labelRunRows(rest, static_cast<size_t>(fullResults_->rowCount()));
        fullResults_->appendRows(std::move(rest));
    }
    fullResults_->setCarriedRows(runRows_.carriedFlags());
    const int finishedCount = fullResults_->rowCount();
    const std::vector<bool> changed = markChangedRows(previousResults_, fullResults_->rows());
    fullResults_->setChangedRows(changed);
    keepRunResults(fullResults_->rows(), stopped);
    if (stopped) {
        // No parcel disappears: the numbers the run never reached keep their earlier rows
        // (or show their number alone), greyed as not asked this time.
        std::vector<ResultRow> notReached =
            rowsNotReached(runNumbers_, fullResults_->rows().size(), previousResults_);
        labelRunRows(notReached, static_cast<size_t>(fullResults_->rowCount()));
        fullResults_->appendRows(std::move(notReached));
        fullResults_->setUnqueriedFrom(finishedCount);
        // The scheduler waits for one row per number of the run: a stopped run has them now.
        expectedRowCount_ = fullResults_->rowCount();
    }
    // Measured at the run's end, the flags and the counts below agree.
    applyStaleRule();
    setRunControls(false);
    animation_->stop();
    automation_->scheduler().runEnded();
    reapplyQuickFilter();
    tray_->setBlinking(false);
    if (stopped) {
        ui_.statusLabel->setText(stoppedRunText(finishedCount, numberCount));
    } else if (quickFilterSelected()) {
        ui_.statusLabel->setText(
            filteredCountText(filteredResults_->rowCount(), fullResults_->rowCount()) +
            staleCountText(fullResults_->staleCount(), QStringLiteral("，")));
    } else {
        const auto& rows = fullResults_->rows();
        const auto networkErrors =
            std::count_if(rows.begin(), rows.end(),
                          [](const ResultRow& row) { return !row.networkError.empty(); });
        ui_.statusLabel->setText(
            finishedRunText(numberCount, static_cast<int>(networkErrors), carrierListFailed_) +
            QString::fromStdString(skippedStatusText(runSkipped_)) +
            staleCountText(fullResults_->staleCount(), QStringLiteral("，")));
    }
    tellChanges(changed);
    emit queryFinished(numberCount);
}

void MainWindow::showKeptResults() {
    const auto now = services_.clock();
    ResultsLoad load = resultsKeeper_->load(now);
    if (load.status != ResultsLoadStatus::Ok) {
        const std::string note = resultsLoadNote(load);
        if (!note.empty()) {
            ui_.statusLabel->setText(QString::fromStdString(note));
        }
        return;
    }
    previousResults_ = std::move(load.results.rows);
    applyStaleRule();
    std::vector<ResultRow> kept = runRows_.showKept(previousResults_);
    // The results file keeps no labels: they come from the lines of the list as it stands.
    std::unordered_map<std::string, std::string> labels;
    for (WaybillLine& line : splitWaybillLines(waybillText().toStdString())) {
        labels.try_emplace(std::move(line.number), std::move(line.label));
    }
    for (ResultRow& row : kept) {
        if (const auto found = labels.find(row.cells[kColumnNumber]); found != labels.end()) {
            row.label = found->second;
        }
    }
    fullResults_->appendRows(std::move(kept));
    fullResults_->setCarriedRows(runRows_.carriedFlags());
    ui_.statusLabel->setText(QString::fromStdString(lastRunStatusText(
        toLocalTime(load.results.savedAt), toLocalTime(now), previousResults_.size())));
}

void MainWindow::keepRunResults(const std::vector<ResultRow>& shown, bool stopped) {
    // What this run showed is what the next one is compared with, and what the next start
    // shows.
    std::vector<QueriedRow> kept =
        runRows_.kept(shown, stopped, previousResults_, services_.clock());
    previousResults_ = kept;
    resultsKeeper_->save(SavedResults{services_.clock(), std::move(kept)});
}

void MainWindow::keepRowsOfClosingRun(bool stopped) {
    std::vector<ResultRow> shown = fullResults_->rows();
    const auto now = services_.clock();
    for (ResultRow& row : std::exchange(pendingRows_, {})) {
        std::vector<ResultRow> added = runRows_.answered(std::move(row), now);
        std::move(added.begin(), added.end(), std::back_inserter(shown));
    }
    if (!stopped) {
        std::vector<ResultRow> rest = runRows_.rest();
        std::move(rest.begin(), rest.end(), std::back_inserter(shown));
    }
    keepRunResults(shown, stopped);
}

void MainWindow::tellChanges(const std::vector<bool>& changed) {
    // One word for the whole run; the rows' own reminders came as they arrived.
    const std::string digest = changeDigestText(fullResults_->rows(), changed);
    if (digest.empty()) {
        return;
    }
    tellInTheCorner(QString::fromStdString(digest) +
                    staleCountText(fullResults_->staleCount(), QStringLiteral("；")));
}

void MainWindow::showBatchGroup(int group) {
    if (runner_->isRunning()) {
        return;  // the list-rebuilding filters wait for the run's end
    }
    switch (static_cast<BatchGroup>(group)) {
        case BatchGroup::Signed:
            ui_.quickFilters[kShowSignedRecord]->click();
            return;
        case BatchGroup::Delivering:
            ui_.quickFilters[kShowDelivering]->click();
            return;
        case BatchGroup::Stale:
            ui_.quickFilters[kShowStale]->click();
            return;
        default:
            // No quick filter of its own: its rows alone, as the custom filter shows its own.
            lists_->showBatchGroup(group);
    }
}

void MainWindow::applyStaleRule() {
    // The one place the window reads the time for 疑似滞留.
    fullResults_->setStaleRule(services_.clock(), ui_.staleDaysBox->value());
}

void MainWindow::labelRunRows(std::vector<ResultRow>& rows, size_t first) const {
    // By place in the list: an automatic run asks about the numbers alone, and carried rows
    // come from the results file, which keeps no labels.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (first + i < runLabels_.size()) {
            rows[i].label = runLabels_[first + i];
        }
    }
}

void MainWindow::tellInTheCorner(const QString& text) {
    // With the reminder up, a balloon at the tray would cover it (both sit in the corner):
    // the notice joins the reminder's lines instead, so both stay readable. Without a tray
    // the reminder is the corner's only window.
    if (!reminder_->isVisible() && tray_->install() &&
        tray_->showTrayBalloon(kTrayNoticeTitle, text)) {
        return;
    }
    QString line = text;
    if (!line.endsWith(QLatin1Char('\n'))) {
        line += QLatin1Char('\n');
    }
    reminder_->addReminder(line);
}

const QList<CarrierChoice>& MainWindow::loadedCarriers() const {
    return runner_->carriers();
}

void MainWindow::reapplyQuickFilter() {
    // The checked quick filter rebuilds 超级列表框2 from the new rows, as a click on it does.
    for (int filter = kShowSignedRecord; filter < kQuickFilterCount; ++filter) {
        QRadioButton* radio = ui_.quickFilters[static_cast<size_t>(filter)];
        if (radio->isChecked()) {
            radio->click();
        }
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // With a tray the window goes there and the program keeps running; without one,
    // closing is the only way to end the program.
    if (tray_->install() && tray_->hideToTray()) {
        event->ignore();
        return;
    }
    event->accept();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_.waybillBox && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool control = (key->modifiers() & Qt::ControlModifier) != 0;
        if (control && key->key() == Qt::Key_Tab) {
            // Tab moves on; a tab character is still there for whoever needs one.
            if (!ui_.waybillBox->isReadOnly()) {
                ui_.waybillBox->insertPlainText(QStringLiteral("\t"));
            }
            return true;
        }
        if (control && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            ui_.queryButton->click();
            return true;
        }
    }
    // The example shows as the box's placeholder; a list that still holds an example as
    // text (as older lists may) gives way to an empty box.
    if (watched == ui_.waybillBox && !waybillLoading_ && event->type() == QEvent::FocusIn) {
        const QString text = waybillText();
        const QString next = waybillTextOnFocusIn(text);
        if (next != text) {
            setWaybillText(next);
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tarnelo
