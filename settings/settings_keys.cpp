// The settings keys: their load at start and every save operation.
#include "settings_keys.h"
#include "event_list.h"
#include "selection.h"
#include "platform.h"
#include "store/store_platform.h"
#include "profile.h"
#include "settings_path.h"
#include "text.h"
#include "unicode.h"
#include <cstdio>
#include <cstring>

int SettingsUsable = 0;
char DateSeparator[SeparatorWidth] = "/", TimeSeparator[SeparatorWidth] = ":";
int SettingsWritesAllowed = 1;

static const char Choice[] = "Choice";

// Buffer sizes: the characters kept of a value, plus its terminator.
// Pos holds "x, y" of any two 32-bit numbers whole: a place left of or above the primary
// writes minus signs, and a cut would move it.
constexpr size_t PosBuffer = 2 * 11 + 2 + 1;
constexpr size_t ColorPartBuffer = 3 + 1;
constexpr size_t NumberText = 12;  // "-2147483648" and its terminator

// The settings file as this process last read or saved it. Every read and save refreshes
// it, reading the file again only when another writer changed it, so that the start reads
// the file once and a step in a large file does not read and index it every time.
static ProfileFile SavedProfile;

// The settings file as it is now, in SavedProfile; false when it exists but cannot be read,
// in which case nothing may be written over it.
static bool LoadCurrent() { return ProfileRefresh(SettingsPath, &SavedProfile); }

const ProfileFile& LoadedSettingsFile() { return SavedProfile; }

// The path under which the last recovery copy that did not prove itself was set aside, until
// LoadSettings reports it.
static std::string SetAsideCopy;

// Takes the settings lock and, once it is had, clears what an interrupted save left: its
// temporary files, and the copy of a save in place, which is written over the file first
// when it proves itself and set aside when it does not.
static FileLock LockSettings() {
    FileLock lock = AcquireFileLock(SettingsPath);
    if (lock.Handle != -1) {
        RemoveLeftTemporaries(SettingsPath);
        ProfileCompleteInterruptedSave(SettingsPath, &SetAsideCopy);
    }
    return lock;
}

// Why a save may not go on with `lock`, or null when it may.
static const char* LockRefusal(const FileLock& lock) {
    static char busy[64];
    if (lock.Refusal) return lock.Refusal;
    if (!lock.Busy) return nullptr;
    std::snprintf(busy, sizeof busy, "another program kept it locked for %d s", LockWaitMilliseconds / 1000);
    return busy;
}

// How the saves since the last one that succeeded went: whether one failed, why the last
// did, and whether the user was told.
static struct {
    bool Failing = false, Told = false;
    std::string Reason;
} SaveOutcome;

// The keys of section Choice that the user changes one save at a time, and the values that a
// save which failed did not store: the next save that succeeds stores them too, so that the
// selection, the position, the frame and the font in use reach the file once it can be
// written.
static const char* const ChangedKeys[] = {"Event", "Pos", "Noborder", "FontFace", "FontHeight", "FontWeight", "FontItalic"};
constexpr int ChangedKeyCount = sizeof ChangedKeys / sizeof ChangedKeys[0];
static struct {
    bool Pending[ChangedKeyCount];
    std::string Value[ChangedKeyCount];
} Unsaved;

static void Record(bool ok, const std::string& reason) {
    if (ok) SaveOutcome = {};
    else SaveOutcome.Reason = reason.empty() ? "it cannot be written" : reason, SaveOutcome.Failing = true;
}

// One load-modify-replace of the settings file. Under the settings lock the file is read
// afresh when it changed, edited and replaced, so the keys that another process saved
// meanwhile survive. False, with nothing written, when writes are not allowed, the file
// cannot be read, or another process keeps the lock. A failed save forgets its edits: a
// failed load or write leaves SavedProfile without its path, so the next one reads anew.
// The outcome, with its reason, is kept for SaveFailure. The Choice keys that earlier saves
// could not store are set before this save's own edits.
static bool TransactWith(void (*edit)(ProfileFile*, const void*), const void* context) {
    if (!SettingsWritesAllowed) return false;
    FileLock lock = LockSettings();
    std::string reason;
    bool ok = false;
    if (const char* refusal = LockRefusal(lock)) reason = refusal;
    else if (!LoadCurrent()) reason = SavedProfile.Problem;
    else {
        for (int k = 0; k < ChangedKeyCount; ++k)
            if (Unsaved.Pending[k]) ProfileSetString(&SavedProfile, Choice, ChangedKeys[k], Unsaved.Value[k].c_str());
        edit(&SavedProfile, context);
        ok = ProfileCommit(&SavedProfile, &reason);  // writes nothing when nothing changed
    }
    if (ok)
        for (bool& pending : Unsaved.Pending) pending = false;
    ReleaseFileLock(&lock);
    Record(ok, reason);
    return ok;
}

// One body for every save's edit.
template <class Edit>
static bool Transact(const Edit& edit) {
    return TransactWith([](ProfileFile* profile, const void* e) { (*static_cast<const Edit*>(e))(profile); }, &edit);
}

bool SaveFailure(std::string* reason, bool onlyUntold) {
    if (!SaveOutcome.Failing || (onlyUntold && SaveOutcome.Told)) return false;
    SaveOutcome.Told = true;
    if (reason) *reason = SaveOutcome.Reason;
    return true;
}

// A key of section Choice and its text.
struct ChoiceText {
    const char* Key;
    const char* Value;
};

// A save of keys of ChangedKeys; what it could not store waits for the next save that
// succeeds.
static void SaveChoices(const ChoiceText* texts, int count) {
    const bool ok = Transact([texts, count](ProfileFile* profile) {
        for (int i = 0; i < count; ++i) ProfileSetString(profile, Choice, texts[i].Key, texts[i].Value);
    });
    if (ok || !SettingsWritesAllowed) return;
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < ChangedKeyCount; ++k)
            if (std::strcmp(ChangedKeys[k], texts[i].Key) == 0) Unsaved.Pending[k] = true, Unsaved.Value[k] = texts[i].Value;
}

// A number as the settings file writes it, in decimal; gives text.
static const char* NumberTextOf(long value, char text[NumberText]) {
    std::snprintf(text, NumberText, "%ld", value);
    return text;
}

static void SetNumber(ProfileFile* profile, const char* section, const char* key, long value) {
    char text[NumberText];
    ProfileSetString(profile, section, key, NumberTextOf(value, text));
}

constexpr size_t PosText = 2 * NumberText + 2;  // "x, y" of two 32-bit numbers

static void FormatPos(ScreenPoint pos, char text[PosText]) {
    std::snprintf(text, PosText, "%ld, %ld", static_cast<long>(pos.x), static_cast<long>(pos.y));
}

// A face other than "System" keeps only the four keys' fields; the others are 0.
FontRecord LoadFont() {
    const FontRecord system = ReadSystemFont();
    LoadCurrent();
    const ProfileFile& profile = SavedProfile;
    FontRecord d = system;
    ProfileGetString(profile, Choice, "FontFace", system.lfFaceName, d.lfFaceName, sizeof d.lfFaceName);
    d.lfFaceName[Utf8Prefix(d.lfFaceName, sizeof d.lfFaceName - 1, FaceNameLength)] = '\0';  // as LOGFONTW holds it
    if (std::strcmp(d.lfFaceName, "System") != 0) {
        const FontRecord zero = {};
        char face[sizeof d.lfFaceName];
        std::memcpy(face, d.lfFaceName, sizeof face);
        d = zero;
        std::memcpy(d.lfFaceName, face, sizeof face);
    }
    d.lfHeight = ProfileGetInt(profile, Choice, "FontHeight", system.lfHeight);
    d.lfWeight = ProfileGetInt(profile, Choice, "FontWeight", system.lfWeight);
    d.lfItalic = static_cast<uint8_t>(ProfileGetInt(profile, Choice, "FontItalic", system.lfItalic) & 0xff);
    return d;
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

// A Pos without a comma has no y part; y is then 0. Both are signed: a monitor left of or
// above the primary has negative coordinates, and a window saved there comes back there
// (the layout then keeps it whole on the monitors there are).
static ScreenPoint ReadPos(const ProfileFile& profile) {
    char text[PosBuffer];
    ProfileGetString(profile, Choice, "Pos", "0, 0", text, sizeof text);
    ScreenPoint p;
    p.x = LeadingNumber(text);
    const char* comma = std::strchr(text, ',');
    p.y = comma ? LeadingNumber(comma + 1) : 0;
    return p;
}

// The fields after Name (EventFields[0]), each cut to its width.
static void ReadEvent(const ProfileFile& profile, const char* section, EventRecord* e) {
    for (int k = 1; k < EventFieldCount; ++k) {
        const EventField& f = EventFields[k];
        ProfileGetString(profile, section, f.Key, "", FieldText(e, f), static_cast<size_t>(f.Width));
    }
}

// Loads the file into SavedProfile, reads Pos and writes it back at once, all under the
// settings lock; the profile then holds the file as it now is, and the other reads use it.
// The write-back writes only a Pos not already in its own form; its result is ignored, and
// on a first run it creates the file. *whole tells whether the file loaded in full.
static ScreenPoint LoadWithPosWriteBack(bool* whole) {
    FileLock lock = LockSettings();
    const bool readable = LoadCurrent();
    const ScreenPoint pos = ReadPos(SavedProfile);
    if (readable && !LockRefusal(lock)) {
        char text[PosText];
        FormatPos(pos, text);
        ProfileSetString(&SavedProfile, Choice, "Pos", text);
        ProfileCommit(&SavedProfile);
    }
    ReleaseFileLock(&lock);
    // A failed write-back, and an edit that ran out of memory, leave the profile without its
    // path: the file is then read as it is.
    if (readable && SavedProfile.Path.empty()) *whole = ProfileLoad(SettingsPath, &SavedProfile);
    else *whole = readable;
    return pos;
}

// The colours, flags, custom colours and saved event.
static void ReadChoices(const ProfileFile& profile, LoadedSettings* loaded) {
    static const char* const BackFallbacks[3] = {"0", "0", "0"};
    static const char* const CharFallbacks[3] = {"0", "255", "190"};
    loaded->BackColor = LoadColor(profile, BackKeys, BackFallbacks);
    loaded->CharColor = LoadColor(profile, CharKeys, CharFallbacks);
    loaded->Slow = ProfileGetInt(profile, Choice, "Slow", 0);
    loaded->Noborder = ProfileGetInt(profile, Choice, "Noborder", 0);
    for (int i = 0; i < CustomColorCount; ++i) {
        char key[16];
        CustomColorKey(i, key);
        loaded->CustomColors[i] = static_cast<uint32_t>(ProfileGetInt(profile, Choice, key, 0));
    }
    loaded->EventIndex = ProfileGetInt(profile, Choice, "Event", 0);
}

// Reads the events up to the first section without a Name into the EventList; gives their
// number. Slots past them stay as CreateEventList left them.
static int ReadEvents(const ProfileFile& profile) {
    for (int i = 0; i < EventCapacity; ++i) {
        char section[16], name[NameWidth];
        EventSection(i, section);
        ProfileGetString(profile, section, EventFields[0].Key, "", name, sizeof name);
        if (name[0] == '\0') return i;
        CopyName(EventList[i].Name, name);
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
        for (const EventField& f : EventFields) ProfileSetString(profile, section, f.Key, FieldText(&e, f));
    }
    for (; i < EventCapacity; ++i) {
        char section[16];
        EventSection(i, section);
        ProfileSetString(profile, section, nullptr, nullptr);
    }
}

// A front end that never writes reads the file alone: no write-back, no first-run save. A
// file that could not be loaded in full is unusable whatever it holds: what could be read
// of it applies, and nothing is written over it.
LoadedSettings LoadSettings() {
    LoadedSettings loaded = {};
    SaveOutcome = {};  // a start begins with nothing unsaved
    for (bool& pending : Unsaved.Pending) pending = false;
    bool whole = false;
    if (SettingsWritesAllowed) {
        loaded.Pos = LoadWithPosWriteBack(&whole);
    } else {
        whole = LoadCurrent();
        loaded.Pos = ReadPos(SavedProfile);
    }
    if (!whole) loaded.Problem = SavedProfile.Problem.empty() ? "it cannot be read" : SavedProfile.Problem;
    loaded.SetAsideCopy.swap(SetAsideCopy);
    ReadChoices(SavedProfile, &loaded);
    const int events = ReadEvents(SavedProfile);
    if (!whole) return loaded;
    // On a first run slot 0 holds the DefaultEvent, and whether it can be written decides:
    // that save always changes the file, so it always tries the write.
    loaded.Usable = events > 0 || Transact(&SetEventList) ? 1 : 0;
    if (!loaded.Usable) SaveFailure(&loaded.CreateProblem, false);
    SaveOutcome = {};  // a first run that fails is told by the start's own warning, with its reason
    return loaded;
}

int SaveEventList() { return !SettingsUsable || Transact(&SetEventList) ? 1 : 0; }

static void SetCustomColors(ProfileFile* profile, const char* section, const uint32_t custom[CustomColorCount]) {
    for (int i = 0; i < CustomColorCount; ++i) {
        char key[16];
        CustomColorKey(i, key);
        SetNumber(profile, section, key, static_cast<int32_t>(custom[i]));
    }
}

int SaveCustomColors(const char* section, const uint32_t custom[CustomColorCount]) {
    return !SettingsUsable ||
                   Transact([section, custom](ProfileFile* profile) { SetCustomColors(profile, section, custom); })
               ? 1
               : 0;
}

// The three parts of a colour, then all sixteen custom colours, in one replacement.
static int SaveColor(uint32_t color, const uint32_t custom[CustomColorCount], const char* const keys[3]) {
    return !SettingsUsable || Transact([color, custom, keys](ProfileFile* profile) {
               for (int part = 0; part < 3; ++part)
                   SetNumber(profile, Choice, keys[part], (color >> (8 * part)) & 0xffu);
               SetCustomColors(profile, Choice, custom);
           })
               ? 1
               : 0;
}

int SaveBackColor(uint32_t color, const uint32_t custom[CustomColorCount]) { return SaveColor(color, custom, BackKeys); }
int SaveCharColor(uint32_t color, const uint32_t custom[CustomColorCount]) { return SaveColor(color, custom, CharKeys); }

int SaveKey(const char* section, const char* key, const char* value) {
    if (!section || !key) return 0;
    return Transact([=](ProfileFile* profile) { ProfileSetString(profile, section, key, value); }) ? 1 : 0;
}

void SaveFont(const FontRecord& font) {
    if (!SettingsUsable) return;
    char height[NumberText], weight[NumberText], italic[NumberText];
    const ChoiceText texts[] = {{"FontFace", font.lfFaceName},
                                {"FontHeight", NumberTextOf(font.lfHeight, height)},
                                {"FontWeight", NumberTextOf(font.lfWeight, weight)},
                                {"FontItalic", NumberTextOf(font.lfItalic, italic)}};
    SaveChoices(texts, 4);
}

void SavePosition(ScreenPoint pos) {
    if (!SettingsUsable) return;
    char text[PosText];
    FormatPos(pos, text);
    const ChoiceText texts[] = {{"Pos", text}};
    SaveChoices(texts, 1);
}

void SaveNoborder(int noborder) {
    const ChoiceText texts[] = {{"Noborder", noborder ? "1" : "0"}};
    SaveChoices(texts, 1);
}

void SaveCurrentEvent(int32_t index) {
    if (!SettingsUsable) return;
    char text[NumberText];
    const ChoiceText texts[] = {{"Event", NumberTextOf(index, text)}};
    SaveChoices(texts, 1);
}

void AttachSettingsToSelection() { AttachSelectionSave(SaveCurrentEvent); }
