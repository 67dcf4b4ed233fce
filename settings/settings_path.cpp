// The settings file's full path, chosen once from the command-line tail.
#include "settings_path.h"
#include "platform.h"
#include <cstring>

char SettingsPath[SettingsPathWidth];  // zero-filled, so empty
const char* SettingsPathProblem = "";

// The name asked for, with CurrentDirectoryPrefix before a relative one, and its full path.
// A name too long for them (four times the limit) has no full path within the limit either;
// it is kept cut, for messages.
constexpr size_t AskedWidth = MaxUtf8BytesOfUnits(4 * (SettingsPathLength + 1)) + 1;
static char Asked[AskedWidth], AskedFullPath[AskedWidth];

const char* SettingsFileName() { return SettingsPath[0] ? SettingsPath : Asked; }

bool SettingsFullPath(const char* relative, char* out) {
    char full[SettingsPathWidth];
    if (!FullPathName(relative, full, sizeof full) || Utf16Length(full) > SettingsPathLength) return false;
    std::memcpy(out, full, std::strlen(full) + 1);
    return true;
}

// Whether ".ini" occurs among the `length` characters at `text`, in any letter case.
static bool ContainsIni(const char* text, size_t length) {
    for (size_t i = 0; i + 4 <= length; ++i)
        if (text[i] == '.' && (text[i + 1] | 0x20) == 'i' && (text[i + 2] | 0x20) == 'n' && (text[i + 3] | 0x20) == 'i')
            return true;
    return false;
}

static bool IsSlash(char c) { return c == '\\' || c == '/'; }
static bool IsLetter(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// "C:\..." or "C:/..." (a drive and its root), or "\\server\share..." (UNC, which also
// starts the "\\?\" and "\\.\" forms).
static bool IsAbsoluteWindowsName(const char* name, size_t length) {
    const bool drive = length >= 3 && IsLetter(name[0]) && name[1] == ':' && IsSlash(name[2]);
    const bool unc = length >= 2 && IsSlash(name[0]) && IsSlash(name[1]);
    return drive || unc;
}

TailName NameOfTail(const char* tail) {
    const char* name = tail;
    size_t length = std::strlen(tail);
    const char* open = std::strchr(tail, '"');
    const char* close = open ? std::strchr(open + 1, '"') : nullptr;
    if (close && ContainsIni(open + 1, static_cast<size_t>(close - open - 1))) {
        name = open + 1;
        length = static_cast<size_t>(close - name);
    }
    const bool named = ContainsIni(name, length);
    return {named, named && IsAbsoluteWindowsName(name, length), name, length};
}

static_assert(SettingsPathLength == 259, "the message of a path past the limit names the limit");

void ChooseSettingsPath(const char* tail) {
    const TailName named = NameOfTail(tail);
    const char* name = named.Named ? named.Name : "Tavrin.ini";
    const size_t length = named.Named ? named.Length : std::strlen(name);
    const size_t prefix = named.Absolute ? 0 : std::strlen(CurrentDirectoryPrefix);
    std::memcpy(Asked, CurrentDirectoryPrefix, prefix);
    const size_t kept = Utf8SpanPrefix(name, length, AskedWidth - 1 - prefix);
    const bool whole = kept == length;
    std::memcpy(Asked + prefix, name, kept);
    Asked[prefix + kept] = '\0';
    SettingsPath[0] = '\0';
    SettingsPathProblem = "";
    // A name Win32 cannot take at all is one past its limits too: its full path fails.
    if (whole && FullPathName(Asked, AskedFullPath, sizeof AskedFullPath) &&
        Utf16Length(AskedFullPath) <= SettingsPathLength)
        std::memcpy(SettingsPath, AskedFullPath, std::strlen(AskedFullPath) + 1);
    else
        SettingsPathProblem = "its full path cannot be formed within 259 characters";
}
