// The program's entry point: start the clock, run its messages, return the exit code.
#include "clock_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandTail, int) {
    int exitCode = 0;
    if (!StartClock(instance, commandTail, &exitCode)) return exitCode;
    return RunMessageLoop();
}
