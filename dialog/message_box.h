// The program's name and its message boxes, shared by the clock window and the Events dialog.
#pragma once
#include <windows.h>

constexpr char ProgramName[] = "Tavrin";

// Every message box of the program goes through here; tests replace it to answer boxes.
extern int (*ShowMessageBox)(HWND owner, const char* text, const char* title, UINT style);
int TellUser(HWND owner, const char* text, UINT icon);  // titled "Tavrin"
