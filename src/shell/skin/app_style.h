#pragma once
// The application-wide look: one widget style on every platform and a font that has
// the Chinese characters the window is written in.

class QApplication;

namespace tarnelo {

void applyAppStyle(QApplication& app);

}  // namespace tarnelo
