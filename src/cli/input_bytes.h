#pragma once
// Reading tarnelo-cli's input whole, so that a read error shows as an error and never as
// a shorter (or empty) list.

#include <cstdio>
#include <filesystem>
#include <string>

namespace tarnelo::cli {

// Appends everything `stream` gives to `bytes`. "" at its end; the system's reason when a
// read fails.
std::string readStreamBytes(std::FILE* stream, std::string& bytes);

// Reads the file at `file` whole into `bytes`. "" on success, otherwise the system's reason.
std::string readFileBytes(const std::filesystem::path& file, std::string& bytes);

}  // namespace tarnelo::cli
