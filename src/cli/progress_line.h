#pragma once
// The progress line tarnelo-cli draws on a terminal's standard error while a run works.

#include <string>
#include <string_view>

namespace tarnelo::cli {

// "[#####-----] 3/10  00:07  查询 1234567890": a bar of `barWidth` cells, the rows done,
// the elapsed time (mm:ss, or h:mm:ss past an hour) and the number being queried.
std::string progressLine(int done, int total, std::string_view number, long long elapsedSeconds,
                         int barWidth = 20);

}  // namespace tarnelo::cli
