#pragma once
// The program's small pictures, drawn at start rather than shipped as files: the two
// tray icons and the frames of the query progress animation.

#include <QIcon>
#include <QPixmap>
#include <QVector>

namespace tarnelo {

QIcon trayIconNormal();  // 32×32: a parcel box
QIcon trayIconBlink();   // 32×32: the same box, lit, shown every other beat during a run

inline constexpr int kProgressFrameWidth = 190;
inline constexpr int kProgressFrameHeight = 14;
// Four looping frames of a striped bar moving to the right.
QVector<QPixmap> progressFrames();

}  // namespace tarnelo
