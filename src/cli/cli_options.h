#pragma once
// Command line of tarnelo-cli.

#include <optional>
#include <string>
#include <vector>

namespace tarnelo::cli {

enum class OutputFormat { Table, Tsv, Json };

struct CliOptions {
    std::optional<std::string> mainHost;
    std::optional<std::string> wechatHost;
    std::optional<std::string> mobileHost;
    std::optional<OutputFormat> format;  // unset: table on a terminal, tsv otherwise
    std::optional<std::string> exportFile;
    std::string inputFile;  // "" or "-": standard input
    bool help = false;
};

struct ParsedArguments {
    CliOptions options;
    std::string error;  // one-line reason of a usage error; empty when the line is fine
};

inline constexpr const char* kUsage =
    "usage: tarnelo-cli [--main-host H[:P]] [--wechat-host H[:P]] [--mobile-host H[:P]]\n"
    "                   [--format table|tsv|json] [--export FILE.xls] [FILE]\n";

// `arguments` excludes the program name. Options take their value as the next argument
// or after "=" (--format=json); "--" ends the options.
ParsedArguments parseArguments(const std::vector<std::string>& arguments);

}  // namespace tarnelo::cli
