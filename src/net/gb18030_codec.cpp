#include "net/gb18030_codec.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "net/gb18030_table.h"
#include "net/text.h"

namespace tarnelo {
namespace {

using namespace gb18030;

constexpr char32_t kReplacement = 0xFFFD;
// Code page 936 (GBK on Windows) has the euro sign as the single byte 0x80, which GB18030
// leaves unused; it is read as "€". It is written as A2 E3, its GB18030 sequence: the file
// is GB18030 throughout (characters GBK lacks are already four-byte sequences that code
// page 936 cannot show), and strict GB18030 readers (iconv, ICU, Python's gb18030) refuse a
// lone 0x80 and with it the whole file, while Notepad in code page 936 shows A2 E3 as one
// private-use character. Browsers' decoders read both as "€".
constexpr std::uint8_t kCodePage936Euro = 0x80;
constexpr char32_t kEuro = 0x20AC;
// Four-byte sequences from 90 30 81 30 on stand for U+10000 onwards, in order.
constexpr std::uint32_t kSupplementaryBase = 189000;
constexpr std::uint32_t kBmpFourByteCount = 39420;

bool isLead(std::uint8_t byte) {
    return byte >= 0x81 && byte <= 0xFE;
}

bool isDigit(std::uint8_t byte) {
    return byte >= 0x30 && byte <= 0x39;
}

// Position of a two-byte trail among the 190 trail bytes, or -1.
int trailPosition(std::uint8_t byte) {
    if (byte >= 0x40 && byte <= 0x7E) {
        return byte - 0x40;
    }
    if (byte >= 0x80 && byte <= 0xFE) {
        return byte - 0x41;
    }
    return -1;
}

char32_t twoByteCharacter(std::size_t index) {
    return kTwoByteTable[index];
}

char32_t fourByteCharacter(std::uint32_t index) {
    if (index >= kSupplementaryBase && index - kSupplementaryBase <= 0xFFFFF) {
        return 0x10000 + (index - kSupplementaryBase);
    }
    if (index >= kBmpFourByteCount) {
        return 0;
    }
    const FourByteRun* const end = kFourByteRuns + kFourByteRunCount;
    const FourByteRun* run =
        std::upper_bound(kFourByteRuns, end, index,
                         [](std::uint32_t value, const FourByteRun& r) { return value < r.index; });
    if (run == kFourByteRuns) {
        return 0;
    }
    --run;
    if (index >= static_cast<std::uint32_t>(run->index) + run->length) {
        return 0;
    }
    return static_cast<char32_t>(run->first + (index - run->index));
}

// The encoding direction, built once from the tables: the two-byte sequence of each BMP
// character (0 for none) and the four-byte runs ordered by character.
struct EncodeTables {
    std::vector<std::uint16_t> twoByte = std::vector<std::uint16_t>(0x10000, 0);
    std::vector<FourByteRun> runsByCharacter;

    EncodeTables() {
        // Backwards, so that a character two sequences share gets the first of them.
        for (std::size_t index = kTwoByteCount; index-- > 0;) {
            if (const char16_t code = kTwoByteTable[index]; code != 0) {
                const auto lead = static_cast<std::uint16_t>(0x81 + index / kTrailCount);
                const auto position = static_cast<std::uint16_t>(index % kTrailCount);
                const auto trail =
                    static_cast<std::uint16_t>(position < 0x3F ? 0x40 + position : 0x41 + position);
                twoByte[code] = static_cast<std::uint16_t>(lead << 8 | trail);
            }
        }
        runsByCharacter.assign(kFourByteRuns, kFourByteRuns + kFourByteRunCount);
        std::sort(runsByCharacter.begin(), runsByCharacter.end(),
                  [](const FourByteRun& a, const FourByteRun& b) { return a.first < b.first; });
    }

    // The four-byte index of a BMP character, or -1.
    long fourByteIndex(char32_t code) const {
        auto run =
            std::upper_bound(runsByCharacter.begin(), runsByCharacter.end(), code,
                             [](char32_t value, const FourByteRun& r) { return value < r.first; });
        if (run == runsByCharacter.begin()) {
            return -1;
        }
        --run;
        if (code >= static_cast<char32_t>(run->first) + run->length) {
            return -1;
        }
        return static_cast<long>(run->index + (code - run->first));
    }
};

const EncodeTables& encodeTables() {
    static const EncodeTables tables;
    return tables;
}

void appendFourBytes(std::string& out, std::uint32_t index) {
    const char bytes[4] = {
        static_cast<char>(0x81 + index / 12600),
        static_cast<char>(0x30 + index / 1260 % 10),
        static_cast<char>(0x81 + index / 10 % 126),
        static_cast<char>(0x30 + index % 10),
    };
    out.append(bytes, 4);
}

// The bytes of one character; false when GB18030 has none for it (only for characters
// that are no Unicode scalar value, which valid UTF-8 never yields).
bool appendGb18030(std::string& out, const EncodeTables& tables, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
        return true;
    }
    if (code >= 0x10000) {
        if (code > 0x10FFFF) {
            return false;
        }
        appendFourBytes(out, kSupplementaryBase + (code - 0x10000));
        return true;
    }
    if (const std::uint16_t sequence = tables.twoByte[code]; sequence != 0) {
        out.push_back(static_cast<char>(sequence >> 8));
        out.push_back(static_cast<char>(sequence & 0xFF));
        return true;
    }
    if (const long index = tables.fourByteIndex(code); index >= 0) {
        appendFourBytes(out, static_cast<std::uint32_t>(index));
        return true;
    }
    return false;
}

}  // namespace

std::string encodeGb18030(std::string_view utf8) {
    const EncodeTables& tables = encodeTables();
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t code = 0;
        std::size_t length = decodeUtf8Character(utf8, pos, code);
        if (length == 0) {
            code = kReplacement;
            length = 1;
        }
        if (!appendGb18030(out, tables, code)) {
            appendGb18030(out, tables, kReplacement);
        }
        pos += length;
    }
    return out;
}

std::string decodeGb18030(std::string_view bytes, bool* valid) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    bool allValid = true;
    const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::uint8_t lead = at(pos);
        if (lead < 0x80) {
            out.push_back(static_cast<char>(lead));
            ++pos;
            continue;
        }
        if (lead == kCodePage936Euro) {
            appendUtf8(out, kEuro);
            ++pos;
            continue;
        }
        char32_t code = 0;
        std::size_t length = 1;  // a bad lead byte is replaced alone
        if (isLead(lead) && pos + 1 < bytes.size()) {
            const std::uint8_t second = at(pos + 1);
            if (const int trail = trailPosition(second); trail >= 0) {
                length = 2;
                code =
                    twoByteCharacter((lead - 0x81) * kTrailCount + static_cast<std::size_t>(trail));
            } else if (isDigit(second) && pos + 3 < bytes.size() && isLead(at(pos + 2)) &&
                       isDigit(at(pos + 3))) {
                length = 4;
                const std::uint32_t index = ((lead - 0x81u) * 10 + (second - 0x30u)) * 1260 +
                                            (at(pos + 2) - 0x81u) * 10 + (at(pos + 3) - 0x30u);
                code = fourByteCharacter(index);
            }
        }
        if (code == 0) {
            code = kReplacement;
            allValid = false;
        }
        appendUtf8(out, code);
        pos += length;
    }
    if (valid != nullptr) {
        *valid = allValid;
    }
    return out;
}

int gb18030ByteCount(char32_t character) {
    std::string bytes;
    if (!appendGb18030(bytes, encodeTables(), character)) {
        return 4;  // written as U+FFFD
    }
    return static_cast<int>(bytes.size());
}

unsigned gb18030TwoByteSequence(char32_t character) {
    return character < 0x10000 ? encodeTables().twoByte[character] : 0;
}

}  // namespace tarnelo
