// The settings file's full path, chosen once from the command-line tail.
#include "settings_path.h"
#include "platform.h"
#include <cctype>
#include <cstring>
#include <vector>

char SettingsPath[SettingsPathWidth];  // zero-filled, so empty
std::string SettingsPathProblem;
static std::string SettingsNamed;  // the name as given, a relative one without its prefix

const char* SettingsFileName() { return SettingsPath[0] ? SettingsPath : SettingsNamed.c_str(); }

// The longest path that Win32's wide functions form (32767 units), in UTF-8 with its
// terminator: room for every full path, so that a long one is told from a refused one.
constexpr size_t LongestFullPathWidth = MaxUtf8BytesOfUnits(32767) + 1;

bool SettingsFullPath(const char* relative, char* out) {
    char full[SettingsPathWidth];
    if (!FullPathName(relative, full, sizeof full) || Utf16Length(full) > SettingsPathLength) return false;
    std::memcpy(out, full, std::strlen(full) + 1);
    return true;
}

// Whether ".ini" occurs anywhere in the text, in any letter case.
static bool ContainsIni(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find(".ini") != std::string::npos;
}

static bool IsSlash(char c) { return c == '\\' || c == '/'; }

// "C:\..." or "C:/..." (a drive and its root), or "\\server\share..." (UNC, which also
// starts the "\\?\" and "\\.\" forms).
static bool IsAbsoluteWindowsName(const std::string& name) {
    const bool drive = name.size() >= 3 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':' &&
                       IsSlash(name[2]);
    const bool unc = name.size() >= 2 && IsSlash(name[0]) && IsSlash(name[1]);
    return drive || unc;
}

TailName NameOfTail(const char* tail) {
    std::string name = tail;
    const size_t open = name.find('"');
    const size_t close = open == std::string::npos ? open : name.find('"', open + 1);
    if (close != std::string::npos && name.find('"', close + 1) == std::string::npos) {
        std::string quoted = name.substr(open + 1, close - open - 1);
        if (ContainsIni(quoted)) name = quoted;
    }
    if (!ContainsIni(name)) return {false, false, std::string()};
    const bool absolute = IsAbsoluteWindowsName(name);
    return {true, absolute, name};
}

void ChooseSettingsPath(const char* tail) {
    const TailName named = NameOfTail(tail);
    const std::string name = named.Named ? named.Name : std::string("Tavrin.ini");
    const std::string asked = named.Absolute ? name : CurrentDirectoryPrefix + name;
    SettingsPath[0] = '\0';
    SettingsNamed = name;
    SettingsPathProblem.clear();
    std::vector<char> full(LongestFullPathWidth);
    const bool formed = FullPathName(asked.c_str(), full.data(), full.size());
    if (formed && Utf16Length(full.data()) <= SettingsPathLength)
        std::memcpy(SettingsPath, full.data(), std::strlen(full.data()) + 1);
    else if (formed || Utf16Length(name.c_str()) > SettingsPathLength)  // Win32 refuses some very long names outright
        SettingsPathProblem = "its full path is longer than " + std::to_string(SettingsPathLength) + " characters";
    else
        SettingsPathProblem = "the system cannot form its full path";
}
