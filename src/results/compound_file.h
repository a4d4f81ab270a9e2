#pragma once
// Writer of compound files (the OLE2 container of .xls workbooks), version 3:
// 512-byte sectors, streams under 4096 bytes kept in the mini stream, the sector table
// extended through DIFAT sectors when it outgrows the header.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tarnelo {

struct CompoundStream {
    std::u16string name;    // at most 31 UTF-16 units, unique (case-insensitive)
    std::string_view data;  // must stay alive while the file is written
};

// Streams shorter than this live in the mini stream.
inline constexpr std::uint64_t kMiniStreamCutoff = 4096;

// Largest total of stream sizes the writer accepts; version 3 files stay below 2 GiB.
inline constexpr std::uint64_t kMaxCompoundStreamSize = 0x7000'0000;

// Writes a compound file holding `streams` directly under the root storage. Returns false
// when a name or size is not allowed (nothing is written then) or the output fails.
bool writeCompoundFile(std::ostream& out, const std::vector<CompoundStream>& streams);

}  // namespace tarnelo
