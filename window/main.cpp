// The program's entry point: start the clock, run its messages, return the exit code.
#include "clock_window.h"
#include "platform.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandTail, int) {
    RestrictLibrarySearch();  // before the first call into USER32 or GDI32 loads them
    int exitCode = 0;
    if (!StartClock(instance, commandTail, &exitCode)) return exitCode;
    return RunMessageLoop();
}
