// The clock window's process-wide values, its menu ids and the message boxes it shows.
#pragma once
#include <windows.h>
#include <cstdint>

extern HWND ClockWindow;
extern HINSTANCE AppInstance;
extern HMENU SystemMenu;

// The program's own menu items; all multiples of 16, as the dispatch clears the low bits.
enum MenuCommand : UINT {
    CmdAlwaysOnTop = 32,
    CmdEvents = 48,
    CmdFont = 64,
    CmdCharColor = 80,
    CmdBackColor = 96,
    CmdNoborder = 112,
    CmdAbout = 128,
};

constexpr char ProgramName[] = "Tavrin";

// Every message box of the program goes through here; tests replace it to answer boxes.
extern int (*ShowMessageBox)(HWND owner, const char* text, const char* title, UINT style);
int TellUser(HWND owner, const char* text, UINT icon);  // titled "Tavrin"
