#include "net/gbk_codec.h"

#include <algorithm>

#include "net/text.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <iconv.h>

#include <cerrno>
#include <stdexcept>
#endif

namespace tarnelo {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

#ifdef _WIN32

constexpr UINT kGb18030CodePage = 54936;

// Both directions go through UTF-16; with flags 0 the system puts U+FFFD in place of
// bytes that form no character.
std::wstring toUtf16(UINT codePage, std::string_view bytes) {
    if (bytes.empty()) {
        return {};
    }
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), length);
    return wide;
}

std::string fromUtf16(UINT codePage, const std::wstring& wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), size, bytes.data(), length, nullptr, nullptr);
    return bytes;
}

std::string utf8ToGb18030(std::string_view utf8) {
    return fromUtf16(kGb18030CodePage, toUtf16(CP_UTF8, utf8));
}

std::string gb18030ToUtf8(std::string_view bytes) {
    return fromUtf16(CP_UTF8, toUtf16(kGb18030CodePage, bytes));
}

#else

constexpr std::string_view kUtf8ReplacementCharacter = "\xEF\xBF\xBD";
constexpr std::string_view kGb18030ReplacementCharacter = "\x84\x31\xA4\x37";  // U+FFFD

// Converts with iconv; each input byte that starts no character is replaced by
// `replacement` (already in the target encoding) and conversion goes on after it.
std::string convert(const char* to, const char* from, std::string_view input,
                    std::string_view replacement) {
    iconv_t descriptor = iconv_open(to, from);
    if (descriptor == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error(std::string("no converter from ") + from + " to " + to);
    }
    std::string out;
    out.reserve(input.size() * 2);
    char buffer[4096];
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t rc = iconv(descriptor, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // EILSEQ (invalid) or EINVAL (cut short at the end).
            out.append(replacement);
            ++in;
            --inLeft;
        }
    }
    iconv_close(descriptor);
    return out;
}

std::string utf8ToGb18030(std::string_view utf8) {
    return convert("GB18030", "UTF-8", utf8, kGb18030ReplacementCharacter);
}

std::string gb18030ToUtf8(std::string_view bytes) {
    return convert("UTF-8", "GB18030", bytes, kUtf8ReplacementCharacter);
}

#endif

// Length of the GB18030 sequence starting at pos of well-formed GB18030 bytes:
// one byte for ASCII, four when the second byte is a digit, two otherwise.
std::size_t gb18030SequenceLength(std::string_view bytes, std::size_t pos) {
    if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
        return 1;
    }
    if (pos + 1 < bytes.size() && bytes[pos + 1] >= '0' && bytes[pos + 1] <= '9') {
        return 4;
    }
    return 2;
}

}  // namespace

std::string encodeGb18030(std::string_view utf8) {
    return utf8ToGb18030(utf8);
}

std::string decodeGb18030(std::string_view bytes) {
    return gb18030ToUtf8(bytes);
}

GbkEncodeResult encodeGbk(std::string_view utf8) {
    // GBK is exactly the one- and two-byte part of GB18030; what needs four bytes there
    // is a character GBK lacks.
    const std::string full = encodeGb18030(utf8);
    GbkEncodeResult result;
    result.bytes.reserve(full.size());
    for (std::size_t pos = 0; pos < full.size();) {
        const std::size_t length = std::min(gb18030SequenceLength(full, pos), full.size() - pos);
        const std::string_view sequence = std::string_view(full).substr(pos, length);
        if (length == 4) {
            std::string character = decodeGb18030(sequence);
            if (std::find(result.unrepresentable.begin(), result.unrepresentable.end(),
                          character) == result.unrepresentable.end()) {
                result.unrepresentable.push_back(std::move(character));
            }
            result.bytes.push_back('?');
        } else {
            result.bytes.append(sequence);
        }
        pos += length;
    }
    return result;
}

std::string decodeWaybillListBytes(std::string_view bytes) {
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        // The mark says UTF-8; a stray byte after it becomes U+FFFD.
        return utf8ToLocalText(bytes.substr(kUtf8Bom.size()));
    }
    if (isValidUtf8(bytes)) {
        return std::string(bytes);
    }
    return decodeGb18030(bytes);
}

}  // namespace tarnelo
