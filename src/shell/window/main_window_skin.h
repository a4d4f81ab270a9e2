#pragma once
// How the main window is handed to the skin when it is created: its frame and caption
// band, the built-in background, see-through controls, group frames, labels and buttons.

#include <QtGlobal>

class QWidget;

namespace tarnelo {

class SkinEngine;
struct MainWindowUi;

// The caption band reaches down over the three page buttons.
inline constexpr int kMainWindowCaptionHeight = 110;

// Once, after the window's controls exist and before it is shown: the skin's frame with a
// 110-pixel caption band, the built-in background picture with the start-up accent,
// controls fully see-through over it, every group box and the tab control as frames, the
// status and countdown labels transparent, the page buttons drawn from their pictures and
// the other buttons tinted.
void applyMainWindowSkin(QWidget& window, const MainWindowUi& ui, SkinEngine& skin);

}  // namespace tarnelo
