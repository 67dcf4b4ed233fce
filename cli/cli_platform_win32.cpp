// The terminal clock's seam on Windows: UTF-16 to a console, the console's width, signals, the sleep.
#include "cli_platform.h"
#include "cli_arguments.h"
#include <windows.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <io.h>
#include <thread>

static volatile std::sig_atomic_t StopFlag = 0;
static void OnStopSignal(int) { StopFlag = 1; }

std::vector<std::string> ProgramArguments(int, char**) {
    return SplitCommandLine(reinterpret_cast<const char16_t*>(GetCommandLineW()));
}

void PrepareOutput() {}

// Writes the text to the console as UTF-16; false when the output is no console.
static bool WriteToConsole(const std::string& utf8, bool* written) {
    const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (utf8.empty() || !GetConsoleMode(console, &mode)) return false;
    const int size = static_cast<int>(utf8.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, &wide[0], units);
    DWORD done = 0;
    *written = WriteConsoleW(console, wide.data(), static_cast<DWORD>(units), &done, nullptr) != 0;
    return true;
}

bool WriteOutput(const std::string& utf8) {
    bool written = false;
    if (WriteToConsole(utf8, &written)) return written;
    return std::fwrite(utf8.data(), 1, utf8.size(), stdout) == utf8.size() && std::fflush(stdout) == 0;
}

bool OutputIsTerminal() { return _isatty(_fileno(stdout)) != 0; }

int OutputColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) return 0;
    return info.srWindow.Right - info.srWindow.Left + 1;
}

void InstallWatchSignals() {
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
}

bool StopRequested() { return StopFlag != 0; }

// Without a resize signal, the console's width is compared with the last one read.
bool TakeResize() {
    static int lastColumns = -1;
    const int columns = OutputColumns();
    const bool resized = columns != lastColumns;
    lastColumns = columns;
    return resized;
}

void SleepToNextSecond() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::this_thread::sleep_for(std::chrono::seconds(1) - (now - std::chrono::floor<std::chrono::seconds>(now)));
}
