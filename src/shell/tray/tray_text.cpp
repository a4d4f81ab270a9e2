#include "shell/tray/tray_text.h"

#include "net/gb18030_codec.h"

namespace tarnelo {

namespace {

// The GBK bytes of the character starting at `index` and the UTF-16 units it spans.
struct CharacterSize {
    int bytes;
    int units;
};

// Counted as the list file's codec writes the character (an unpaired surrogate as U+FFFD).
CharacterSize characterAt(const QString& text, qsizetype index) {
    const QChar unit = text.at(index);
    if (unit.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
        return {gb18030ByteCount(QChar::surrogateToUcs4(unit, text.at(index + 1))), 2};
    }
    if (unit.isSurrogate()) {
        return {gb18030ByteCount(0xFFFD), 1};
    }
    return {gb18030ByteCount(unit.unicode()), 1};
}

}  // namespace

int gbkByteCount(const QString& text) {
    int bytes = 0;
    for (qsizetype index = 0; index < text.size();) {
        const CharacterSize size = characterAt(text, index);
        bytes += size.bytes;
        index += size.units;
    }
    return bytes;
}

QString cutToGbkBytes(const QString& text, int maxBytes) {
    int bytes = 0;
    qsizetype index = 0;
    while (index < text.size()) {
        const CharacterSize size = characterAt(text, index);
        if (bytes + size.bytes > maxBytes) {
            break;
        }
        bytes += size.bytes;
        index += size.units;
    }
    return text.left(index);
}

}  // namespace tarnelo
