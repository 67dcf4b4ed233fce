// The settings keys: the preference values, their load at start and every save operation.
#pragma once
#include <cstdint>
#include <string>
#include "font_record.h"
#include "platform.h"

struct ProfileFile;

struct ScreenPoint {
    int32_t x, y;
};

constexpr int CustomColorCount = 16;

// What LoadSettings found; every value not in the file has its default.
struct LoadedSettings {
    int Usable;  // nonzero when the settings file is usable
    ScreenPoint Pos;
    uint32_t BackColor, CharColor;  // red in the low byte, then green, then blue
    uint32_t CustomColors[CustomColorCount];
    int Slow, Noborder;
    int32_t EventIndex;  // key Event (default 0)
    std::string Problem;  // why the file could not be loaded in full; empty when it was or does not exist
    std::string CreateProblem;  // why a first run could not create the file; empty when it could or did not try
    std::string SetAsideCopy;  // a recovery copy that did not prove itself, renamed to this path; or empty
};

extern int SettingsUsable;
extern char DateSeparator[SeparatorWidth], TimeSeparator[SeparatorWidth];  // one character each

FontRecord LoadFont();  // the system font, then FontFace, FontHeight, FontWeight, FontItalic
void ReadSeparators();  // DateSeparator and TimeSeparator from the user's regional settings
// Reads the preferences and the events into the EventList. It writes Pos back and, on a
// first run, saves the event list, unless writes are not allowed: then it only reads. A file
// that exists but cannot be loaded in full (unreadable, or not decodable without loss) is
// unusable, and Problem says why; what could be read of it still applies. Without a
// SettingsPath the defaults apply and nothing is written (SettingsPathProblem says why). A
// start forgets the failures and the unstored values of saves before it.
LoadedSettings LoadSettings();

// The settings file as this process last read or saved it (empty, without a path, when it
// could not be read): for readers of its lines, so that none reads the file again.
const ProfileFile& LoadedSettingsFile();

// Each save writes its keys with one atomic replacement of the file (or a guarded write in
// place: ReplaceWholeFile), under a lock shared with other processes that save it, reading
// the file again when it changed since this process last saved it, so their keys survive; a
// nonzero result means the file now holds them all, zero that it is exactly as it was (as
// when another process keeps the lock past LockWaitMilliseconds). Every save
// but SaveNoborder writes only when SettingsUsable: with unusable settings (reported once,
// at start) it writes nothing and reports no failure, so no caller needs to ask. What
// SaveFont, SavePosition, SaveNoborder and SaveCurrentEvent could not store is stored by the
// next save that succeeds.
int SaveEventList();
// The 16 custom colours as CustColor00..CustColor15.
int SaveCustomColors(const char* section, const uint32_t custom[CustomColorCount]);
// A colour's three parts, then the custom colours, in one replacement.
int SaveBackColor(uint32_t color, const uint32_t custom[CustomColorCount]);
int SaveCharColor(uint32_t color, const uint32_t custom[CustomColorCount]);
void SaveFont(const FontRecord& font);  // FontFace, FontHeight, FontWeight, FontItalic
void SavePosition(ScreenPoint pos);
void SaveNoborder(int noborder);  // writes whatever SettingsUsable says
void SaveCurrentEvent(int32_t index);

// Whether a save failed since the last one that succeeded, and, in a few words, why the last
// one failed ("the file is read-only", "another program kept it locked for 5 s"). With
// `onlyUntold`, true only the first time it is asked after a run of failures began, so that
// the user is told once. Either way, the failure counts as told from then on.
bool SaveFailure(std::string* reason, bool onlyUntold);

// Sets one key in a section (a null value removes the key) in one locked replacement, as
// every save above does; nonzero on success. Writes are not refused by SettingsUsable.
int SaveKey(const char* section, const char* key, const char* value);

// Cleared by front ends that only read the file (the terminal clock): every save then
// fails without touching the file, so a missing file stays missing.
extern int SettingsWritesAllowed;

// Attaches SaveCurrentEvent to the selection hand-off of the core.
void AttachSettingsToSelection();
