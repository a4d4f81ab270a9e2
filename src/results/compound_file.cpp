/*
 * Writes a version 3 compound file in one pass. It first rejects bad names, duplicate names and
 * oversized totals, then gives every stream, the mini stream and each table a sector number up
 * front. It then builds the sector tables and the directory's red-black sibling tree in memory.
 * Finally it streams the header, the data and the tables out in exactly that sector order. The
 * write loops must visit streams in the same order and use the same cutoff test as the layout
 * step, or file positions stop matching the numbers in the tables.
 */
#include "results/compound_file.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace tarnelo {

namespace {

constexpr std::uint32_t kSectorSize = 512;
constexpr std::uint32_t kMiniSectorSize = 64;
// 128 four-byte sector numbers fit in one 512-byte sector.
constexpr std::uint32_t kEntriesPerSector = kSectorSize / 4;             // sector table entries
constexpr std::uint32_t kDifatEntriesPerSector = kEntriesPerSector - 1;  // last one chains
// The header's fixed fields take 76 bytes, so 109 four-byte DIFAT slots fill it to exactly 512 (76
// + 109 * 4).
constexpr std::uint32_t kHeaderDifatEntries = 109;
constexpr std::uint32_t kDirEntrySize = 128;

constexpr std::uint32_t kFreeSect = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
constexpr std::uint32_t kDifSect = 0xFFFFFFFC;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;

constexpr std::uint8_t kTypeStream = 2;
constexpr std::uint8_t kTypeRoot = 5;
constexpr std::uint8_t kRed = 0;
constexpr std::uint8_t kBlack = 1;

// Ceiling division: 0 bytes need 0 units, 4096 bytes need 8 sectors of 512, and 4097 bytes need 9.
std::uint32_t sectorsFor(std::uint64_t bytes, std::uint32_t unit) {
    return static_cast<std::uint32_t>((bytes + unit - 1) / unit);
}

// Values go out little-endian, low byte first, matching the byte-order mark the header writes.
void put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
}

// Directory siblings are ordered by name length first, then by upper-cased code units.
char16_t upper(char16_t c) {
    // Only ASCII letters are folded; every other code unit compares as its raw value.
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

// Three-way comparison used both to reject duplicates and to sort the tree. "Zz" sorts before
// "abc" because it is shorter, while "abc" and "ABC" compare equal.
int compareNames(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char16_t x = upper(a[i]);
        const char16_t y = upper(b[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return 0;
}

// A name needs 1 to 31 units so that it and its zero terminator fit the 64-byte name field (31 * 2
// + 2 = 64). Any name containing one of the five listed characters, NUL among them, is refused.
bool validName(const std::u16string& name) {
    if (name.empty() || name.size() > 31) {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](char16_t c) {
        return c == 0 || c == u'/' || c == u'\\' || c == u':' || c == u'!';
    });
}

// One directory record before serialisation. left, right and child hold directory indices. start
// holds a sector number, or a mini sector number for streams kept in the mini stream.
struct DirEntry {
    std::u16string name;
    std::uint8_t type = kTypeStream;
    std::uint8_t colour = kBlack;
    std::uint32_t left = kNoStream;
    std::uint32_t right = kNoStream;
    std::uint32_t child = kNoStream;
    std::uint32_t start = kEndOfChain;
    std::uint64_t size = 0;
};

// Builds a balanced binary search tree over entries [first, last) of `order` (directory
// indices sorted by name). Levels that are full are black and the extra bottom level red,
// so every path carries the same number of black nodes.
std::uint32_t buildTree(std::vector<DirEntry>& dir, const std::vector<std::uint32_t>& order,
                        std::size_t first, std::size_t last, int depth, int blackDepth) {
    if (first >= last) {
        return kNoStream;
    }
    // Taking the middle element as the subtree root keeps the two sides within one node of each
    // other, so only the bottom level can be partly filled. With five streams blackDepth is 2: the
    // root and its two children are black, and the two nodes at depth 2 are red leaves.
    const std::size_t mid = first + (last - first) / 2;
    DirEntry& node = dir[order[mid]];
    node.colour = depth < blackDepth ? kBlack : kRed;
    node.left = buildTree(dir, order, first, mid, depth + 1, blackDepth);
    node.right = buildTree(dir, order, mid + 1, last, depth + 1, blackDepth);
    return order[mid];
}

// Emits exactly 128 bytes (64 + 2 + 1 + 1 + 12 + 16 + 4 + 16 + 4 + 4 + 4). An entry with an empty
// name comes out as an unused slot, with zero name length, colour and start.
void putDirEntry(std::string& out, const DirEntry& e) {
    std::string name(64, '\0');
    for (std::size_t i = 0; i < e.name.size(); ++i) {
        name[2 * i] = static_cast<char>(e.name[i] & 0xFF);
        name[2 * i + 1] = static_cast<char>(e.name[i] >> 8);
    }
    out += name;
    // The byte length counts the terminator: "Book" gives (4 + 1) * 2 = 10.
    put16(out, e.name.empty() ? 0 : static_cast<std::uint16_t>((e.name.size() + 1) * 2));
    out.push_back(static_cast<char>(e.type));
    out.push_back(static_cast<char>(e.name.empty() ? 0 : e.colour));
    put32(out, e.left);
    put32(out, e.right);
    put32(out, e.child);
    out.append(16, '\0');  // class id
    put32(out, 0);         // state bits
    out.append(16, '\0');  // creation and modification times
    put32(out, e.name.empty() ? 0 : e.start);
    put32(out, static_cast<std::uint32_t>(e.size));
    put32(out, 0);  // high half of the size, zero in version 3
}

// Pads to the next multiple of `unit`, which must not exceed 512, the size of the zero block; an
// exact multiple adds nothing.
void writePadding(std::ostream& out, std::uint64_t bytes, std::uint32_t unit) {
    static const std::array<char, kSectorSize> zeros{};
    const std::uint64_t rest = bytes % unit;
    if (rest != 0) {
        out.write(zeros.data(), static_cast<std::streamsize>(unit - rest));
    }
}

}  // namespace

bool writeCompoundFile(std::ostream& out, const std::vector<CompoundStream>& streams) {
    std::uint64_t totalSize = 0;
    // These checks run before anything is written, so rejected input leaves `out` untouched. The
    // running total is tested after each addition, and each name is compared with every earlier
    // one using the case folding above.
    for (std::size_t i = 0; i < streams.size(); ++i) {
        totalSize += streams[i].data.size();
        if (!validName(streams[i].name) || totalSize > kMaxCompoundStreamSize) {
            return false;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (compareNames(streams[i].name, streams[j].name) == 0) {
                return false;
            }
        }
    }

    // Directory: the root entry, then one entry per stream in the given order.
    std::vector<DirEntry> dir(1 + streams.size());
    dir[0].name = u"Root Entry";
    dir[0].type = kTypeRoot;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        dir[i + 1].name = streams[i].name;
        dir[i + 1].size = streams[i].data.size();
    }

    // Sector layout: regular streams, the mini stream, the mini sector table, the
    // directory, the sector table, the DIFAT sectors.
    std::uint32_t next = 0;
    std::uint32_t miniSectors = 0;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const std::uint64_t size = streams[i].data.size();
        // Starts are handed out in stream order. Mini sector numbers count 64-byte units inside
        // the mini stream, not file sectors.
        if (size == 0) {
            continue;  // empty streams own no sector
        }
        if (size < kMiniStreamCutoff) {
            dir[i + 1].start = miniSectors;
            miniSectors += sectorsFor(size, kMiniSectorSize);
        } else {
            dir[i + 1].start = next;
            next += sectorsFor(size, kSectorSize);
        }
    }
    // Example: streams of 100 and 200 bytes take 2 + 4 mini sectors, which makes a 384-byte mini
    // stream occupying one regular sector.
    const std::uint64_t miniStreamSize = std::uint64_t{miniSectors} * kMiniSectorSize;
    const std::uint32_t miniStreamStart = next;
    const std::uint32_t miniStreamSectors = sectorsFor(miniStreamSize, kSectorSize);
    next += miniStreamSectors;
    const std::uint32_t miniFatStart = next;
    const std::uint32_t miniFatSectors = sectorsFor(miniSectors, kEntriesPerSector);
    next += miniFatSectors;
    const std::uint32_t dirStart = next;
    // Four directory entries fit in each sector, and the root entry keeps dir non-empty, so there
    // is always at least one directory sector.
    const std::uint32_t dirSectors = sectorsFor(dir.size(), kSectorSize / kDirEntrySize);
    next += dirSectors;

    std::uint32_t fatSectors = 0;
    std::uint32_t difatSectors = 0;
    // The sector table must also number its own sectors and the DIFAT sectors, whose count depends
    // on its size, so the table grows one sector at a time until it covers everything. With 10
    // sectors before it, one table sector suffices (128 >= 10 + 1). Because next is at least 1, at
    // least one table sector is always made.
    for (;;) {
        // Only table sectors beyond the 109 listed in the header need DIFAT sectors, at 127 each,
        // so 110 table sectors need one.
        difatSectors = fatSectors > kHeaderDifatEntries
                           ? sectorsFor(fatSectors - kHeaderDifatEntries, kDifatEntriesPerSector)
                           : 0;
        if (std::uint64_t{fatSectors} * kEntriesPerSector >=
            std::uint64_t{next} + fatSectors + difatSectors) {
            break;
        }
        ++fatSectors;
    }
    const std::uint32_t fatStart = next;
    const std::uint32_t difatStart = fatStart + fatSectors;

    // The root entry's chain is the mini stream; with no small streams there is no chain and the
    // size is 0.
    dir[0].start = miniSectors > 0 ? miniStreamStart : kEndOfChain;
    dir[0].size = miniStreamSize;

    std::vector<std::uint32_t> order(streams.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<std::uint32_t>(i + 1);
    }
    // Indices start at 1 because entry 0 is the root, whose child becomes the tree's root.
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return compareNames(dir[a].name, dir[b].name) < 0;
    });
    int blackDepth = 0;  // number of completely filled tree levels
    // Finds the largest b with 2^b - 1 <= stream count: 5 streams give 2, 7 give 3, and 0 give 0.
    while ((std::size_t{1} << (blackDepth + 1)) - 1 <= order.size()) {
        ++blackDepth;
    }
    dir[0].child = buildTree(dir, order, 0, order.size(), 0, blackDepth);

    // Sector table and mini sector table.
    std::vector<std::uint32_t> fat(std::size_t{fatSectors} * kEntriesPerSector, kFreeSect);
    // Links `count` consecutive slots from `start`, each to the next and the last to end of chain;
    // a count of 0 writes nothing.
    auto chain = [](std::vector<std::uint32_t>& table, std::uint32_t start, std::uint32_t count) {
        for (std::uint32_t k = 0; k < count; ++k) {
            table[start + k] = k + 1 < count ? start + k + 1 : kEndOfChain;
        }
    };
    std::vector<std::uint32_t> miniFat(std::size_t{miniFatSectors} * kEntriesPerSector, kFreeSect);
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const std::uint64_t size = streams[i].data.size();
        if (size == 0) {
            continue;
        }
        if (size < kMiniStreamCutoff) {
            chain(miniFat, dir[i + 1].start, sectorsFor(size, kMiniSectorSize));
        } else {
            chain(fat, dir[i + 1].start, sectorsFor(size, kSectorSize));
        }
    }
    chain(fat, miniStreamStart, miniStreamSectors);
    chain(fat, miniFatStart, miniFatSectors);
    chain(fat, dirStart, dirSectors);
    // Sectors holding the table itself and the DIFAT are marked with their special values instead
    // of being chained.
    std::fill_n(fat.begin() + fatStart, fatSectors, kFatSect);
    std::fill_n(fat.begin() + difatStart, difatSectors, kDifSect);

    // Header.
    std::string header;
    header.reserve(kSectorSize);
    header += std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(16, '\0');  // class id
    put16(header, 0x003E);    // minor version
    put16(header, 0x0003);    // major version 3
    put16(header, 0xFFFE);    // little-endian
    put16(header, 9);         // 2^9 = 512-byte sectors
    put16(header, 6);         // 2^6 = 64-byte mini sectors
    header.append(6, '\0');
    put32(header, 0);  // directory sector count, always 0 in version 3
    put32(header, fatSectors);
    put32(header, dirStart);
    put32(header, 0);  // transaction signature
    put32(header, static_cast<std::uint32_t>(kMiniStreamCutoff));
    // Absent structures are given end of chain instead of a sector number.
    put32(header, miniFatSectors > 0 ? miniFatStart : kEndOfChain);
    put32(header, miniFatSectors);
    put32(header, difatSectors > 0 ? difatStart : kEndOfChain);
    put32(header, difatSectors);
    // The first 109 table sector numbers go in the header, with unused slots marked free; any
    // further ones continue in the DIFAT sectors.
    for (std::uint32_t k = 0; k < kHeaderDifatEntries; ++k) {
        put32(header, k < fatSectors ? fatStart + k : kFreeSect);
    }
    out.write(header.data(), static_cast<std::streamsize>(header.size()));

    // Regular streams, in sector order.
    for (const CompoundStream& s : streams) {
        // Uses the same order and cutoff test as the layout loop, and pads each piece to 512 so
        // the next piece starts at its assigned sector.
        if (s.data.size() >= kMiniStreamCutoff) {
            out.write(s.data.data(), static_cast<std::streamsize>(s.data.size()));
            writePadding(out, s.data.size(), kSectorSize);
        }
    }
    // Mini stream.
    for (const CompoundStream& s : streams) {
        // Each piece is padded to 64 bytes, so the offsets match the mini sector starts assigned
        // during layout.
        if (!s.data.empty() && s.data.size() < kMiniStreamCutoff) {
            out.write(s.data.data(), static_cast<std::streamsize>(s.data.size()));
            writePadding(out, s.data.size(), kMiniSectorSize);
        }
    }
    // Rounds the mini stream up to whole sectors, the miniStreamSectors counted in the layout.
    writePadding(out, miniStreamSize, kSectorSize);

    // The tables are gathered in one buffer in layout order: mini table, directory, sector table,
    // then DIFAT.
    std::string tables;
    for (std::uint32_t v : miniFat) {
        put32(tables, v);
    }
    for (const DirEntry& e : dir) {
        putDirEntry(tables, e);
    }
    // Fills the rest of the last directory sector with unused type-0 entries, four per sector in
    // all.
    for (std::size_t k = dir.size(); k < std::size_t{dirSectors} * 4; ++k) {
        DirEntry unused;
        unused.type = 0;
        putDirEntry(tables, unused);
    }
    for (std::uint32_t v : fat) {
        put32(tables, v);
    }
    // Each DIFAT sector lists the next 127 table sector numbers, continuing from index 109. It
    // ends with the number of the following DIFAT sector, or end of chain.
    for (std::uint32_t d = 0; d < difatSectors; ++d) {
        for (std::uint32_t k = 0; k < kDifatEntriesPerSector; ++k) {
            const std::uint64_t index =
                kHeaderDifatEntries + std::uint64_t{d} * kDifatEntriesPerSector + k;
            put32(tables,
                  index < fatSectors ? fatStart + static_cast<std::uint32_t>(index) : kFreeSect);
        }
        put32(tables, d + 1 < difatSectors ? difatStart + d + 1 : kEndOfChain);
    }
    out.write(tables.data(), static_cast<std::streamsize>(tables.size()));
    out.flush();
    // The result is the stream's state after the flush, so any failed write or flush gives false.
    return static_cast<bool>(out);
}

}  // namespace tarnelo
