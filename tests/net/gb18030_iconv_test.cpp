// The codec against the C library's GB18030 converter (glibc 2.36), the source its tables
// were made from, and against Windows code page 936.
// Intended differences from glibc, all listed in mendedMappings() below and checked both ways:
// - iconv stops at the first byte that forms no character, while the codec replaces each
//   bad sequence by one U+FFFD and goes on; here only "is it valid" and "which character"
//   are compared;
// - the 24 private-use characters glibc cannot write get the sequences GB18030-2022 and
//   code page 936 give them; six Extension B characters glibc writes as FE51.. take their
//   four-byte form instead;
// - a lone 0x80 reads as "€" (code page 936), where glibc finds no character.

#ifndef _WIN32

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/gb18030_codec.h"
#include "net/text.h"

namespace tarnelo {
namespace {

class Iconv {
public:
    Iconv(const char* to, const char* from) : descriptor_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) {
            iconv_close(descriptor_);
        }
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    bool ok() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }

    // The whole input converted, or nullopt when any of it could not be.
    std::optional<std::string> convert(std::string_view input) {
        iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
        char buffer[64];
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        if (iconv(descriptor_, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) ||
            inLeft != 0) {
            return std::nullopt;
        }
        return std::string(buffer, static_cast<std::size_t>(out - buffer));
    }

private:
    iconv_t descriptor_;
};

std::string utf8Of(char32_t code) {
    std::string out;
    appendUtf8(out, code);
    return out;
}

std::string fourBytes(std::uint32_t index) {
    return {static_cast<char>(0x81 + index / 12600), static_cast<char>(0x30 + index / 1260 % 10),
            static_cast<char>(0x81 + index / 10 % 126), static_cast<char>(0x30 + index % 10)};
}

// A mapping where the codec departs from glibc on purpose: `bytes` ↔ `character`.
// glibc reads `bytes` as `glibcReads` (0: as no character) and cannot write `character`.
struct Mended {
    std::string bytes;
    char32_t character;
    char32_t glibcReads;
};

std::vector<Mended> mendedMappings() {
    std::vector<Mended> mended = {
        // Both editions and code page 936; glibc gives the bytes to Extension B characters,
        // which the codec writes as four bytes like the rest of their plane.
        {"\xFE\x51", 0xE816, 0x20087}, {"\xFE\x52", 0xE817, 0x20089}, {"\xFE\x53", 0xE818, 0x200CC},
        {"\xFE\x6C", 0xE831, 0x215D7}, {"\xFE\x76", 0xE83B, 0x2298F}, {"\xFE\x91", 0xE855, 0x241FE},
    };
    // GB18030-2022 moved these when it gave A6D9.. and FE59.. to standard characters.
    for (std::uint32_t k = 0; k < 10; ++k) {
        mended.push_back({fourBytes(39076 + k), 0xE78D + k, 0});  // 84 31 82 36 ..
    }
    const char32_t moved[] = {0xE81E, 0xE826, 0xE82B, 0xE82C, 0xE832, 0xE843, 0xE854, 0xE864};
    for (std::uint32_t k = 0; k < 8; ++k) {
        mended.push_back({fourBytes(19057 + k), moved[k], 0});  // 82 35 90 37 ..
    }
    return mended;
}

class Gb18030IconvTest : public testing::Test {
protected:
    void SetUp() override {
        if (!toGb18030.ok() || !fromGb18030.ok()) {
            GTEST_SKIP() << "iconv has no GB18030 converter";
        }
    }

    // Our decoding of `bytes` agrees with iconv's: both valid with the same text, or both not
    // (a mended sequence, and a leading 0x80, as mendedMappings() and the codec say).
    void expectSameDecoding(const std::string& bytes) {
        std::optional<std::string> expected = fromGb18030.convert(bytes);
        if (const auto it = mendedReading.find(bytes); it != mendedReading.end()) {
            expected = it->second;
        } else if (bytes.size() > 1 && bytes[0] == '\x80') {
            expected = fromGb18030.convert(bytes.substr(1));
            if (const auto rest = mendedReading.find(bytes.substr(1));
                rest != mendedReading.end()) {
                expected = rest->second;
            }
            if (expected) {
                expected = "€" + *expected;
            }
        }
        bool valid = false;
        const std::string actual = decodeGb18030(bytes, &valid);
        ASSERT_EQ(valid, expected.has_value()) << testing::PrintToString(bytes);
        if (expected) {
            ASSERT_EQ(actual, *expected) << testing::PrintToString(bytes);
        }
    }

    Iconv toGb18030{"GB18030", "UTF-8"};
    Iconv fromGb18030{"UTF-8", "GB18030"};
    // What the codec reads or writes where it departs from glibc.
    std::map<std::string, std::string> mendedReading;
    std::map<char32_t, std::string> mendedWriting;

    Gb18030IconvTest() {
        mendedReading["\x80"] = "€";
        for (const Mended& m : mendedMappings()) {
            mendedReading[m.bytes] = utf8Of(m.character);
            mendedWriting[m.character] = m.bytes;
            if (m.glibcReads != 0) {
                mendedWriting[m.glibcReads] = fourBytes(189000 + (m.glibcReads - 0x10000));
            }
        }
    }
};

// The list of departures is true of glibc: it reads and writes these as the list says.
TEST_F(Gb18030IconvTest, MendedMappingsAreWhereGlibcDeparts) {
    EXPECT_FALSE(fromGb18030.convert("\x80"));
    for (const Mended& m : mendedMappings()) {
        SCOPED_TRACE(testing::PrintToString(m.bytes));
        EXPECT_FALSE(toGb18030.convert(utf8Of(m.character)));
        if (m.glibcReads == 0) {
            EXPECT_FALSE(fromGb18030.convert(m.bytes));
        } else {
            EXPECT_EQ(fromGb18030.convert(m.bytes), utf8Of(m.glibcReads));
            EXPECT_EQ(toGb18030.convert(utf8Of(m.glibcReads)), m.bytes);
        }
    }
}

TEST_F(Gb18030IconvTest, EveryCharacterIsEncodedAsIconvDoes) {
    for (char32_t code = 0; code <= 0x10FFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF) {
            continue;
        }
        const std::string utf8 = utf8Of(code);
        const auto mended = mendedWriting.find(code);
        const std::optional<std::string> expected =
            mended != mendedWriting.end() ? mended->second : toGb18030.convert(utf8);
        ASSERT_TRUE(expected) << std::hex << static_cast<std::uint32_t>(code);
        ASSERT_EQ(encodeGb18030(utf8), *expected) << std::hex << static_cast<std::uint32_t>(code);
    }
}

TEST_F(Gb18030IconvTest, EveryTwoByteSequenceIsDecodedAsIconvDoes) {
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        expectSameDecoding(std::string(1, static_cast<char>(lead)));
        for (int trail = 0; trail <= 0xFF; ++trail) {
            expectSameDecoding({static_cast<char>(lead), static_cast<char>(trail)});
        }
    }
}

TEST_F(Gb18030IconvTest, FourByteSequencesAreDecodedAsIconvDoes) {
    // Every index of the plane and what follows it up to the supplementary planes, then
    // a sample of those planes and of what lies past U+10FFFF, up to FE 39 FE 39.
    for (std::uint32_t index = 0; index < 189000 + 20000; ++index) {
        expectSameDecoding(fourBytes(index));
    }
    for (std::uint32_t index = 189000; index <= 126 * 12600 - 1; index += 37) {
        expectSameDecoding(fourBytes(index));
    }
    expectSameDecoding(fourBytes(189000 + 0xFFFFF));
    expectSameDecoding(fourBytes(189000 + 0x100000));
}

TEST_F(Gb18030IconvTest, MalformedSequencesAreInvalidForBoth) {
    const std::string cases[] = {
        "\x81\x30",         "\x81\x30\x81",
        "\x81\x30\x81\x2F", "\x81\x30\x7F\x30",
        "\x81\x3A\x81\x30", "\x80",
        "\xFF\x30\x81\x30", "\x81\x30\xFF\x30",
        "\xA1\xA1\x81",     "\x81\x30\x81\x30\x81",
    };
    for (const std::string& bytes : cases) {
        expectSameDecoding(bytes);
    }
}

}  // namespace
}  // namespace tarnelo

#endif
