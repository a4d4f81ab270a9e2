/*
 * Wires the results lists' right-click menu, key presses, double-clicks and the search button to
 * commands that read the list the user currently sees through ResultsLists. These commands act on
 * the clipboard, the waybill input box, the filter window, the carrier override service and the
 * spreadsheet exporters. The constructor attaches both lists and connects the menu's actions by
 * position, so the menu must hold the ListMenuItem actions in exactly that order. Commands that
 * use the selection fall back to an empty row when nothing is selected. Both exports collect their
 * rows first, then go through writeExport, which asks for a file, drives the progress bar and
 * reports the outcome through the message sink.
 */
#include "shell/results_view/list_commands.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QTextCursor>
#include <QTreeView>
#include <algorithm>
#include <array>
#include <vector>

#include "results/detail_text.h"
#include "results/filter_rule.h"
#include "results/history_export.h"
#include "results/last_good_answer.h"
#include "results/row_texts.h"
#include "results/xls_export.h"
#include "shell/list_file/waybill_input.h"
#include "shell/results_view/carrier_choice_dialog.h"
#include "shell/results_view/clipboard_table.h"
#include "shell/results_view/filter_window.h"
#include "shell/results_view/results_lists.h"
#include "shell/widgets/balloon_tip.h"
#include "shell/widgets/message_sink.h"
#include "shell/widgets/modal_dialogs.h"

namespace tarnelo {

namespace {

// One caption serves both the success and the failure message of an export.
const QString kMessageCaption = QStringLiteral("信息：");
// Added to the global click point, so the menu opens 3 pixels right of and 3 pixels below the
// pointer rather than under it.
const QPoint kMenuOffset(3, 3);

// The values are indexes into the list menu's actions(). The constructor asserts only that the
// count matches (eight items) and then connects the slots by index, and setExportAvailable also
// enables items by index. Reordering the menu's actions without reordering this enum would connect
// the wrong commands.
enum ListMenuItem : int {
    kCopyNumber = 0,
    kLocate,
    kCopyRow,
    kCustomFilter,
    kExport,
    kExportHistory,
    kChooseCarrier,
    kClearCarrier,
    kListMenuItemCount
};

// Passes the size explicitly, so the view need not be null-terminated. Export messages arrive as
// UTF-8 bytes.
QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The first filter is the dialog's default, and chooseExportFileWithDialog takes its starting
// suffix from constFirst(), so this order decides what an unsuffixed name gets before the user
// touches the filter box.
QStringList exportNameFilters() {
    return {QStringLiteral("excel文件 (*.xls)"), QStringLiteral("excel 2007 工作簿 (*.xlsx)")};
}

// Only a filter containing "*.xlsx" yields xlsx. The .xls filter and any unknown text yield xls,
// because "*.xls" does not contain "*.xlsx".
QString exportSuffixForFilter(const QString& filter) {
    return filter.contains(QStringLiteral("*.xlsx")) ? QStringLiteral("xlsx")
                                                     : QStringLiteral("xls");
}

// Returns an empty string in three cases: ModalScope does not allow a dialog now, the user
// cancels, or no file comes back. writeExport treats every empty answer as a cancel.
QString chooseExportFileWithDialog(QWidget* parent) {
    if (!ModalScope::dialogAllowed()) {
        return {};
    }
    ModalScope scope;
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // .xls first, as always; the filter chosen gives a name without extension its suffix.
    dialog.setNameFilters(exportNameFilters());
    dialog.setDefaultSuffix(exportSuffixForFilter(exportNameFilters().constFirst()));
    // The dialog itself is the context object, so the connection ends with it. Picking the .xlsx
    // filter and typing "report" then gives report.xlsx.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) {
                         dialog.setDefaultSuffix(exportSuffixForFilter(filter));
                     });
    // selectedFiles() is checked as well as the result, so constFirst() below never runs on an
    // empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

// Both lists are attached so the menu, the keys and double-click work on whichever list is
// visible. The message sink is required, because writeExport calls it without a check.
ListCommands::ListCommands(ResultsLists& lists, ListControls controls, ListServices services)
    : lists_(lists),
      controls_(controls),
      services_(std::move(services)),
      historyTip_(std::make_unique<BalloonTip>()) {
    Q_ASSERT(services_.messages != nullptr);
    // An empty chooser is replaced here, so writeExport can call services_.chooseExportFile
    // without testing it.
    if (!services_.chooseExportFile) {
        services_.chooseExportFile = &chooseExportFileWithDialog;
    }
    attachToList(lists_.fullList());
    attachToList(lists_.filteredList());

    // Relies on the menu already holding its actions in ListMenuItem order when the commands are
    // built.
    const QList<QAction*> items = controls_.listMenu->actions();
    Q_ASSERT(items.size() == kListMenuItemCount);
    connect(items[kCopyNumber], &QAction::triggered, this, &ListCommands::copyWaybillNumber);
    connect(items[kLocate], &QAction::triggered, this, &ListCommands::locateWaybillNumber);
    connect(items[kCopyRow], &QAction::triggered, this, &ListCommands::copyWholeRow);
    connect(items[kCustomFilter], &QAction::triggered, this, &ListCommands::openCustomFilter);
    connect(items[kExport], &QAction::triggered, this, &ListCommands::exportResults);
    connect(items[kExportHistory], &QAction::triggered, this, &ListCommands::exportHistory);
    connect(items[kChooseCarrier], &QAction::triggered, this, &ListCommands::chooseCarrier);
    connect(items[kClearCarrier], &QAction::triggered, this, &ListCommands::clearCarrier);

    connect(controls_.searchButton, &QPushButton::clicked, this, &ListCommands::findWaybillNumber);
}

// Uses the number of the first selected row, trimmed. Nothing selected gives an empty row, and an
// empty or blank number ends the command before the dialog opens.
void ListCommands::chooseCarrier() {
    const QString number = QString::fromStdString(selectedRow().cells[kColumnNumber]).trimmed();
    if (number.isEmpty()) {
        return;
    }
    // Without a loadedCarriers service the dialog still opens, with an empty list.
    const QList<CarrierChoice> carriers =
        services_.loadedCarriers ? services_.loadedCarriers() : QList<CarrierChoice>();
    const QString code = CarrierChoiceDialog::choose(number, carriers, controls_.window);
    // An empty code from the dialog stores nothing, so closing it without a choice keeps any
    // earlier override for that number.
    if (!code.isEmpty() && services_.setCarrierOverride) {
        services_.setCarrierOverride(number, code);
    }
}

// Sends an empty code, which the service takes as forgetting the number's override. A blank number
// or a missing service does nothing.
void ListCommands::clearCarrier() {
    const QString number = QString::fromStdString(selectedRow().cells[kColumnNumber]).trimmed();
    if (!number.isEmpty() && services_.setCarrierOverride) {
        services_.setCarrierOverride(number, {});
    }
}

// filterWindow_ is a QPointer, so it is null once the window has closed and deleted itself through
// WA_DeleteOnClose. Deleting null does nothing.
ListCommands::~ListCommands() {
    // The filter window has no owner; it goes with the main window.
    delete filterWindow_.data();
}

// The event filter routes key presses to listKeyPressed. CustomContextMenu makes a right-click
// emit the signal instead of using the widget's default menu.
void ListCommands::attachToList(QTreeView* list) {
    list->installEventFilter(this);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The lambda captures the list, so the menu position is mapped from the viewport of the list
    // that was clicked.
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint& position) { showListMenu(list, position); });
    connect(list, &QAbstractItemView::doubleClicked, this, &ListCommands::showTrackingDetail);
}

void ListCommands::showListMenu(QTreeView* list, const QPoint& position) {
    // The position is in the list's viewport, where the right-click happened.
    controls_.listMenu->popup(list->viewport()->mapToGlobal(position) + kMenuOffset);
}

// ResultsLists picks the selected row with the lowest position, so with rows 7 and 2 selected this
// returns row 2.
ResultRow ListCommands::selectedRow() const {
    const std::optional<int> position = lists_.selectedShownRow();
    return position ? lists_.shownRow(*position) : ResultRow{};
}

// selectedRows() gives one index per row in the selection model's order, which need not be list
// order. Sorting makes copies follow the list: selecting 9, then 3 yields 3, 9.
std::vector<int> ListCommands::selectedPositions() const {
    const QModelIndexList selected = lists_.shownResultsList()->selectionModel()->selectedRows();
    std::vector<int> positions;
    positions.reserve(static_cast<std::size_t>(selected.size()));
    for (const QModelIndex& index : selected) {
        positions.push_back(index.row());
    }
    std::sort(positions.begin(), positions.end());
    return positions;
}

// rowText is a plain function pointer, such as waybillNumberClipboardText. With nothing selected,
// the text of one empty row is still produced, so the clipboard is always overwritten.
QString ListCommands::selectedRowsText(std::string (*rowText)(const ResultRow&)) const {
    const std::vector<int> positions = selectedPositions();
    if (positions.empty()) {
        return QString::fromStdString(rowText(ResultRow{}));
    }
    QStringList lines;
    for (const int position : positions) {
        lines << QString::fromStdString(rowText(lists_.shownRow(position)));
    }
    return lines.join(QLatin1Char('\n'));
}

void ListCommands::copyWaybillNumber() {
    QGuiApplication::clipboard()->setText(selectedRowsText(&waybillNumberClipboardText));
}

// With nothing selected, one empty row is still put on the clipboard, matching selectedRowsText.
void ListCommands::copyWholeRow() {
    // As a spreadsheet takes them: tab-separated text and an HTML table.
    std::vector<ResultRow> rows;
    for (const int position : selectedPositions()) {
        rows.push_back(lists_.shownRow(position));
    }
    if (rows.empty()) {
        rows.emplace_back();
    }
    QGuiApplication::clipboard()->setMimeData(rowsClipboardData(rows));
}

// The flag is kept as well as the menu items' state, because exportResults and exportHistory are
// public and check it themselves.
void ListCommands::setExportAvailable(bool available) {
    exportAvailable_ = available;
    controls_.listMenu->actions().at(kExport)->setEnabled(available);
    controls_.listMenu->actions().at(kExportHistory)->setEnabled(available);
}

// Unlike the carrier commands, the number is not trimmed before it is searched for in the box.
void ListCommands::locateWaybillNumber() {
    selectInWaybillBox(QString::fromStdString(selectedRow().cells[kColumnNumber]));
}

// Trace with text "A17": if row 4's label holds it and the box lacks it, row 4 is selected in the
// list and its number in the box, with no status text. If the box holds "A17", the text itself is
// selected. If neither holds it, the caret goes to the box's end and the status line reports it
// not found.
void ListCommands::findWaybillNumber() {
    const QString number = controls_.searchBox->text();
    if (number.isEmpty()) {
        controls_.statusLine->setText(QStringLiteral("请输入要查找的单号"));
        controls_.searchBox->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A label (a name, an order number) finds its parcel as well: the row is selected in the
    // shown list, and its number in the box when the text itself is not there.
    const std::optional<int> labelled = shownRowWithLabel(number);
    // Only column 0 is made current, and the row is scrolled into view. Any earlier selection is
    // replaced by the current index.
    if (labelled) {
        QTreeView* list = lists_.shownResultsList();
        const QModelIndex index = list->model()->index(*labelled, 0);
        list->setCurrentIndex(index);
        list->scrollTo(index);
    }
    // A plain substring test on the whole box text, decided before any selection is made.
    const bool inBox = waybillBoxText(*controls_.waybillBox).contains(number);
    if (!inBox && labelled) {
        selectInWaybillBox(QString::fromStdString(lists_.shownRow(*labelled).cells[kColumnNumber]));
        return;
    }
    selectInWaybillBox(number);
    if (!inBox) {
        controls_.statusLine->setText(QStringLiteral("未找到：") + number);
    }
}

// Scans the shown list top to bottom and returns the first match. Rows with an empty label are
// skipped, and the whole-word rule is cellContainsWord's.
std::optional<int> ListCommands::shownRowWithLabel(const QString& text) const {
    const std::string word = text.toStdString();
    for (int position = 0; position < lists_.shownRowCount(); ++position) {
        const std::string& label = lists_.shownRow(position).label;
        if (!label.empty() && cellContainsWord(label, word)) {
            return position;
        }
    }
    return std::nullopt;
}

// When text is absent, waybillBoxSelection decides the position. Per the header, that puts the
// caret at the end with nothing selected.
void ListCommands::selectInWaybillBox(const QString& text) {
    QPlainTextEdit* box = controls_.waybillBox;
    // Focusing first lets the box's own focus rule take away its placeholder text.
    box->setFocus(Qt::OtherFocusReason);
    const TextSelection found =
        waybillBoxSelection(waybillBoxText(*box).toStdString(), text.toStdString());
    // Setting the anchor at start, then moving to start plus length with KeepAnchor, makes the
    // selection. Positions from waybillBoxSelection are cast to int for QTextCursor.
    QTextCursor cursor(box->document());
    cursor.setPosition(static_cast<int>(found.start));
    cursor.setPosition(static_cast<int>(found.start + found.length), QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    box->ensureCursorVisible();
}

// An open window is brought forward rather than duplicated. After it closes, the QPointer is null
// and the next call builds a new one.
void ListCommands::openCustomFilter() {
    if (filterWindow_) {
        filterWindow_->show();
        filterWindow_->raise();
        filterWindow_->activateWindow();
        return;
    }
    // A window of its own, not modal: the main window stays usable beside it. Owned by the
    // main window, so it opens centred over it and stays above it.
    filterWindow_ = new FilterWindow(controls_.window);
    filterWindow_->setAttribute(Qt::WA_DeleteOnClose);
    filterWindow_->setWindowIcon(controls_.window->windowIcon());
    // Applying a word switches the lists to the filtered one and closes the window.
    // WA_DeleteOnClose then deletes it, and filterWindow_ becomes null.
    connect(filterWindow_, &FilterWindow::filterRequested, this, [this](const QString& word) {
        lists_.buildFilteredList(customFilterRule(word.toStdString()));
        filterWindow_->close();
    });
    filterWindow_->showCentredOver(*controls_.window);
}

// Connected to doubleClicked, but it uses the lowest selected row rather than the clicked index.
// The tip appears at the pointer's screen position.
void ListCommands::showTrackingDetail() {
    const std::optional<int> position = lists_.selectedShownRow();
    if (!position) {
        return;
    }
    showTrackingDetailOf(*position, QCursor::pos());
}

// historyTipText gives nothing for rows without a history, and then no tip is shown.
void ListCommands::showTrackingDetailOf(int position, const QPoint& screenPoint) {
    const std::optional<std::string> text = historyTipText(lists_.shownRow(position));
    if (!text) {
        return;
    }
    historyTip_->showAt(screenPoint, QString::fromStdString(*text));
}

// Returning true consumes the key, so the view does not also handle it. Other keys reach the view
// unchanged.
bool ListCommands::listKeyPressed(QTreeView* list, const QKeyEvent& key) {
    if (key.matches(QKeySequence::Copy)) {
        copyWholeRow();
        return true;
    }
    const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    // Only the keypad modifier is ignored, so the keypad's Enter counts, while Shift+Enter or
    // Ctrl+Enter pass through to the view.
    if (enter && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // The course of the row the keyboard is on, shown below that row.
        const QModelIndex current = list->currentIndex();
        if (current.isValid()) {
            // Tip below the row: the record column's left edge if that cell is visible, else the
            // row's left. Example: a row spanning y 40 to 59 with the record cell at x 300 gives
            // the viewport point (300, 59), mapped to the screen.
            const QRect cell = list->visualRect(current.siblingAtColumn(kColumnRecord));
            const QRect row = list->visualRect(current);
            const QPoint below(cell.isValid() ? cell.left() : row.left(), row.bottom());
            showTrackingDetailOf(current.row(), list->viewport()->mapToGlobal(below));
        }
        // Enter is consumed even when no row is current, so it never reaches the view.
        return true;
    }
    return false;
}

// Rows are copied before the dialog opens, so the file holds the list as it was when the command
// started.
void ListCommands::exportResults() {
    if (!exportAvailable_) {
        return;
    }
    // The list is decided before the dialog opens.
    const int rowCount = lists_.shownRowCount();
    std::vector<ExportRow> rows;
    std::vector<std::string> labels;
    rows.reserve(static_cast<std::size_t>(rowCount));
    labels.reserve(static_cast<std::size_t>(rowCount));
    // knownCells supplies each row's cells. The header comment says a failed row contributes its
    // kept answer rather than the failure text.
    for (int position = 0; position < rowCount; ++position) {
        // What is known of the parcel: a failed row's kept answer, not the failure.
        const ResultRow& row = lists_.shownRow(position);
        const std::array<std::string, kColumnCount> known = knownCells(row);
        ExportRow cells;
        std::copy(known.begin(), known.end(), cells.begin());
        rows.push_back(std::move(cells));
        labels.push_back(row.label);
    }

    // Labels go to column H, as tarnelo-cli writes them; an unlabelled list is unchanged.
    writeExport(
        [&rows, &labels](const std::filesystem::path& file, const ExportProgress& progress) {
            // rows and labels are captured by reference. writeExport calls this before returning,
            // while both vectors still exist.
            return exportLabelledWorkbook(file, rows, labels, progress);
        });
}

// Checks the same flag as exportResults and copies whole ResultRows, so exportHistoryWorkbook can
// reach each row's tracking events.
void ListCommands::exportHistory() {
    if (!exportAvailable_) {
        return;
    }
    const int rowCount = lists_.shownRowCount();
    std::vector<ResultRow> rows;
    rows.reserve(static_cast<std::size_t>(rowCount));
    for (int position = 0; position < rowCount; ++position) {
        rows.push_back(lists_.shownRow(position));
    }
    writeExport([&rows](const std::filesystem::path& file, const ExportProgress& progress) {
        return exportHistoryWorkbook(file, rows, progress);
    });
}

// Cancelling the file choice returns before the progress bar is touched and shows no message.
void ListCommands::writeExport(
    const std::function<ExportOutcome(const std::filesystem::path& file,
                                      const ExportProgress& progress)>& write) {
    const QString path = services_.chooseExportFile(controls_.window);
    if (path.isEmpty()) {
        return;
    }

    QProgressBar* bar = controls_.exportProgress;
    bar->setValue(0);
    int shownPercent = -1;
    // Range and value are set on every callback. A total of 0 becomes a range of 0 to 1, so the
    // bar never gets an empty range and the percent never divides by zero.
    const auto progress = [bar, &shownPercent](std::size_t done, std::size_t total) {
        bar->setRange(0, static_cast<int>(std::max<std::size_t>(total, 1)));
        bar->setValue(static_cast<int>(done));
        bar->setVisible(true);
        // The export runs on the window thread; redraw the bar now and then so it moves.
        const int percent = static_cast<int>(done * 100 / std::max<std::size_t>(total, 1));
        if (percent != shownPercent) {
            shownPercent = percent;
            bar->repaint();
        }
    };
    // From UTF-16, so that on Windows every character of the name reaches the system (the
    // ANSI code page would turn the ones it lacks into '?').
    const ExportOutcome outcome = write(std::filesystem::path(path.toStdU16String()), progress);

    // Whatever the outcome, its message is shown. The status picks an information box or an error
    // box under the same caption.
    const QString message = fromUtf8(outcome.message);
    if (outcome.status == ExportStatus::Ok) {
        services_.messages->information(controls_.window, message, kMessageCaption);
    } else {
        services_.messages->error(controls_.window, message, kMessageCaption);
    }
    // The bar is reset and hidden after the message call returns, for success and failure alike.
    endExport();
}

void ListCommands::endExport() {
    QProgressBar* bar = controls_.exportProgress;
    bar->setValue(0);
    bar->hide();
}

// Only key presses on the two result lists are handled. Everything else, and keys listKeyPressed
// declines, goes to the base class.
bool ListCommands::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        for (QTreeView* list : {lists_.fullList(), lists_.filteredList()}) {
            if (watched == list && listKeyPressed(list, *static_cast<QKeyEvent*>(event))) {
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tarnelo
