// The .xls writer: any cell texts through the workbook stream and the compound file.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "results/compound_file.h"
#include "results/xls_workbook.h"

using tarnelo::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarnelo::fuzz::FuzzInput input(data, size);
    std::vector<tarnelo::SheetRow> rows;
    while (!input.empty()) {
        tarnelo::SheetRow row;
        for (std::string& cell : row) {
            cell = input.text();
            if (tarnelo::utf16Length(cell) > 32767) {
                return 0;  // the exporter refuses such a cell before it reaches the writer
            }
        }
        rows.push_back(std::move(row));
    }

    std::size_t calls = 0;
    const std::string workbook =
        tarnelo::buildWorkbookStream(rows, [&](std::size_t done, std::size_t total) {
            ++calls;
            check(done == calls && total == rows.size(), "progress out of step");
        });
    check(calls == rows.size(), "progress not called once per row");
    check(workbook.size() >= 4, "workbook stream too short");
    // The stream is a chain of records: 2-byte type, 2-byte length, that many bytes.
    std::size_t at = 0;
    while (at < workbook.size()) {
        check(at + 4 <= workbook.size(), "record header cut off");
        const auto length =
            static_cast<std::size_t>(static_cast<unsigned char>(workbook[at + 2]) |
                                     static_cast<unsigned char>(workbook[at + 3]) << 8);
        check(length <= tarnelo::kMaxBiffRecordData, "record longer than allowed");
        at += 4 + length;
    }
    check(at == workbook.size(), "last record runs past the stream");

    std::ostringstream file;
    check(tarnelo::writeCompoundFile(file, {{u"Workbook", workbook}}), "compound file refused");
    const std::string bytes = file.str();
    check(bytes.size() % 512 == 0 && bytes.size() >= 1536, "compound file not in whole sectors");
    check(bytes.compare(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") == 0,
          "no compound file signature");
    return 0;
}
