// Which of the main window's controls each part of the window is handed.

#include <QPlainTextEdit>

#include "shell/automation/window_automation.h"
#include "shell/results_view/list_commands.h"
#include "shell/settings/appearance_settings.h"
#include "shell/tray/tray_controller.h"
#include "shell/window/main_window_ui.h"

namespace tarnelo {

// The same statusLabel pointer also goes to listControls. Both parts are handed one label object.
TrayControls MainWindowUi::trayControls() const {
    return TrayControls{trayMenu, statusLabel};
}

// Pointers are copied as they stand. Before setupUi has run they are all still nullptr. waybillBox
// is handed to this part and to listControls alike.
AppearanceControls MainWindowUi::appearanceControls() const {
    return AppearanceControls{backgroundColourPicker, customBackgroundButton,
                              restoreBackgroundButton, waybillColourPicker, waybillBox};
}

// window is passed straight through and is not a member. Because the brace initialiser is
// positional, the argument order must follow the field order of ListControls.
ListControls MainWindowUi::listControls(QWidget* window) const {
    return ListControls{window,     listMenu,    searchBox,     searchButton,
                        waybillBox, statusLabel, exportProgress};
}

// Filled field by field rather than by brace order. The countdown labels, the interval box, the
// toggle and both timers go into the nested autoQuery part.
AutomationControls MainWindowUi::automationControls() const {
    AutomationControls controls;
    controls.autoQuery.toggle = autoQueryBox;
    controls.autoQuery.minutes = intervalBox;
    controls.autoQuery.countdownPrefix = countdownPrefix;
    controls.autoQuery.countdownSeconds = countdownSeconds;
    controls.autoQuery.countdownSuffix = countdownSuffix;
    controls.autoQuery.countdownTimer = countdownTimer;
    controls.autoQuery.completionTimer = completionTimer;
    controls.currentVersion = currentVersion;
    controls.newestVersion = newestVersion;
    controls.downloadLabel = downloadLabel;
    controls.tutorialButton = tutorialButton;
    controls.tutorialAddress = tutorialAddress;
    return controls;
}

}  // namespace tarnelo
