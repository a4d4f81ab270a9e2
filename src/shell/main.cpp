// The desktop program: builds the main window over the configured tracking service and
// runs until the window is destroyed.

#include <QApplication>

#include "engine/service_config.h"
#include "shell/list_file/waybill_list_file.h"
#include "shell/run/results_keeper.h"
#include "shell/settings/kept_settings.h"
#include "shell/skin/app_style.h"
#include "shell/skin/artwork.h"
#include "shell/widgets/message_sink.h"
#include "shell/widgets/qt_translations.h"
#include "shell/window/main_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnelo"));
    QApplication::setOrganizationName(QStringLiteral("Tarnelo"));
    // Ties the window to the installed menu entry and its icon (tarnelo.desktop).
    QGuiApplication::setDesktopFileName(QStringLiteral("tarnelo"));
    // The program ends when the main window is destroyed, not when a window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    tarnelo::installQtChineseTranslation(app);
    tarnelo::applyAppStyle(app);
    QApplication::setWindowIcon(tarnelo::programIcon());

    tarnelo::QtMessageSink messages;
    tarnelo::MainWindowServices services;
    services.config = tarnelo::ServiceConfig::fromEnvironment();
    services.messages = &messages;
    services.waybillListPath = tarnelo::defaultWaybillListPath();
    services.settingsPath = tarnelo::defaultSettingsPath();
    services.resultsPath = tarnelo::defaultResultsPath();

    auto* window = new tarnelo::MainWindow(std::move(services));
    window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(window, &QObject::destroyed, &app, &QCoreApplication::quit);
    // Offline at start-up: the user has been told, and the program ends with its window.
    QObject::connect(&window->automation(), &tarnelo::WindowAutomation::startupCheckFailed, window,
                     &QObject::deleteLater);
    window->startUp();
    window->show();
    return app.exec();
}
