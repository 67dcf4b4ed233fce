// The settings keys: the preference values, their load at start and every save operation.
#include "settings_keys.h"
#include "event_list.h"
#include "selection.h"
#include "platform.h"
#include "profile.h"
#include "settings_path.h"
#include "text.h"
#include <cstdio>
#include <cstring>

int SettingsUsable = 0;
ScreenPoint WindowPos = {0, 0};
uint32_t BackColor = 0, CharColor = 0;
uint32_t CustomColors[CustomColorCount] = {};
int SlowFlag = 0, NoborderFlag = 0;
FontRecord FontDescription = {};
char DateSeparator[2] = "/", TimeSeparator[2] = ":";
int32_t SavedEventIndex = 0;
int SettingsWritesAllowed = 1;
void (*ApplyLoadedColors)(uint32_t backColor, uint32_t charColor) = nullptr;

static const char Choice[] = "Choice";

// Buffer sizes: the characters kept of a value, plus its terminator.
constexpr size_t PosBuffer = 13 + 1;
constexpr size_t ColorPartBuffer = 3 + 1;
constexpr size_t NumberText = 12;  // "-2147483648" and its terminator

// A profile of the settings file as it is now; false when it exists but cannot be read,
// in which case nothing may be written over it.
static bool LoadCurrent(ProfileFile* profile) { return ProfileLoad(SettingsPath, profile); }

// The settings file as this process's last save left it: its text as last read, and the
// edits since, which that save wrote. A save reads the file again only when another writer
// changed it, so that a step in a large file does not read and index it every time.
static ProfileFile SavedProfile;

// One load-modify-replace of the settings file. Under the settings lock the file is read
// afresh when it changed, edited and replaced, so the keys that another process saved
// meanwhile survive. False, with nothing written, when writes are not allowed, the file
// cannot be read, or another process keeps the lock. A failed save forgets its edits.
template <class Edit>
static bool Transact(const Edit& edit) {
    if (!SettingsWritesAllowed) return false;
    FileLock lock = AcquireFileLock(SettingsPath);
    if (lock.Handle != -1) RemoveLeftTemporaries(SettingsPath);
    bool ok = !lock.Busy && ProfileRefresh(SettingsPath, &SavedProfile);
    if (ok) {
        edit(&SavedProfile);
        ok = ProfileSave(SavedProfile, &SavedProfile.Stamp);
    }
    if (!ok) SavedProfile = ProfileFile{};
    ReleaseFileLock(&lock);
    return ok;
}

static void SetNumber(ProfileFile* profile, const char* section, const char* key, long value) {
    char text[NumberText];
    std::snprintf(text, sizeof text, "%ld", value);
    ProfileSetString(profile, section, key, text);
}

constexpr size_t PosText = 2 * NumberText + 2;  // "x, y" of two 32-bit numbers

static void FormatPos(char text[PosText]) {
    std::snprintf(text, PosText, "%ld, %ld", static_cast<long>(WindowPos.x), static_cast<long>(WindowPos.y));
}

void LoadFont() {
    const SystemFontFields f = ReadSystemFont();
    FontRecord& d = FontDescription;
    d.lfHeight = f.Height, d.lfWidth = f.Width, d.lfEscapement = f.Escapement, d.lfOrientation = f.Orientation;
    d.lfWeight = f.Weight, d.lfItalic = f.Italic, d.lfUnderline = f.Underline, d.lfStrikeOut = f.StrikeOut;
    d.lfCharSet = f.CharSet, d.lfOutPrecision = f.OutPrecision, d.lfClipPrecision = f.ClipPrecision;
    d.lfQuality = f.Quality, d.lfPitchAndFamily = f.PitchAndFamily;
    ProfileFile profile;
    LoadCurrent(&profile);
    char face[sizeof d.lfFaceName];
    ProfileGetString(profile, Choice, "FontFace", f.FaceName, face, sizeof face);
    std::memcpy(d.lfFaceName, face, sizeof face);
    d.lfHeight = ProfileGetInt(profile, Choice, "FontHeight", f.Height);
    d.lfWeight = ProfileGetInt(profile, Choice, "FontWeight", f.Weight);
    d.lfItalic = static_cast<uint8_t>(ProfileGetInt(profile, Choice, "FontItalic", f.Italic) & 0xff);
    if (std::strcmp(d.lfFaceName, "System") != 0) {
        d.lfWidth = d.lfEscapement = d.lfOrientation = 0;
        d.lfUnderline = d.lfStrikeOut = d.lfCharSet = d.lfOutPrecision = 0;
        d.lfClipPrecision = d.lfQuality = d.lfPitchAndFamily = 0;
    }
}

void ReadSeparators() { ReadSystemSeparators(DateSeparator, TimeSeparator); }

// A colour part: the low 8 bits of the leading number of at most three characters.
static uint32_t ColorPart(const ProfileFile& profile, const char* key, const char* fallback) {
    char text[ColorPartBuffer];
    ProfileGetString(profile, Choice, key, fallback, text, sizeof text);
    return static_cast<uint32_t>(LeadingNumber(text)) & 0xffu;
}

static uint32_t LoadColor(const ProfileFile& profile, const char* const keys[3], const char* const fallbacks[3]) {
    return ColorPart(profile, keys[0], fallbacks[0]) | ColorPart(profile, keys[1], fallbacks[1]) << 8 |
           ColorPart(profile, keys[2], fallbacks[2]) << 16;
}

static const char* const BackKeys[3] = {"BackRed", "BackGrn", "BackBlu"};
static const char* const CharKeys[3] = {"CharRed", "CharGrn", "CharBlu"};

static void CustomColorKey(int i, char key[16]) { std::snprintf(key, 16, "CustColor%02d", i); }

static void EventSection(int i, char section[16]) { std::snprintf(section, 16, "Event%d", i); }

// A Pos without a comma has no y part; y is then 0.
static ScreenPoint ReadPos(const ProfileFile& profile) {
    char text[PosBuffer];
    ProfileGetString(profile, Choice, "Pos", "0, 0", text, sizeof text);
    ScreenPoint p;
    p.x = LeadingNumber(text);
    const char* comma = std::strchr(text, ',');
    p.y = comma ? LeadingNumber(comma + 1) : 0;
    if (p.x < 0) p.x = 0;
    if (p.y < 0) p.y = 0;
    return p;
}

static void ReadEvent(const ProfileFile& profile, const char* section, EventRecord* e) {
    ProfileGetString(profile, section, "Month", "", e->Month, MonthWidth);
    ProfileGetString(profile, section, "Day", "", e->Day, DayWidth);
    ProfileGetString(profile, section, "Year", "", e->Year, YearWidth);
    ProfileGetString(profile, section, "Hour", "", e->Hour, HourWidth);
    ProfileGetString(profile, section, "Min", "", e->Min, MinWidth);
    ProfileGetString(profile, section, "Sec", "", e->Sec, SecWidth);
    ProfileGetString(profile, section, "AmPm", "", e->AmPm, AmPmWidth);
    ProfileGetString(profile, section, "TZ", "", e->TZ, TzWidth);
}

// Loads the file, reads Pos and writes it back at once, all under the settings lock; the
// profile then holds the file as it now is, so no second copy is needed for the other
// reads. The write-back's result is ignored; on a first run it creates the file.
static void LoadWithPosWriteBack(ProfileFile* profile) {
    FileLock lock = AcquireFileLock(SettingsPath);
    const bool readable = LoadCurrent(profile);
    WindowPos = ReadPos(*profile);
    if (readable && !lock.Busy) {
        char text[PosText];
        FormatPos(text);
        ProfileSetString(profile, Choice, "Pos", text);
        ProfileSave(*profile);
    }
    ReleaseFileLock(&lock);
    // An edit that ran out of memory leaves the profile empty and without its path.
    if (readable && profile->Path.empty()) LoadCurrent(profile);
}

// The colours, flags, custom colours and saved event, then the hand-off of the colours.
static void ReadChoices(const ProfileFile& profile) {
    static const char* const BackFallbacks[3] = {"0", "0", "0"};
    static const char* const CharFallbacks[3] = {"0", "255", "190"};
    BackColor = LoadColor(profile, BackKeys, BackFallbacks);
    CharColor = LoadColor(profile, CharKeys, CharFallbacks);
    SlowFlag = ProfileGetInt(profile, Choice, "Slow", 0);
    NoborderFlag = ProfileGetInt(profile, Choice, "Noborder", 0);
    for (int i = 0; i < CustomColorCount; ++i) {
        char key[16];
        CustomColorKey(i, key);
        CustomColors[i] = static_cast<uint32_t>(ProfileGetInt(profile, Choice, key, 0));
    }
    SavedEventIndex = ProfileGetInt(profile, Choice, "Event", 0);
    if (ApplyLoadedColors) ApplyLoadedColors(BackColor, CharColor);
}

// Reads the events up to the first section without a Name into the EventList; gives their
// number. Slots past them stay as CreateEventList left them.
static int ReadEvents(const ProfileFile& profile) {
    for (int i = 0; i < EventCapacity; ++i) {
        char section[16], name[NameWidth];
        EventSection(i, section);
        ProfileGetString(profile, section, "Name", "", name, sizeof name);
        if (name[0] == '\0') return i;
        CopyText(EventList[i].Name, name, NameWidth);
        ReadEvent(profile, section, &EventList[i]);
    }
    return EventCapacity;
}

// Sets the sections of the EventList's events and removes those of the empty slots.
static void SetEventList(ProfileFile* profile) {
    int i = 0;
    for (; i < EventCapacity && EventList[i].Name[0] != '\0'; ++i) {
        const EventRecord& e = EventList[i];
        char section[16];
        EventSection(i, section);
        ProfileSetString(profile, section, "Name", e.Name);
        ProfileSetString(profile, section, "Month", e.Month);
        ProfileSetString(profile, section, "Day", e.Day);
        ProfileSetString(profile, section, "Year", e.Year);
        ProfileSetString(profile, section, "Hour", e.Hour);
        ProfileSetString(profile, section, "Min", e.Min);
        ProfileSetString(profile, section, "Sec", e.Sec);
        ProfileSetString(profile, section, "AmPm", e.AmPm);
        ProfileSetString(profile, section, "TZ", e.TZ);
    }
    for (; i < EventCapacity; ++i) {
        char section[16];
        EventSection(i, section);
        ProfileSetString(profile, section, nullptr, nullptr);
    }
}

// A front end that never writes reads the file alone: no write-back, no first-run save.
int LoadSettings() {
    int events = 0;
    {
        ProfileFile profile;
        if (SettingsWritesAllowed) {
            LoadWithPosWriteBack(&profile);
        } else {
            LoadCurrent(&profile);
            WindowPos = ReadPos(profile);
        }
        ReadChoices(profile);
        events = ReadEvents(profile);
    }  // released before the first-run save loads the file again
    if (events > 0) return 1;
    // First run: slot 0 holds the DefaultEvent, and whether it can be written decides.
    return Transact(SetEventList) ? 1 : 0;
}

int SaveEventList() { return !SettingsUsable || Transact(SetEventList) ? 1 : 0; }

static void SetCustomColors(ProfileFile* profile, const char* section) {
    for (int i = 0; i < CustomColorCount; ++i) {
        char key[16];
        CustomColorKey(i, key);
        SetNumber(profile, section, key, static_cast<int32_t>(CustomColors[i]));
    }
}

int SaveCustomColors(const char* section) {
    return !SettingsUsable || Transact([section](ProfileFile* profile) { SetCustomColors(profile, section); }) ? 1 : 0;
}

// The three parts of a colour, then all sixteen custom colours, in one replacement.
static int SaveColor(uint32_t color, const char* const keys[3]) {
    return !SettingsUsable || Transact([color, keys](ProfileFile* profile) {
               for (int part = 0; part < 3; ++part)
                   SetNumber(profile, Choice, keys[part], (color >> (8 * part)) & 0xffu);
               SetCustomColors(profile, Choice);
           })
               ? 1
               : 0;
}

int SaveBackColor() { return SaveColor(BackColor, BackKeys); }
int SaveCharColor() { return SaveColor(CharColor, CharKeys); }

int SaveKey(const char* section, const char* key, const char* value) {
    if (!section || !key) return 0;
    return Transact([=](ProfileFile* profile) { ProfileSetString(profile, section, key, value); }) ? 1 : 0;
}

// One key of section Choice, in one replacement of the file.
static void WriteChoice(const char* key, const char* value) { SaveKey(Choice, key, value); }

void SaveFont() {
    if (!SettingsUsable) return;
    Transact([](ProfileFile* profile) {
        ProfileSetString(profile, Choice, "FontFace", FontDescription.lfFaceName);
        SetNumber(profile, Choice, "FontHeight", FontDescription.lfHeight);
        SetNumber(profile, Choice, "FontWeight", FontDescription.lfWeight);
        SetNumber(profile, Choice, "FontItalic", FontDescription.lfItalic);
    });
}

void SavePosition() {
    if (!SettingsUsable) return;
    char text[PosText];
    FormatPos(text);
    WriteChoice("Pos", text);
}

void SaveNoborder() { WriteChoice("Noborder", NoborderFlag ? "1" : "0"); }

void SaveCurrentEvent(int32_t index) {
    if (!SettingsUsable) return;
    char text[NumberText];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(index));
    WriteChoice("Event", text);
}

void AttachSettingsToSelection() { AttachSelectionSave(SaveCurrentEvent); }
