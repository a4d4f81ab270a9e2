#include "shell/window/main_window.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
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
#include "results/filter_rule.h"
#include "results/results_store.h"
#include "results/row_changes.h"
#include "results/row_texts.h"
#include "shell/list_file/waybill_input.h"
#include "shell/reminder/reminder_window.h"
#include "shell/results_view/filter_proxy_model.h"
#include "shell/results_view/list_commands.h"
#include "shell/results_view/readable_rows.h"
#include "shell/results_view/results_delegate.h"
#include "shell/results_view/results_model.h"
#include "shell/run/progress_animation.h"
#include "shell/run/query_runner.h"
#include "shell/run/results_keeper.h"
#include "shell/run/run_status_text.h"
#include "shell/settings/appearance_settings.h"
#include "shell/settings/kept_settings.h"
#include "shell/skin/artwork.h"
#include "shell/skin/skin_engine.h"
#include "shell/widgets/balloon_tip.h"
#include "shell/widgets/clickable_label.h"
#include "shell/widgets/message_sink.h"
#include "shell/widgets/window_placement.h"
#include "shell/window/main_window_skin.h"
#include "shell/window/window_stacking.h"
#include "shell/window/window_stretch.h"

namespace tarnelo {

namespace {

constexpr int kReminderSlideMs = 2;
// Rows and the progress text arriving within this time are added together: each addition
// repaints the list, and ten a second still looks live.
constexpr int kRowBatchMs = 100;

QString countText(int count) {
    return QString::fromStdString(finishedSummary(std::max(count, 0), 0));
}

void showResults(QTreeView* list, QAbstractItemModel* model) {
    list->setModel(model);
    list->setItemDelegate(new ResultsDelegate(list));
    for (int column = 0; column < kColumnCount; ++column) {
        list->header()->resizeSection(column, kViewColumnWidths[static_cast<size_t>(column)]);
    }
}

}  // namespace

MainWindow::MainWindow(MainWindowServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    Q_ASSERT(services_.messages != nullptr);
    if (!services_.trayAvailable) {
        services_.trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    }
    ui_.setupUi(this);
    skin_ = std::make_unique<SkinEngine>();
    applyMainWindowSkin(*this, ui_, *skin_);

    fullResults_ = new ResultsModel(this);
    filteredResults_ = new FilterProxyModel(fullResults_, this);
    showResults(ui_.fullList, fullResults_);
    showResults(ui_.filteredList, filteredResults_);
    makeListReadable(ui_.fullList, *skin_);
    makeListReadable(ui_.filteredList, *skin_);
    // The typed numbers sit on the same light base, so they read over any background.
    skin_->setControlBase(ui_.waybillBox, QColor(255, 255, 255, kListBaseOpacity));
    skin_->setControlTextColour(ui_.waybillBox, QColor(Qt::black));  // until the user picks one

    animation_ = new ProgressAnimation(ui_.progressPicture);
    runner_ = new QueryRunner(services_.config, this);
    rowBatchTimer_.setSingleShot(true);
    rowBatchTimer_.setInterval(kRowBatchMs);
    connect(&rowBatchTimer_, &QTimer::timeout, this, &MainWindow::addPendingRows);

    ui_.slideTimer->setTimerType(Qt::PreciseTimer);
    ui_.slideTimer->setInterval(kReminderSlideMs);
    reminder_ = std::make_unique<ReminderWindow>(
        ui_.slideTimer, [this] { return ui_.reminderSwitch->isChecked(); });

    if (!services_.edgeDesktop.ownWindowOpen) {
        services_.edgeDesktop.ownWindowOpen = [this] { return ownWindowOpen(); };
    }
    edgeAutoHide_ = std::make_unique<EdgeAutoHide>(*this, ui_, services_.edgeDesktop);
    tray_ = std::make_unique<TrayController>(
        *this, ui_, TrayServices{services_.trayAvailable, services_.makeTrayIcon});
    appearance_ =
        std::make_unique<AppearanceSettings>(*this, ui_, *skin_, services_.appearanceDialogs);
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
                     ui_.skipBox, ui_.skipMinutesBox, ui_.jobsBox},
        *appearance_, [this] { return !edgeAutoHide_->state().tucked.any(); });
    new WindowStretch(*this,
                      StretchingControls{ui_.frame, ui_.pages, ui_.fullList, ui_.filteredList,
                                         ui_.statusLabel, ui_.exportProgress, ui_.downloadLabel});
    new WindowStacking(*this, *reminder_);
    connect(tray_.get(), &TrayController::windowBroughtBack, edgeAutoHide_.get(),
            &EdgeAutoHide::windowBroughtBack);
    connect(appearance_.get(), &AppearanceSettings::pictureRefused, this,
            [this](const QString& fileName) {
                services_.messages->information(this, QStringLiteral("无法读取图片：") + fileName,
                                                QStringLiteral("信息："));
            });
    resultsKeeper_ = std::make_unique<ResultsKeeper>(services_.resultsPath);
    connectControls();
    automation_ = std::make_unique<WindowAutomation>(*this, services_.automation);
    listCommands_ = std::make_unique<ListCommands>(*this, services_.chooseExportFile);
}

MainWindow::~MainWindow() {
    // The last edits reach the disk before the box goes away.
    waybillSaver_->finish();
    // The worker thread is cancelled and joined before anything it reports to goes away.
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
    connect(ui_.quickFilters[kShowAll], &QRadioButton::clicked, this, &MainWindow::showAllRows);
    for (int filter = kShowSignedRecord; filter < kQuickFilterButtonCount; ++filter) {
        const auto button = static_cast<QuickFilterButton>(filter);
        connect(ui_.quickFilters[static_cast<size_t>(filter)], &QRadioButton::clicked, this,
                [this, button] { buildFilteredList(*quickFilterRule(button)); });
    }
    connect(ui_.quickFilters[kShowChanged], &QRadioButton::clicked, this,
            &MainWindow::showChangedRows);
    ui_.waybillBox->installEventFilter(this);
    connect(ui_.waybillBox, &QPlainTextEdit::textChanged, this, [this] {
        if (!settingWaybillText_) {
            waybillSaver_->textEdited();
        }
    });

    connect(runner_, &QueryRunner::runStarted, this, &MainWindow::onRunStarted);
    connect(runner_, &QueryRunner::numberStarted, this, &MainWindow::onNumberStarted);
    connect(runner_, &QueryRunner::rowFinished, this, &MainWindow::onRowFinished);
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
    edgeAutoHide_->applyStartState();

    QString fileMessage;
    setWaybillText(waybillSaver_->readAtStart(&fileMessage).text);
    showKeptResults();
    if (!fileMessage.isEmpty()) {
        ui_.statusLabel->setText(fileMessage);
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

QString MainWindow::waybillText() const {
    // The raw text: toPlainText() would turn a no-break space into a plain one.
    QString text = ui_.waybillBox->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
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
    runCarried_.clear();
    runPosition_ = 0;
    runSkipped_ = 0;
    const QString toQuery = automatic ? planAutomaticRun(numbers) : numbers;
    fullResults_->clear();
    rowAnsweredAt_.clear();
    rowCarried_.clear();
    runNumbers_ = splitWaybillNumbers(numbers.toStdString());
    expectedRowCount_ = static_cast<int>(runNumbers_.size());
    runNumberCount_ = expectedRowCount_;
    stopRequested_ = false;
    pendingRows_.clear();
    pendingStatus_.clear();
    tray_->setBlinking(true);
    runner_->setJobs(ui_.jobsBox->value());
    runner_->setCarrierOverrides(keptSettings_->carrierOverrides());
    runner_->start(toQuery);
}

QString MainWindow::planAutomaticRun(const QString& numbers) {
    if (!ui_.skipBox->isChecked()) {
        return numbers;
    }
    const std::vector<std::string> list = splitWaybillNumbers(numbers.toStdString());
    AutoRunPlan plan =
        planAutoRun(list, previousResults_, WallClock::now(),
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
    runCarried_ = std::move(plan.carried);
    return toQuery.join(QStringLiteral("\r\n"));
}

void MainWindow::addCarriedRowsUpTo(size_t position, std::vector<ResultRow>& into) {
    while (runPosition_ < runCarried_.size() && runPosition_ < position &&
           runCarried_[runPosition_].has_value()) {
        const QueriedRow& carried = *runCarried_[runPosition_];
        into.push_back(carried.row);
        rowAnsweredAt_.push_back(carried.queriedAt);
        rowCarried_.push_back(true);
        ++runPosition_;
    }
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

void MainWindow::onRunStarted(int numberCount) {
    runNumberCount_ = numberCount;
    carrierListFailed_ = false;
}

void MainWindow::onNumberStarted(int position, const QString& number) {
    // Shown with the rows of the same frame: one repaint for both.
    pendingStatus_ = runProgressText(position, runNumberCount_, number);
    if (!rowBatchTimer_.isActive()) {
        rowBatchTimer_.start();
    }
}

void MainWindow::onRowFinished(const ResultRow& row) {
    pendingRows_.push_back(row);
    if (!rowBatchTimer_.isActive()) {
        rowBatchTimer_.start();
    }
}

void MainWindow::addPendingRows() {
    rowBatchTimer_.stop();
    if (!pendingStatus_.isEmpty()) {
        ui_.statusLabel->setText(std::exchange(pendingStatus_, {}));
    }
    std::vector<ResultRow> answered = std::exchange(pendingRows_, {});
    std::vector<ResultRow> rows;
    rows.reserve(answered.size());
    const auto now = WallClock::now();
    for (ResultRow& row : answered) {
        addCarriedRowsUpTo(runCarried_.size(), rows);
        if (!runCarried_.empty()) {
            // Numbered by its place in the whole list, not among the numbers asked.
            row.cells[kColumnSeq] = std::to_string(runPosition_ + 1);
        }
        rows.push_back(std::move(row));
        rowAnsweredAt_.push_back(now);
        rowCarried_.push_back(false);
        ++runPosition_;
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
    fullResults_->appendRows(std::move(rows));
}

void MainWindow::onRunEnded(int numberCount) {
    addPendingRows();
    pendingStatus_.clear();
    const bool stopped = stopRequested_;
    stopRequested_ = false;
    if (!stopped && !runCarried_.empty()) {
        std::vector<ResultRow> rest;
        addCarriedRowsUpTo(runCarried_.size(), rest);
        fullResults_->appendRows(std::move(rest));
    }
    fullResults_->setCarriedRows(rowCarried_);
    if (stopped) {
        // The scheduler waits for one row per number of the run: a stopped run has as
        // many as it finished.
        expectedRowCount_ = fullResults_->rowCount();
    }
    const std::vector<bool> changed = markChangedRows(previousResults_, fullResults_->rows());
    fullResults_->setChangedRows(changed);
    keepRunResults(stopped);
    setRunControls(false);
    animation_->stop();
    automation_->scheduler().runEnded();
    reapplyQuickFilter();
    tray_->setBlinking(false);
    if (stopped) {
        ui_.statusLabel->setText(stoppedRunText(fullResults_->rowCount(), numberCount));
    } else if (quickFilterSelected()) {
        ui_.statusLabel->setText(countText(filteredResults_->rowCount()));
    } else {
        const auto& rows = fullResults_->rows();
        const auto networkErrors =
            std::count_if(rows.begin(), rows.end(),
                          [](const ResultRow& row) { return !row.networkError.empty(); });
        ui_.statusLabel->setText(
            finishedRunText(numberCount, static_cast<int>(networkErrors), carrierListFailed_) +
            QString::fromStdString(skippedStatusText(runSkipped_)));
    }
    tellChanges(changed);
    emit queryFinished(numberCount);
}

void MainWindow::showKeptResults() {
    const auto now = WallClock::now();
    ResultsLoad load = resultsKeeper_->load(now);
    if (load.status != ResultsLoadStatus::Ok) {
        const std::string note = resultsLoadNote(load);
        if (!note.empty()) {
            ui_.statusLabel->setText(QString::fromStdString(note));
        }
        return;
    }
    previousResults_ = std::move(load.results.rows);
    std::vector<ResultRow> rows;
    rows.reserve(previousResults_.size());
    rowAnsweredAt_.clear();
    rowCarried_.clear();
    for (const QueriedRow& kept : previousResults_) {
        rows.push_back(kept.row);
        rowAnsweredAt_.push_back(kept.queriedAt);
        rowCarried_.push_back(kept.carriedOver);
    }
    fullResults_->appendRows(std::move(rows));
    fullResults_->setCarriedRows(rowCarried_);
    ui_.statusLabel->setText(QString::fromStdString(lastRunStatusText(
        toLocalTime(load.results.savedAt), toLocalTime(now), previousResults_.size())));
}

void MainWindow::keepRunResults(bool stopped) {
    // What this run showed is what the next one is compared with, and what the next start
    // shows.
    const auto& rows = fullResults_->rows();
    std::vector<QueriedRow> kept;
    kept.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        kept.push_back({rows[i], i < rowAnsweredAt_.size() ? rowAnsweredAt_[i] : WallClock::now(),
                        fullResults_->isCarried(static_cast<int>(i))});
    }
    if (stopped) {
        // Numbers the stopped run never reached keep what was known of them, as carried rows.
        std::unordered_set<std::string> present;
        for (const ResultRow& row : rows) {
            present.insert(row.cells[kColumnNumber]);
        }
        std::unordered_map<std::string, const QueriedRow*> previous;
        for (const QueriedRow& earlier : previousResults_) {
            previous[earlier.row.cells[kColumnNumber]] = &earlier;
        }
        for (const std::string& number : runNumbers_) {
            const auto found = previous.find(number);
            if (found == previous.end() || !present.insert(number).second) {
                continue;
            }
            QueriedRow carried = *found->second;
            carried.row.cells[kColumnSeq] = std::to_string(kept.size() + 1);
            carried.row.reminders.clear();
            carried.carriedOver = true;
            kept.push_back(std::move(carried));
        }
    }
    previousResults_ = kept;
    resultsKeeper_->save(SavedResults{WallClock::now(), std::move(kept)});
}

void MainWindow::tellChanges(const std::vector<bool>& changed) {
    // One word for the whole run; the rows' own reminders came as they arrived.
    const std::string digest = changeDigestText(fullResults_->rows(), changed);
    if (digest.empty()) {
        return;
    }
    const QString text = QString::fromStdString(digest);
    if (tray_->install() && tray_->showTrayBalloon(kTrayNoticeTitle, text)) {
        return;
    }
    reminder_->addReminder(text);
}

void MainWindow::buildFilteredList(const FilterRule& rule) {
    filteredResults_->setRule(rule);
    ui_.filteredList->setGeometry(ui_.fullList->geometry());
    ui_.fullList->hide();
    ui_.filteredList->show();
    ui_.statusLabel->setText(countText(filteredResults_->rowCount()));
}

void MainWindow::showChangedRows() {
    filteredResults_->showChangedOnly();
    ui_.filteredList->setGeometry(ui_.fullList->geometry());
    ui_.fullList->hide();
    ui_.filteredList->show();
    ui_.statusLabel->setText(countText(filteredResults_->rowCount()));
}

void MainWindow::showAllRows() {
    ui_.fullList->show();
    ui_.filteredList->hide();
    ui_.statusLabel->setText(countText(fullResults_->rowCount()));
}

const QList<CarrierChoice>& MainWindow::loadedCarriers() const {
    return runner_->carriers();
}

QTreeView* MainWindow::shownResultsList() const {
    return ui_.fullList->isHidden() ? ui_.filteredList : ui_.fullList;
}

int MainWindow::shownRowCount() const {
    return shownResultsList()->model()->rowCount();
}

const ResultRow& MainWindow::shownRow(int position) const {
    if (shownResultsList() == ui_.fullList) {
        return fullResults_->row(position);
    }
    return fullResults_->row(
        filteredResults_->mapToSource(filteredResults_->index(position, 0)).row());
}

std::optional<int> MainWindow::selectedShownRow() const {
    const QModelIndexList selected = shownResultsList()->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    const auto lowest = std::min_element(
        selected.begin(), selected.end(),
        [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    return lowest->row();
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
    if (watched == ui_.waybillBox &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const QString text = waybillText();
        const QString next = event->type() == QEvent::FocusIn ? waybillTextOnFocusIn(text)
                                                              : waybillTextOnFocusOut(text);
        if (next != text) {
            setWaybillText(next);
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tarnelo
