/*
 * Applies the skin to the main window once, in a fixed order. First the window frame with its
 * caption band. Then the built-in background picture with the start-up accent and cover mode, then
 * the control backdrop setting. After that, the tab control and the listed group boxes as frames,
 * the listed labels, and finally the buttons. The three page buttons get their own pictures and
 * the other buttons the plain skinButton call.
 */
#include "shell/window/main_window_skin.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "shell/skin/artwork.h"
#include "shell/skin/skin_engine.h"
#include "shell/skin/skin_painting.h"
#include "shell/window/main_window_ui.h"

namespace tarnelo {

void applyMainWindowSkin(QWidget& window, const MainWindowUi& ui, SkinEngine& skin) {
    // kMainWindowCaptionHeight is 110 pixels, so the caption band reaches over the three page
    // buttons.
    skin.skinWindow(window, kMainWindowCaptionHeight);

    // Only the picture bytes, the accent and the picture mode are set. Every other field of
    // SkinBackgroundChange keeps its default.
    SkinBackgroundChange builtIn;
    builtIn.pictureBytes = backgroundPictureBytes();
    builtIn.accent = colourFromBgr(kStartupAccentBgr);
    builtIn.pictureMode = kPictureModeCover;
    skin.setSkinBackground(builtIn);

    skin.setControlBackdrop(true, 0);

    // The tab control gets the same frame treatment as the group boxes, ahead of them.
    skin.skinGroupFrame(ui.pages);
    for (QGroupBox* box :
         {ui.frame, ui.tutorialGroup, ui.queryFrame, ui.tutorialButtonFrame, ui.settingsBoxes[4],
          ui.settingsGroup, ui.settingsBoxes[0], ui.settingsBoxes[1], ui.settingsBoxes[2],
          ui.settingsBoxes[3], ui.quickFilterGroup, ui.settingsBoxes[5], ui.settingsBoxes[6],
          ui.searchFrame, ui.settingsBoxes[7]}) {
        skin.skinGroupFrame(box);
    }

    for (QLabel* label :
         {ui.waybillLabel, ui.countdownPrefix, ui.countdownSuffix,
          static_cast<QLabel*>(ui.statusLabel), ui.countdownSeconds, ui.intervalLabel}) {
        skin.skinLabel(label);
    }

    // Only these three calls pass a picture. The loop below calls skinButton without one.
    skin.skinButton(ui.queryPageButton, queryPageButtonPicture());
    skin.skinButton(ui.settingsPageButton, settingsPageButtonPicture());
    skin.skinButton(ui.tutorialPageButton, tutorialPageButtonPicture());
    for (QPushButton* button : {ui.queryButton, ui.tutorialButton, ui.customBackgroundButton,
                                ui.restoreBackgroundButton, ui.searchButton}) {
        skin.skinButton(button);
    }
}

}  // namespace tarnelo
