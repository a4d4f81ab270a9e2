#!/usr/bin/python3
"""Writes src/net/gb18030_table.cpp, the mapping tables of the GB18030 codec.

Run once, on Linux, from the repository root:  tools/gb18030/make_table.py
The source of the mapping is the C library's iconv converter "GB18030" (glibc 2.36), with
the corrections below where that converter follows neither GB18030-2022 nor Windows code
page 936. The output is committed; the program never calls iconv itself.

Two tables come out:
- the two-byte part: for each lead byte 0x81..0xFE and each trail byte 0x40..0x7E,
  0x80..0xFE, the character (0 where the converter has none);
- the four-byte part inside the Basic Multilingual Plane: runs of consecutive
  four-byte indexes that map to consecutive characters (index, first character,
  length), ascending by index. Four-byte sequences outside the plane follow a fixed rule and need no table.
"""

import ctypes
import ctypes.util
import os
import sys

libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p),
                       ctypes.POINTER(ctypes.c_size_t), ctypes.POINTER(ctypes.c_char_p),
                       ctypes.POINTER(ctypes.c_size_t)]
libc.iconv_close.argtypes = [ctypes.c_void_p]

decoder = libc.iconv_open(b"UTF-32LE", b"GB18030")
if decoder in (None, ctypes.c_void_p(-1).value):
    sys.exit("iconv has no GB18030 converter")


def decode(seq):
    """The single character the bytes form, or None."""
    libc.iconv(decoder, None, None, None, None)  # reset the state
    inbuf = ctypes.create_string_buffer(seq, len(seq))
    outbuf = ctypes.create_string_buffer(16)
    inptr = ctypes.c_char_p(ctypes.addressof(inbuf))
    outptr = ctypes.c_char_p(ctypes.addressof(outbuf))
    inleft = ctypes.c_size_t(len(seq))
    outleft = ctypes.c_size_t(16)
    rc = libc.iconv(decoder, ctypes.byref(inptr), ctypes.byref(inleft),
                    ctypes.byref(outptr), ctypes.byref(outleft))
    if rc == ctypes.c_size_t(-1).value or inleft.value != 0 or outleft.value != 12:
        return None
    return int.from_bytes(outbuf.raw[:4], "little")


# Where glibc 2.36 follows neither GB18030-2022 nor code page 936:
# - FE51 FE52 FE53 FE6C FE76 FE91 are the private-use characters U+E816 U+E817 U+E818 U+E831
#   U+E83B U+E855 in both editions of GB18030 and in code page 936 (text typed with GBK on
#   Chinese Windows holds them); glibc gives these bytes to six Extension B characters,
#   which then take their own four-byte sequences like every character beyond the plane.
TWO_BYTE_FIXES = {
    (0xFE, 0x51): (0x20087, 0xE816), (0xFE, 0x52): (0x20089, 0xE817),
    (0xFE, 0x53): (0x200CC, 0xE818), (0xFE, 0x6C): (0x215D7, 0xE831),
    (0xFE, 0x76): (0x2298F, 0xE83B), (0xFE, 0x91): (0x241FE, 0xE855),
}
# - GB18030-2022 gave A6D9.. and FE59.. to standard characters (glibc follows that) and
#   moved the private-use characters that had them to four-byte sequences glibc leaves empty:
#   U+E78D..E796 to 84 31 82 36 .. 84 31 83 35, and eight more to 82 35 90 37 .. 82 35 91 34.
FOUR_BYTE_FIXES = {}  # first sequence -> the characters of consecutive sequences from it
FOUR_BYTE_FIXES[bytes([0x84, 0x31, 0x82, 0x36])] = list(range(0xE78D, 0xE797))
FOUR_BYTE_FIXES[bytes([0x82, 0x35, 0x90, 0x37])] = [
    0xE81E, 0xE826, 0xE82B, 0xE82C, 0xE832, 0xE843, 0xE854, 0xE864]


def four_byte_index(seq):
    return ((seq[0] - 0x81) * 10 + (seq[1] - 0x30)) * 1260 + (seq[2] - 0x81) * 10 + seq[3] - 0x30


TRAILS = list(range(0x40, 0x7F)) + list(range(0x80, 0xFF))
two_byte = []
for lead in range(0x81, 0xFF):
    for trail in TRAILS:
        code = decode(bytes([lead, trail]))
        if (lead, trail) in TWO_BYTE_FIXES:
            glibc_code, code = TWO_BYTE_FIXES[(lead, trail)]
            assert decode(bytes([lead, trail])) == glibc_code
        two_byte.append(code if code is not None else 0)
# Every two-byte sequence stands for a character of the Basic Multilingual Plane, so the
# table is 16 bits wide.
assert all(code <= 0xFFFF for code in two_byte)

BMP_FOUR_BYTE_INDEXES = 39420  # 81 30 81 30 .. 84 31 A4 39
four_byte_fixed = {}
for first, codes in FOUR_BYTE_FIXES.items():
    for offset, code in enumerate(codes):
        four_byte_fixed[four_byte_index(first) + offset] = code
runs = []  # [index, first character, length]
for index in range(BMP_FOUR_BYTE_INDEXES):
    b4 = 0x30 + index % 10
    b3 = 0x81 + index // 10 % 126
    b2 = 0x30 + index // 1260 % 10
    b1 = 0x81 + index // 12600
    code = decode(bytes([b1, b2, b3, b4]))
    if index in four_byte_fixed:
        assert code is None
        code = four_byte_fixed[index]
    if code is None:
        continue
    assert code <= 0xFFFF
    if runs and runs[-1][0] + runs[-1][2] == index and runs[-1][1] + runs[-1][2] == code:
        runs[-1][2] += 1
    else:
        runs.append([index, code, 1])


root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
out_path = os.path.join(root, "src", "net", "gb18030_table.cpp")
with open(out_path, "w", encoding="utf-8", newline="\n") as out:
    out.write("// Generated by tools/gb18030/make_table.py from the C library's GB18030 converter,\n")
    out.write("// corrected where it follows neither GB18030-2022 nor code page 936.\n")
    out.write("// Do not edit by hand.\n\n")
    out.write('#include "net/gb18030_table.h"\n\n// clang-format off\n')
    out.write("namespace tarnelo::gb18030 {\n\n")
    out.write("const char16_t kTwoByteTable[kTwoByteCount] = {\n")
    for start in range(0, len(two_byte), 12):
        row = two_byte[start:start + 12]
        out.write("    " + " ".join("0x%04X," % code for code in row) + "\n")
    out.write("};\n\n")
    out.write("const FourByteRun kFourByteRuns[] = {\n")
    for index, code, length in runs:
        out.write("    {%d, 0x%04X, %d},\n" % (index, code, length))
    out.write("};\n\nconst std::size_t kFourByteRunCount = std::size(kFourByteRuns);\n\n")
    out.write("}  // namespace tarnelo::gb18030\n// clang-format on\n")
print("two-byte cells:", len(two_byte), "unmapped:", two_byte.count(0), "four-byte runs:", len(runs))
