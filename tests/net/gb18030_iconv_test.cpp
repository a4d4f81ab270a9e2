// The codec against the C library's GB18030 converter, the source its tables were made from.
// Intended difference: iconv stops at the first byte that forms no character, while the
// codec replaces each bad sequence by one U+FFFD and goes on; here only "is it valid" and
// "which character" are compared. A character iconv cannot encode (a handful of
// private-use ones) is written as U+FFFD by the codec.

#ifndef _WIN32

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <optional>
#include <string>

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

class Gb18030IconvTest : public testing::Test {
protected:
    void SetUp() override {
        if (!toGb18030.ok() || !fromGb18030.ok()) {
            GTEST_SKIP() << "iconv has no GB18030 converter";
        }
    }

    // Our decoding of `bytes` agrees with iconv's: both valid with the same text, or both not.
    void expectSameDecoding(const std::string& bytes) {
        const std::optional<std::string> expected = fromGb18030.convert(bytes);
        bool valid = false;
        const std::string actual = decodeGb18030(bytes, &valid);
        ASSERT_EQ(valid, expected.has_value()) << testing::PrintToString(bytes);
        if (expected) {
            ASSERT_EQ(actual, *expected) << testing::PrintToString(bytes);
        }
    }

    Iconv toGb18030{"GB18030", "UTF-8"};
    Iconv fromGb18030{"UTF-8", "GB18030"};
};

TEST_F(Gb18030IconvTest, EveryCharacterIsEncodedAsIconvDoes) {
    for (char32_t code = 0; code <= 0x10FFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF) {
            continue;
        }
        const std::string utf8 = utf8Of(code);
        // The few private-use characters whose sequences GB18030 gave to standard ones
        // have no bytes at all; iconv refuses them, the codec writes U+FFFD.
        const std::string expected = toGb18030.convert(utf8).value_or("\x84\x31\xA4\x37");
        ASSERT_EQ(encodeGb18030(utf8), expected) << std::hex << static_cast<std::uint32_t>(code);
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
