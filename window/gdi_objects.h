// The clock's drawing objects: its font and its colours.
#pragma once
#include "settings_keys.h"
#include "tracked_objects.h"
#include <windows.h>
#include <cstdint>
#include "font_record.h"

// The one conversion between the program's font record and the platform's wide one: the
// face name between UTF-8 and UTF-16, every other field as it is.
LOGFONTW ToLogFont(const FontRecord& font);
FontRecord FromLogFont(const LOGFONTW& font);

// The font of the face, selected into the window's own context, which keeps it from then on.
// Exactly one is in use from the window's creation to its destruction.
extern HFONT ClockFont;
// The description of the font in use; only the operations below change it. Its sizes are
// pixels at the system's scale.
extern const FontRecord& FontDescription;
// The scale (pixels per inch) that ClockFont is drawn at: that of the window's monitor.
extern const UINT& FaceDpi;
// Makes ClockFont from description at the scale of the window's monitor (the stock system
// font when the platform refuses it).
void CreateClockFont(HWND hwnd, const FontRecord& description);
// A new font from description takes ClockFont's place at FaceDpi, selected before the old
// one is deleted, and FontDescription becomes description. false when the platform cannot
// make it: the old font and its description stay in use.
bool ReplaceClockFont(HWND hwnd, const FontRecord& description);
// The same, for FontDescription at a new scale, which becomes FaceDpi.
bool RescaleClockFont(HWND hwnd, UINT dpi);
// Deletes ClockFont after putting the stock font in its place in the window's context.
void DeleteClockFont();

// The face's colours, red in the low byte; only the three operations below change them.
extern const uint32_t& BackColor;
extern const uint32_t& CharColor;
// Sets both colours as the text and background colours of the window's own context
// (erasing paints with the class brush of registration until a new background is chosen).
void SetClockColors(HWND hwnd, uint32_t backColor, uint32_t charColor);
void SetCharColor(HWND hwnd, uint32_t color);
// Also installs a new class background brush of the colour, deleting the one it replaces.
void SetBackColor(HWND hwnd, uint32_t color);
// Installs brush as the class background brush and deletes the one it replaces.
void ReplaceClassBrush(HWND hwnd, HBRUSH brush);
