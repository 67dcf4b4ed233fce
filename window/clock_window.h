// Start-up, the clock window's procedure, its creation and destruction, and the message loop.
#pragma once
#include <windows.h>

LRESULT CALLBACK ClockWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Steps of start-up up to the shown window. Gives the window and sets *exitCode; a null
// window means the program ends at once with that exit code.
HWND StartClock(HINSTANCE instance, const char* commandTail, int* exitCode);

// Runs the thread's messages until the quit message; gives its code.
int RunMessageLoop();
// The loop's get of the next message; tests replace it to make the get fail.
extern BOOL(WINAPI* GetNextMessage)(MSG* msg, HWND hwnd, UINT first, UINT last);
