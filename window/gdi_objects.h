// The program's drawing objects: counted creations and deletions, the clock's font, its colours.
#pragma once
#include <windows.h>

HBRUSH TrackedSolidBrush(COLORREF color);
HFONT TrackedFont(const LOGFONTA* description);
// Deletes an object made above (or the registration brush); stock objects are left alone.
void TrackedDelete(HGDIOBJ object);
// The platform's creation and deletion under the two above. Tests replace them to model a
// font the platform refuses, or the refusal to delete an object still selected into a context.
extern HFONT (*CreateFontObject)(const LOGFONTA* description);
extern BOOL (*DeleteDrawingObject)(HGDIOBJ object);
// Objects made here and not yet deleted.
int LiveGdiObjects();

// The font of the face, selected into the window's own context, which keeps it from then on.
// Exactly one is in use from the window's creation to its destruction.
extern HFONT ClockFont;
// The scale (pixels per inch) that ClockFont is made for: that of the window's monitor.
extern UINT FaceDpi;
// Makes ClockFont from FontDescription at the scale of the window's monitor (the stock
// system font when the platform refuses it).
void CreateClockFont(HWND hwnd);
// A new font from FontDescription takes ClockFont's place, selected before the old one is
// deleted: at FaceDpi, or at a new scale, which then becomes FaceDpi. false when the
// platform cannot make it: the old font stays in use, at its scale.
bool ReplaceClockFont(HWND hwnd);
bool ReplaceClockFont(HWND hwnd, UINT dpi);
// Deletes ClockFont after putting the stock font in its place in the window's context.
void DeleteClockFont();

// Sets CharColor and BackColor as the text and background colours of the window's own
// context; with newClassBrush also a new class background brush of BackColor, deleting the
// one it replaces (until then erasing paints with the brush of registration).
void ApplyClockColors(HWND hwnd, bool newClassBrush);
// Installs brush as the class background brush and deletes the one it replaces.
void ReplaceClassBrush(HWND hwnd, HBRUSH brush);
