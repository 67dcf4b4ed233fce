// The settings keys: the preference values, their load at start and every save operation.
#pragma once
#include <cstdint>

struct ScreenPoint {
    int32_t x, y;
};

// The LOGFONT fields of the clock's font, in LOGFONT's order.
struct FontRecord {
    int32_t lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight;
    uint8_t lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfQuality,
        lfPitchAndFamily;
    char lfFaceName[32];
};

constexpr int CustomColorCount = 16;

extern int SettingsUsable;
extern ScreenPoint WindowPos;
extern uint32_t BackColor, CharColor;  // red in the low byte, then green, then blue
extern uint32_t CustomColors[CustomColorCount];
extern int SlowFlag, NoborderFlag;
extern FontRecord FontDescription;
extern char DateSeparator[2], TimeSeparator[2];
extern int32_t SavedEventIndex;  // key Event as LoadSettings found it (default 0)

// Hand-off of LoadSettings to the window: receives the loaded colours. Unset: skipped.
extern void (*ApplyLoadedColors)(uint32_t backColor, uint32_t charColor);

void LoadFont();        // the system font, then FontFace, FontHeight, FontWeight, FontItalic
void ReadSeparators();  // DateSeparator and TimeSeparator from the user's regional settings
// Nonzero when the settings file is usable. It writes Pos back and, on a first run, saves
// the event list, unless writes are not allowed: then it only reads.
int LoadSettings();

// Each save writes its keys with one atomic replacement of the file (or a guarded write in
// place: ReplaceWholeFile), under a lock shared with other processes that save it, reading
// the file again when it changed since this process last saved it, so their keys survive; a
// nonzero result means the file now holds them all, zero that it is exactly as it was (as
// when another process keeps the lock past LockWaitMilliseconds). Every save
// but SaveNoborder writes only when SettingsUsable: with unusable settings (reported once,
// at start) it writes nothing and reports no failure, so no caller needs to ask.
int SaveEventList();
int SaveCustomColors(const char* section);  // the 16 CustomColors as CustColor00..CustColor15
int SaveBackColor();
int SaveCharColor();
void SaveFont();
void SavePosition();
void SaveNoborder();  // writes whatever SettingsUsable says
void SaveCurrentEvent(int32_t index);

// Sets one key in a section (a null value removes the key) in one locked replacement, as
// every save above does; nonzero on success. Writes are not refused by SettingsUsable.
int SaveKey(const char* section, const char* key, const char* value);

// Cleared by front ends that only read the file (the terminal clock): every save then
// fails without touching the file, so a missing file stays missing.
extern int SettingsWritesAllowed;

// Attaches SaveCurrentEvent to the selection hand-off of the core.
void AttachSettingsToSelection();
