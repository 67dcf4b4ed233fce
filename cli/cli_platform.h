// The terminal clock's seam to the operating system: output, terminals, signals and the sleep of --watch.
//
// One implementation file per platform (cli_platform_posix.cpp, cli_platform_win32.cpp)
// provides every function here; the rest of cli/ is the same on every platform.
#pragma once
#include <string>
#include <vector>

// The program's arguments in UTF-8, its name first: on Windows split from the wide command
// line (SplitCommandLine), since argv holds them in the ANSI code page, which loses every
// character outside it; on POSIX argv as it is.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Sets the process up for writing: on POSIX SIGPIPE is ignored, so that a reader that has
// gone shows as a failed write (EPIPE), which the caller ends quietly.
void PrepareOutput();

// Writes UTF-8 text to the standard output at once. A Windows console is given the text as
// UTF-16, whatever its code page; files and pipes get the bytes. False when it could not be
// written, with errno telling why.
bool WriteOutput(const std::string& utf8);

// Whether the standard output is a terminal (a Windows console).
bool OutputIsTerminal();

// The width of the terminal on the standard output in columns, or 0 when it is no terminal
// or does not say.
int OutputColumns();

// Makes SIGINT and SIGTERM (Ctrl-C and Ctrl-Break on Windows) ask the watch loop to stop,
// and on POSIX SIGWINCH tell it that the terminal changed size; each cuts its sleep short.
void InstallWatchSignals();

// Whether a stop signal has arrived.
bool StopRequested();

// Whether the terminal changed size since the last call (on Windows, which has no such
// signal, whether the console's width differs from the one it had at the last call).
bool TakeResize();

// Sleeps until the system clock's next whole second, or until a signal arrives. The sleep
// is for a span measured now, never to an instant of the system clock, so that a clock set
// back by an hour still wakes the loop within a second.
void SleepToNextSecond();
