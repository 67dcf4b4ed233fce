// The --watch loop: one line for every second of the system clock, woken on each second's start.
#include "cli_watch.h"
#include "cli_output.h"
#include "cli_text.h"
#include "face.h"
#include <csignal>
#ifdef _WIN32
#include <chrono>
#include <thread>
#else
#include <time.h>
#endif

static volatile std::sig_atomic_t StopRequested = 0;
static void OnStopSignal(int) { StopRequested = 1; }

// SIGINT and SIGTERM end the loop at its next wakeup; on POSIX they also cut the sleep short.
static void InstallStopSignals() {
#ifdef _WIN32
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
#else
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
}

// Sleeps until the system clock's next whole second, or a signal arrives. The sleep is for a
// span measured now, never to an instant of the system clock, so that a clock set back by an
// hour still wakes the loop within a second.
static void SleepToNextSecond() {
#ifdef _WIN32
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::this_thread::sleep_for(std::chrono::seconds(1) - (now - std::chrono::floor<std::chrono::seconds>(now)));
#else
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const long left = 1000000000L - now.tv_nsec;  // 1 to 10^9 ns
    const struct timespec rest = {left / 1000000000L, left % 1000000000L};
    nanosleep(&rest, nullptr);
#endif
}

// Writes one line: over the last one on a terminal, with blanks to wipe a longer one.
static bool ShowLine(const std::string& line, bool inPlace, size_t* lastLength) {
    if (!inPlace) return Emit(line + "\n");
    const size_t length = Utf8Length(line);
    const std::string wipe(*lastLength > length ? *lastLength - length : 0, ' ');
    *lastLength = length;
    return Emit("\r" + line + wipe);
}

int RunWatch(const std::function<std::string(int64_t)>& lineAt, bool inPlace) {
    InstallStopSignals();
    size_t lastLength = 0;
    bool shownOne = false;
    int64_t shown = 0;
    while (!StopRequested) {
        const int64_t now = CurrentInstant();
        if (!shownOne || now != shown) {
            if (!ShowLine(lineAt(now), inPlace, &lastLength)) return OutputFailure();
            shown = now, shownOne = true;
        }
        SleepToNextSecond();
    }
    if (inPlace && !Emit("\n")) return OutputFailure();
    return 0;
}
