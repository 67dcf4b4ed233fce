// The terminal clock's seam on POSIX: stdio output, the terminal's size, signals, nanosleep.
#include "cli_platform.h"
#include <csignal>
#include <cstdio>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

static volatile std::sig_atomic_t StopFlag = 0, ResizeFlag = 0;
static void OnStopSignal(int) { StopFlag = 1; }
static void OnResizeSignal(int) { ResizeFlag = 1; }

std::vector<std::string> ProgramArguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

void PrepareOutput() { std::signal(SIGPIPE, SIG_IGN); }

bool WriteOutput(const std::string& utf8) {
    return std::fwrite(utf8.data(), 1, utf8.size(), stdout) == utf8.size() && std::fflush(stdout) == 0;
}

bool OutputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

int OutputColumns() {
    struct winsize size = {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

// Installs the handler with the flags given. Any signal cuts nanosleep short, SA_RESTART
// or not.
static void Catch(int signal, void (*handler)(int), int flags) {
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

// A stop ends a write that waits (on a terminal whose output is paused, say); a resize must
// not, or it would end the watch as a failed write: its write is restarted.
void InstallWatchSignals() {
    Catch(SIGINT, OnStopSignal, 0);
    Catch(SIGTERM, OnStopSignal, 0);
    Catch(SIGWINCH, OnResizeSignal, SA_RESTART);
}

bool StopRequested() { return StopFlag != 0; }

bool TakeResize() {
    const bool resized = ResizeFlag != 0;
    ResizeFlag = 0;
    return resized;
}

void SleepToNextSecond() {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const long left = 1000000000L - now.tv_nsec;  // 1 to 10^9 ns
    const struct timespec rest = {left / 1000000000L, left % 1000000000L};
    nanosleep(&rest, nullptr);
}
