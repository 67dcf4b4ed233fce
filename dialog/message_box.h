// The program's name and its message boxes, shared by the clock window and the Events dialog.
#pragma once
#include <windows.h>

constexpr char ProgramName[] = "Tavrin";
constexpr wchar_t WideProgramName[] = L"Tavrin";  // the class name and the icon's

// Every message box of the program goes through here; tests replace it to answer boxes.
extern int (*ShowMessageBox)(HWND owner, const char* text, const char* title, UINT style);
int TellUser(HWND owner, const char* text, UINT icon);  // titled "Tavrin"

// After a save of the settings file failed: `text` with the save's reason below it, or, with
// text null, that the settings could not be saved to the file and why, unless the user was
// already told of the failures since the last save that succeeded; so a run of failed steps
// is told once. The information icon, titled "Tavrin". Nothing when no save failed.
void TellSaveFailure(HWND owner, const char* text);
