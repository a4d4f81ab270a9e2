#pragma once
// Command line of tarnelo-cli.

#include <optional>
#include <string>
#include <vector>

#include "engine/auto_run_skip.h"
#include "engine/carrier_override.h"

namespace tarnelo::cli {

enum class OutputFormat { Table, Tsv, Json };

struct CliOptions {
    std::optional<std::string> mainHost;
    std::optional<std::string> wechatHost;
    std::optional<std::string> mobileHost;
    std::optional<OutputFormat> format;  // unset: table on a terminal, tsv otherwise
    std::optional<std::string> exportFile;
    std::optional<std::string> exportHistoryFile;
    std::optional<std::string> stateFile;     // previous results read from and new ones written to
    bool onlyChanged = false;                 // print only rows whose last event is new
    CarrierOverrides carriers;                // from --carrier NUMBER=CODE
    int jobs = 1;                             // numbers in flight at once
    int staleDays = 3;                        // 疑似滞留 after this many days; 0: never
    std::optional<int> watchMinutes;          // run again every this many minutes, until stopped
    int minAgeMinutes = kDefaultSkipMinutes;  // a later watch run skips answers this young
    std::vector<std::string> onChange;        // program and arguments started per changed row
    std::string inputFile;                    // "" or "-": standard input
    bool help = false;
    bool version = false;  // print the version and the libraries built in, then end
};

struct ParsedArguments {
    CliOptions options;
    std::string error;  // one-line reason of a usage error; empty when the line is fine
};

inline constexpr const char* kUsage =
    "usage: tarnelo-cli [--main-host H[:P]] [--wechat-host H[:P]] [--mobile-host H[:P]]\n"
    "                   [--format table|tsv|json] [--export FILE.xls]\n"
    "                   [--export-history FILE.xls] [--state FILE [--only-changed]]\n"
    "                   [--carrier NUMBER=CODE]... [--jobs N]\n"
    "                   [--stale-days N] [--on-change COMMAND]\n"
    "                   [--watch MINUTES [--min-age MINUTES]] [FILE]\n"
    "       tarnelo-cli --version | --help\n"
    "  --export FILE.xls          also save the rows as an Excel workbook (.xls; a name\n"
    "                             ending in .xlsx gives an .xlsx workbook)\n"
    "  --export-history FILE.xls  save every tracking event, one sheet row each (.xls holds\n"
    "                             at most 65535 rows: use .xlsx for more)\n"
    "  --state FILE               compare with the results kept in FILE, then keep\n"
    "                             this run's there; JSON rows get \"changed\"\n"
    "  --only-changed             print only rows with a new last event (needs --state)\n"
    "  --carrier NUMBER=CODE      ask carrier CODE for NUMBER without detection;\n"
    "                             may be repeated\n"
    "  --jobs N                   query up to N numbers at once (1-8, default 1);\n"
    "                             rows still come in list order\n"
    "  --stale-days N             a parcel not signed whose last event is more than\n"
    "                             N days old is 疑似滞留 (0-30, default 3; 0: off);\n"
    "                             JSON rows get \"stale\"\n"
    "  --on-change COMMAND        start COMMAND for each changed row (needs --state);\n"
    "                             split at spaces, no shell; the row comes in the\n"
    "                             environment (TARNELO_NUMBER, TARNELO_STATE, ...)\n"
    "  --watch MINUTES            run again every MINUTES (1-1440) until Ctrl+C,\n"
    "                             reading FILE anew; later runs skip signed parcels\n"
    "                             and those answered recently and print only changed\n"
    "                             rows (needs --state)\n"
    "  --min-age MINUTES          with --watch: answers younger than this are not asked\n"
    "                             again (0-1440, default 10; 0: skip signed parcels only)\n"
    "A line with cells (tab, comma or semicolon between them) is a waybill number\n"
    "and a label: the cell that looks like a waybill number is asked about, the\n"
    "others make the label (a last column 标签, \"label\" in JSON).\n"
    "Without FILE (or with -) the numbers are read from standard input.\n";

// `arguments` excludes the program name. Options take their value as the next argument
// or after "=" (--format=json); "--" ends the options.
ParsedArguments parseArguments(const std::vector<std::string>& arguments);

// The words of an --on-change value: split at spaces (runs of them count as one), nothing
// else special (no quotes, no shell).
std::vector<std::string> commandWords(const std::string& value);

}  // namespace tarnelo::cli
