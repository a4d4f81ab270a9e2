#pragma once
// The commands around the results lists: the right-click menu 超级列表框菜单 on both lists
// (copy the number, locate it in the input box, copy the whole row, the custom filter
// window, export, the carrier chosen for a number), the search box with 查找单号, the history tip
// of a double-clicked row and the spreadsheet export. Every command acts on the list the user sees.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "results/xls_export.h"
#include "shell/results_view/filter_window.h"
#include "shell/run/carrier_choice.h"

class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPoint;
class QProgressBar;
class QPushButton;
class QTreeView;

namespace tarnelo {

class BalloonTip;
class MessageSink;
class ResultsLists;
struct ResultRow;

// Asks where to save the workbook; an empty answer means the user cancelled.
using ExportFileChooser = std::function<QString(QWidget* parent)>;

// The window's controls the commands work with.
struct ListControls {
    QWidget* window = nullptr;  // parent of the dialogs, the messages and the filter window
    QMenu* listMenu = nullptr;  // 超级列表框菜单
    QLineEdit* searchBox = nullptr;
    QPushButton* searchButton = nullptr;
    QPlainTextEdit* waybillBox = nullptr;
    QLabel* statusLine = nullptr;
    QProgressBar* exportProgress = nullptr;
};

struct ListServices {
    MessageSink* messages = nullptr;  // not owned; outlives the commands
    // Where an export is saved; the save dialog when empty.
    ExportFileChooser chooseExportFile;
    // The carrier list as a run last loaded it (empty before that), and where the carrier
    // chosen for a number is kept (an empty code forgets it).
    std::function<QList<CarrierChoice>()> loadedCarriers;
    std::function<void(const QString& number, const QString& code)> setCarrierOverride;
};

// Owned by the window and destroyed before its controls and the lists.
class ListCommands : public QObject {
    Q_OBJECT

public:
    ListCommands(ResultsLists& lists, ListControls controls, ListServices services);
    ~ListCommands() override;

    // Every selected row of the shown list, one per line in list order. Whole rows go as
    // tab-separated text and an HTML table, so a spreadsheet fills one cell per column.
    void copyWaybillNumber();
    void locateWaybillNumber();
    void copyWholeRow();
    void openCustomFilter();
    void exportResults();
    // One sheet row per tracking event of the shown rows; the same dialog and messages.
    void exportHistory();
    void findWaybillNumber();
    // 指定快递公司…: picks the carrier of the selected number from the loaded carrier list;
    // that number then skips detection in every run. The other item forgets the choice.
    void chooseCarrier();
    void clearCarrier();
    // Focuses the waybill box and selects the first occurrence of `text` there, scrolled
    // into view; the caret goes to the end when it does not occur.
    void selectInWaybillBox(const QString& text);
    // The history tip of the selected row of the shown list, at the pointer.
    void showTrackingDetail();
    // The history tip of one row of the shown list, at a screen point.
    void showTrackingDetailOf(int position, const QPoint& screenPoint);
    // The export waits while a run changes the rows.
    void setExportAvailable(bool available);

    FilterWindow* filterWindow() const { return filterWindow_; }
    BalloonTip* historyTip() const { return historyTip_.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attachToList(QTreeView* list);
    void showListMenu(QTreeView* list, const QPoint& position);
    // Ctrl+C copies the selected rows, Enter opens the current row's course; true when used.
    bool listKeyPressed(QTreeView* list, const QKeyEvent& key);
    // The first selected row of the shown list; an empty row when nothing is selected.
    ResultRow selectedRow() const;
    // The first position of the shown list whose label holds `text`.
    std::optional<int> shownRowWithLabel(const QString& text) const;
    // The selected positions of the shown list, in list order.
    std::vector<int> selectedPositions() const;
    // One text per selected row of the shown list, in list order, joined by line ends.
    QString selectedRowsText(std::string (*rowText)(const ResultRow&)) const;
    // Asks for the file and writes it with `write`, showing its progress and outcome.
    void writeExport(const std::function<ExportOutcome(const std::filesystem::path& file,
                                                       const ExportProgress& progress)>& write);
    void endExport();

    ResultsLists& lists_;
    ListControls controls_;
    ListServices services_;
    bool exportAvailable_ = true;
    QPointer<FilterWindow> filterWindow_;
    std::unique_ptr<BalloonTip> historyTip_;
};

// The save dialog's filters: "excel文件 (*.xls)", then "excel 2007 工作簿 (*.xlsx)".
QStringList exportNameFilters();
// The suffix a name without one gets under `filter`: "xlsx" for the .xlsx filter, else "xls".
QString exportSuffixForFilter(const QString& filter);

// The save dialog of the export: the filters above, the chosen filter's suffix added when
// the name has none.
QString chooseExportFileWithDialog(QWidget* parent);

}  // namespace tarnelo
