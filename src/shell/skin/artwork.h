#pragma once
// The program's built-in pictures. They are drawn by tools/make-artwork.sh, kept in
// assets/ and compiled into the program as Qt resources under ":/artwork/".

#include <QByteArray>
#include <QIcon>
#include <QPixmap>
#include <QVector>
#include <QtGlobal>

namespace tarnelo {

// Resource paths, for code that needs the file itself (a QMovie, the skin's bytes).
namespace artwork_path {
inline constexpr char kTrayIconNormal[] = ":/artwork/tray-normal.ico";
inline constexpr char kTrayIconBlink[] = ":/artwork/tray-blink.ico";
inline constexpr char kBackground[] = ":/artwork/background.jpg";
inline constexpr char kQueryPageButton[] = ":/artwork/button-query.png";
inline constexpr char kSettingsPageButton[] = ":/artwork/button-settings.png";
inline constexpr char kTutorialPageButton[] = ":/artwork/button-tutorial.png";
inline constexpr char kProgressAnimation[] = ":/artwork/progress.gif";
inline constexpr char kProgramIcon256[] = ":/artwork/tarnelo-256.png";
}  // namespace artwork_path

QIcon trayIconNormal();  // 32×32: a kraft parcel box
QIcon trayIconBlink();   // 32×32: the same box lit in teal, shown every other beat of a run

inline constexpr int kProgressFrameWidth = 190;
inline constexpr int kProgressFrameHeight = 14;
// The four looping frames of the progress animation: parcels riding a belt to the right.
QVector<QPixmap> progressFrames();

// The built-in window background, 425×315: a pale map with a delivery route.
QPixmap backgroundPicture();
// The accent that goes with the built-in background: red 81, green 174, blue 81 (0x00BBGGRR).
inline constexpr quint32 kStartupAccentBgr = 0x51AE51;

// The same picture as its JPEG bytes, for the skin that takes a picture as bytes.
QByteArray backgroundPictureBytes();

// Pictures of the three page buttons (shown at 72×72). Their lower third stays plain so
// that the button's own caption, in white, reads over it.
QPixmap queryPageButtonPicture();     // 256×256, 查询窗口: a parcel under a magnifier
QPixmap settingsPageButtonPicture();  // 128×128, 设置: a gear
QPixmap tutorialPageButtonPicture();  // 512×512, 使用教程: an open book with a play button

// The program's own icon (window, taskbar) at 16, 32, 48, 64 and 256 pixels.
QIcon programIcon();

}  // namespace tarnelo
