// The platform's font and colour choosers, their library loaded when a command first needs one.
#pragma once
#include <windows.h>
#include <commdlg.h>

// Fills both colour-chooser records: owner ClockWindow, the shared CustomColors, full open.
void InitColorChoosers();

// Each runs its chooser from the value in use; true when the user chose, the choice then in
// FontDescription, CharColor or BackColor. false when the user cancelled or the choosers'
// library could not be loaded (the user was told).
bool ChooseClockFont(HWND owner);
bool ChooseCharColor();
bool ChooseBackColor();

// The platform's choosers; tests replace them to answer without a dialog.
extern BOOL (*RunFontChooser)(CHOOSEFONTA* chooser);
extern BOOL (*RunColorChooser)(CHOOSECOLORA* chooser);

// Loads the choosers' library from the system folder; tests replace it to make the load fail,
// and forget the loaded entry points so that the next chooser asks for the library again.
extern HMODULE (*LoadChooserLibrary)(const wchar_t* name);
void ForgetChooserEntries();
