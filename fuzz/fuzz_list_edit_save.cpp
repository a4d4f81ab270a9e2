// A waybill list read, edited (a line inserted or removed), saved as the window saves it
// (GB18030, "\r\n") and read back: the text comes back as it was saved.
// Input: one flag byte (bit 0 insert, bit 1 remove, the rest the line's position), the
// list's bytes, NUL, the inserted line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "net/gb18030_codec.h"
#include "net/list_text.h"
#include "net/text.h"

using tarnelo::fuzz::check;
using tarnelo::fuzz::FuzzInput;
using tarnelo::fuzz::isValidUtf8;

namespace {

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    lines.push_back(text.substr(start));
    return lines;
}

// The box shows "\r\n" as "\n"; the file has "\r\n" again.
std::string boxText(std::string text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

std::string fileText(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += (i == 0 ? "" : "\r\n") + lines[i];
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::uint8_t flags = input.flags();
    const std::string_view bytes = input.text();
    const std::string inserted = tarnelo::toValidUtf8(input.text());

    const tarnelo::ListText list = tarnelo::decodeListText(bytes);
    check(isValidUtf8(list.text), "the list read as invalid UTF-8");
    check(list.text.find('\0') == std::string::npos, "the list kept a NUL byte");

    std::vector<std::string> lines = splitLines(boxText(list.text));
    const std::size_t position = (flags >> 2) % (lines.size() + 1);
    if ((flags & 1) != 0) {
        std::string line;
        for (char c : inserted) {
            if (c != '\r' && c != '\n') {
                line.push_back(c);
            }
        }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(position), line);
    }
    if ((flags & 2) != 0 && position < lines.size()) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(position));
    }

    const std::string saved = fileText(lines);
    const std::string written = tarnelo::encodeGb18030(saved);
    check(tarnelo::decodeGb18030(written) == saved, "GB18030 round trip changed the list");
    const tarnelo::ListText back = tarnelo::decodeListText(written);
    check(back.faithful, "a saved list did not read back faithfully");
    if (back.encoding == tarnelo::ListEncoding::Utf8) {
        // Rare characters whose GB18030 bytes look like likelier UTF-8 ("椤篠" is "顺S"):
        // read as a guess, which keeps a copy before the next save; or a list starting
        // with "锘" and a character whose first byte is BF, a UTF-8 byte-order mark to
        // every reader, followed by text likelier as UTF-8.
        const bool bom = written.starts_with("\xEF\xBB\xBF");
        check(back.guessed || bom, "a saved list read as UTF-8 without a guess or a BOM");
        check(back.text == written.substr(back.guessed ? 0 : 3),
              "a saved list read as UTF-8 is not its bytes");
    } else {
        check(back.encoding == tarnelo::ListEncoding::Gb18030,
              "a saved list read as another encoding");
        check(back.text == saved, "a saved list read back changed");
    }
    return 0;
}
