#pragma once
// Length limits of the tray's texts. The notification area of Chinese Windows desktops
// takes them as code-page 936 (GBK) bytes in fixed-size fields, so they are measured and
// cut in GBK bytes, and never inside a character.

#include <QString>

namespace tarnelo {

inline constexpr int kTrayTooltipBytes = 62;
inline constexpr int kBalloonTitleBytes = 63;
inline constexpr int kBalloonTextBytes = 255;

// Bytes of the text as GB18030 writes it: one per ASCII character, two per character GBK
// has, four for any other (as the list file's codec counts).
int gbkByteCount(const QString& text);

// The longest beginning of the text that fits in maxBytes GBK bytes, ending on a whole
// character.
QString cutToGbkBytes(const QString& text, int maxBytes);

}  // namespace tarnelo
