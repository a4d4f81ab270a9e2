#pragma once
// Test support, for the window's tests and its measurement programs (bench/window) only; the
// program never includes it. MainWindowProbe reaches the parts MainWindow keeps to itself
// (its controls, the two results models, the helpers it builds) so that a test can drive
// them and check what they show. The window lets it in as its friend.
//
//     probe(window).fullResults()->rowCount()

#include <QList>

#include "shell/window/main_window.h"

namespace tarnelo {

class MainWindowProbe {
public:
    explicit MainWindowProbe(MainWindow& window) : window_(window) {}

    const MainWindowUi& ui() const { return window_.ui_; }
    // 超级列表框1's rows, and 超级列表框2's filter over them.
    ResultsModel* fullResults() const { return window_.fullResults_; }
    FilterProxyModel* filteredResults() const { return window_.filteredResults_; }
    // The two results lists and which one the user sees.
    ResultsLists& resultsLists() const { return *window_.lists_; }
    ListCommands& listCommands() const { return *window_.listCommands_; }
    LabelColumn& labelColumn() const { return *window_.labelColumn_; }
    BatchSummaryBar& summaryBar() const { return *window_.summaryBar_; }
    ReminderWindow* reminderWindow() const { return window_.reminder_.get(); }
    WaybillListSaver& waybillListSaver() const { return *window_.waybillSaver_; }
    SkinEngine& skin() const { return *window_.skin_; }
    EdgeAutoHide& edgeAutoHide() const { return *window_.edgeAutoHide_; }
    TrayController& tray() const { return *window_.tray_; }
    AppearanceSettings& appearance() const { return *window_.appearance_; }
    KeptSettings& keptSettings() const { return *window_.keptSettings_; }

    bool isQueryRunning() const { return window_.isQueryRunning(); }
    // The carrier list as a run last loaded it; empty before that.
    const QList<CarrierChoice>& loadedCarriers() const { return window_.loadedCarriers(); }
    // The number of waybill numbers of the current or last run (0 once the scheduler has
    // compared it with the rows).
    int expectedRowCount() const { return window_.expectedRowCount_; }
    // The list file is still being read and put into the box after start-up.
    bool waybillListLoading() const { return window_.waybillLoading_; }

private:
    MainWindow& window_;
};

inline MainWindowProbe probe(MainWindow& window) {
    return MainWindowProbe(window);
}

}  // namespace tarnelo
