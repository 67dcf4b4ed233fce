// The program's entry point: start the clock, run its messages, return the exit code.
#include "clock_window.h"
#include "command_tail.h"
#include "platform.h"

// The tail is read from the wide command line: the ANSI one WinMain receives would lose a
// name outside the ANSI code page.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    RestrictLibrarySearch();  // before the first call into USER32 or GDI32 loads them
    int exitCode = 0;
    if (!StartClock(instance, TailOfCommandLine(GetCommandLineW()).c_str(), &exitCode)) return exitCode;
    return RunMessageLoop();
}
