// tarnelo-cli printing straight to a Windows console, as a user running it in a cmd window
// sees it: tarnelo-cli writes its table to the test's console, and the test reads the
// console's screen buffer back.
#ifdef _WIN32

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/demo_numbers.h"
#include "support/sim_process.h"
#include "support/test_locations.h"
#include "support/windows_process.h"

namespace tarnelo {
namespace {

using testing::ChildPipes;
using testing::demoNumbers;
using testing::SimProcess;

const std::string kDemoNumbers = testing::demoNumbersFile().string();

class CliConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A console of our own where we have none (ctest gives us pipes); the one we run
        // in otherwise (a terminal, or Wine under a pseudo-terminal).
        if (!openScreen()) {
            FreeConsole();
            if (!AllocConsole() || !openScreen()) {
                // Wine without a display makes a console that has no screen buffer.
                GTEST_SKIP() << "no console with a usable screen buffer";
            }
        }
        // Wide and tall enough that no row of the demo wraps or scrolls away, and empty.
        SetConsoleScreenBufferSize(screen_, COORD{400, 200});
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(screen_, &info);
        DWORD written = 0;
        FillConsoleOutputCharacterW(screen_, L' ',
                                    static_cast<DWORD>(info.dwSize.X) * info.dwSize.Y, COORD{0, 0},
                                    &written);
        SetConsoleCursorPosition(screen_, COORD{0, 0});
    }

    void TearDown() override {
        if (screen_ != INVALID_HANDLE_VALUE) {
            CloseHandle(screen_);
        }
    }

    bool openScreen() {
        screen_ =
            CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (screen_ != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(screen_, &info) &&
            SetConsoleOutputCP(GetConsoleOutputCP())) {
            return true;
        }
        if (screen_ != INVALID_HANDLE_VALUE) {
            CloseHandle(screen_);
            screen_ = INVALID_HANDLE_VALUE;
        }
        return false;
    }

    // Runs tarnelo-cli on our console (every standard stream on it); its exit status.
    int runOnConsole(const std::vector<std::string>& arguments) {
        const std::string built = testing::cliPath();
        std::vector<std::string> args = {built.empty() ? "tarnelo-cli" : built};
        args.insert(args.end(), arguments.begin(), arguments.end());
        // The child's standard streams are the console, not what ours were redirected to.
        const HANDLE ourOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        const HANDLE ourError = GetStdHandle(STD_ERROR_HANDLE);
        HANDLE childScreen = nullptr;
        DuplicateHandle(GetCurrentProcess(), screen_, GetCurrentProcess(), &childScreen, 0, TRUE,
                        DUPLICATE_SAME_ACCESS);
        SetStdHandle(STD_OUTPUT_HANDLE, childScreen);
        SetStdHandle(STD_ERROR_HANDLE, childScreen);
        ChildPipes none;
        HANDLE process = testing::startProcess(args, nullptr, {}, none);
        SetStdHandle(STD_OUTPUT_HANDLE, ourOutput);
        SetStdHandle(STD_ERROR_HANDLE, ourError);
        CloseHandle(childScreen);
        if (process == nullptr) {
            return -1;
        }
        WaitForSingleObject(process, 120'000);
        DWORD code = 0;
        GetExitCodeProcess(process, &code);
        CloseHandle(process);
        return static_cast<int>(code);
    }

    // The screen buffer's lines with trailing blanks removed.
    std::vector<std::wstring> screenLines() const {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(screen_, &info);
        std::vector<std::wstring> lines;
        for (SHORT row = 0; row < info.dwSize.Y; ++row) {
            std::wstring line(static_cast<std::size_t>(info.dwSize.X), L' ');
            DWORD read = 0;
            ReadConsoleOutputCharacterW(screen_, line.data(), info.dwSize.X, COORD{0, row}, &read);
            line.resize(read);
            line.erase(line.find_last_not_of(L' ') + 1);
            lines.push_back(line);
        }
        return lines;
    }

    HANDLE screen_ = INVALID_HANDLE_VALUE;
};

std::string utf8(const std::wstring& text) {
    const int size = static_cast<int>(text.size());
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), bytes, nullptr, nullptr);
    return out;
}

// Every row of the demo table is readable on the console, the rows after the first few
// kilobytes too (the console decodes each write on its own, so the output must never cut
// a character in two), and no escape sequence shows as text.
TEST_F(CliConsoleTest, TableOfTheDemoIsReadableOnTheConsole) {
    SimProcess sim;
    ASSERT_TRUE(sim.running());
    const auto numbers = demoNumbers();
    ASSERT_GT(numbers.size(), 30u);

    const int status =
        runOnConsole({"--main-host", sim.address(), "--wechat-host", sim.address(), "--mobile-host",
                      sim.address(), "--format", "table", kDemoNumbers});
    std::wstring screen;
    for (const auto& line : screenLines()) {
        screen += line + L"\n";
    }
    ASSERT_EQ(status, 0) << utf8(screen);
    EXPECT_EQ(screen.find(L'\uFFFD'), std::wstring::npos) << "replacement characters shown";
    EXPECT_EQ(screen.find(L"[K"), std::wstring::npos) << "an escape sequence shown as text";
    for (const auto& number : numbers) {
        EXPECT_NE(screen.find(testing::wideFromUtf8(number)), std::wstring::npos) << number;
    }
    // The Chinese delivery states reach the console as characters, not as bytes.
    EXPECT_NE(screen.find(L"签收"), std::wstring::npos);
}

// The console keeps the code page it had before tarnelo-cli ran (a cmd window would
// otherwise stay at UTF-8 for every later program).
TEST_F(CliConsoleTest, ConsoleCodePageIsRestoredAfterTheRun) {
    ASSERT_TRUE(SetConsoleOutputCP(936)) << GetLastError();
    ASSERT_TRUE(SetConsoleCP(936)) << GetLastError();
    ASSERT_EQ(runOnConsole({"--help"}), 0);
    EXPECT_EQ(GetConsoleOutputCP(), 936u);
    EXPECT_EQ(GetConsoleCP(), 936u);
}

}  // namespace
}  // namespace tarnelo

#endif
