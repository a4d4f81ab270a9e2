/*
 * Builds the progress text from counts and elapsed seconds; it writes nothing itself.
 */
#include "cli/progress_line.h"

#include <cstdio>

namespace tarnelo::cli {

std::string progressLine(int done, int total, std::string_view number, long long elapsedSeconds,
                         int barWidth) {
    // With total 0 the bar shows full. Example: done 3, total 10, width 20 gives 3*20/10 = 6 '#'
    // and 14 '-'. The product is taken in long long so it cannot overflow int.
    const int filled =
        total > 0 ? static_cast<int>(static_cast<long long>(done) * barWidth / total) : barWidth;
    std::string line = "[";
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(barWidth - filled), '-');
    line += "] " + std::to_string(done) + "/" + std::to_string(total) + "  ";

    char clock[32];
    // Example: 3725 seconds gives 1:02:05; 427 seconds gives 07:07.
    const long long hours = elapsedSeconds / 3600;
    const long long minutes = elapsedSeconds / 60 % 60;
    const long long seconds = elapsedSeconds % 60;
    if (hours > 0) {
        std::snprintf(clock, sizeof clock, "%lld:%02lld:%02lld", hours, minutes, seconds);
    } else {
        std::snprintf(clock, sizeof clock, "%02lld:%02lld", minutes, seconds);
    }
    line += clock;
    if (!number.empty()) {
        line += "  查询 ";
        line += number;
    }
    return line;
}

}  // namespace tarnelo::cli
