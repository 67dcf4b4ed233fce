// The window menu's own commands, the clock's font and the two colour choosers.
#pragma once
#include <windows.h>
#include <commdlg.h>

extern HFONT ClockFont;
extern CHOOSECOLORA CharColorChooser;
extern CHOOSECOLORA BackColorChooser;

void InitColorChoosers();
void CreateClockFont(HWND hwnd);
void DeleteClockFont();
bool ChooseClockFont(HWND owner);  // true when the user chose a font (now in FontDescription)
void ApplyClockFont(HWND hwnd);

// Runs one of the commands 32 to 128; false for any other id.
bool RunMenuCommand(HWND hwnd, UINT command);
// Checks the keep-on-top item when the window really is topmost.
void UpdateTopmostCheck(HWND hwnd);

// The About box's text: name and version, credit line, a hint of the controls.
extern const char AboutText[];

// The platform's choosers; tests replace them to answer without a dialog.
extern BOOL (*RunFontChooser)(CHOOSEFONTA* chooser);
extern BOOL (*RunColorChooser)(CHOOSECOLORA* chooser);
