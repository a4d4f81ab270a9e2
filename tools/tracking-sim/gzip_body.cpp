/*
 * Wraps a body in a gzip container whose deflate data is a run of stored blocks, followed by the
 * CRC-32 and length trailer; crc32 and appendLittleEndian serve only gzipStored.
 */
#include "gzip_body.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace tarnelo::sim {
namespace {

std::uint32_t crc32(std::string_view bytes) {
    // The reflected CRC-32 table that gzip's trailer needs, built once on first use.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            entries[n] = c;
        }
        return entries;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc = table[(crc ^ static_cast<unsigned char>(byte)) & 0xFFu] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

void appendLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFFu);
    }
}

}  // namespace

std::string gzipStored(std::string_view body) {
    constexpr std::size_t kMaxBlock = 65535;
    // Magic, deflate, no flags, no time, no extra flags, unknown system.
    std::string out("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\xFF", 10);
    std::size_t at = 0;
    // A do-while, so an empty body still gets one final block of length 0, which a deflate stream
    // needs; a 70000-byte body makes blocks of 65535 and 4465 bytes.
    do {
        const std::size_t length = std::min(kMaxBlock, body.size() - at);
        const bool last = at + length == body.size();
        out += static_cast<char>(last ? 1 : 0);  // BFINAL, BTYPE 00 (stored)
        appendLittleEndian(out, static_cast<std::uint32_t>(length), 2);
        // NLEN, the ones' complement of LEN in 16 bits.
        appendLittleEndian(out, static_cast<std::uint32_t>(~length & 0xFFFFu), 2);
        out.append(body.substr(at, length));
        at += length;
    } while (at < body.size());
    appendLittleEndian(out, crc32(body), 4);
    // ISIZE is the length modulo 2^32, which the cast gives.
    appendLittleEndian(out, static_cast<std::uint32_t>(body.size()), 4);
    return out;
}

}  // namespace tarnelo::sim
