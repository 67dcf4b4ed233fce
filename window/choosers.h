// The platform's font and colour choosers, their library loaded when a command first needs one.
#pragma once
#include <windows.h>
#include <commdlg.h>
#include <cstdint>
#include "settings_keys.h"

// The custom colours of both colour choosers, which the platform's chooser edits in place.
extern const uint32_t (&CustomColors)[CustomColorCount];

// Fills both colour-chooser records: owner ClockWindow, CustomColors from `custom`, full open.
void InitColorChoosers(const uint32_t custom[CustomColorCount]);

// Each runs its chooser from the value in use (FontDescription, CharColor, BackColor); true
// when the user chose, the choice then in *choice. false when the user cancelled or the
// choosers' library could not be loaded (the user was told).
bool ChooseClockFont(HWND owner, FontRecord* choice);
bool ChooseCharColor(uint32_t* choice);
bool ChooseBackColor(uint32_t* choice);

// The platform's choosers; tests replace them to answer without a dialog.
extern BOOL (*RunFontChooser)(CHOOSEFONTA* chooser);
extern BOOL (*RunColorChooser)(CHOOSECOLORA* chooser);

// Loads the choosers' library from the system folder; tests replace it to make the load fail,
// and forget the loaded entry points so that the next chooser asks for the library again.
extern HMODULE (*LoadChooserLibrary)(const wchar_t* name);
void ForgetChooserEntries();
