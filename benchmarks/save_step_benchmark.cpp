// Times a save of the whole event list and a step's save of the selection in a large settings file of one encoding.
//
// Usage: save_step_benchmark MEGABYTES ENCODING [ROUNDS [dense]]  (ENCODING: utf8, ansi or
// utf16; ROUNDS defaults to 5). The file, on /dev/shm so that no disk's flush time hides
// the program's own, holds section Choice, 50 events with accented names, and then other
// programs' sections, mostly ASCII with one in 64 accented (every one when "dense"), up to
// about MEGABYTES (the UTF-16 file's text half of it), in Windows-1252 for ansi and UTF-16LE
// with its mark for utf16. After LoadSettings, each round renames every event and times
// SaveEventList, then times SaveCurrentEvent of another index. It prints one line: the
// file's size, then the median and the least time of each, in ms. compare_saves.sh runs it
// beside the same source built on an older tree; it uses only the settings operations that
// every version has.
#include "event_list.h"
#include "settings_keys.h"
#include "settings_path.h"
#include "utf16_text.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t MiB = size_t{1} << 20;
constexpr int Events = 50;

// The accented letters and the euro sign that the file holds, in UTF-8 and in Windows-1252.
struct Accent {
    const char* Utf8;
    char Ansi;
};
const Accent Accents[] = {{"\xc3\xa9", '\xe9'}, {"\xc3\xa8", '\xe8'}, {"\xc3\x89", '\xc9'},
                          {"\xc3\xbb", '\xfb'}, {"\xe2\x82\xac", '\x80'}};

// An event's name in a round, with accents in it.
std::string EventName(int i, int round) {
    return "\xc3\x89v\xc3\xa8nement " + std::to_string(i) + " caf\xc3\xa9 \xe2\x82\xac" + std::to_string(round);
}

// Other programs' values: mostly ASCII, one section in AccentedEvery accented (or every
// one, for the dense shape).
const std::string Plain = "plain value, " + std::string(24, 'v');
const std::string Accented = "cr\xc3\xa8me br\xc3\xbbl\xc3\xa9" "e, " + std::string(18, 'v');
int AccentedEvery = 64;

// The settings file's text in UTF-8: Choice, the events, then other sections up to `bytes`.
std::string SettingsText(size_t bytes) {
    std::string text = "[Choice]\r\nPos=10, 20\r\nEvent=0\r\n";
    for (int i = 0; i < Events; ++i)
        text += "[Event" + std::to_string(i) + "]\r\nName=" + EventName(i, 0) +
                "\r\nMonth=1\r\nDay=1\r\nYear=2000\r\nHour=12\r\nMin=0\r\nSec=0\r\nAmPm=am\r\nTZ=0\r\n";
    for (int i = 0; text.size() < bytes; ++i)
        text += "[Other" + std::to_string(i) + "]\r\nKey=" + (i % AccentedEvery == 0 ? Accented : Plain) +
                "\r\nMore=" + std::to_string(i) + "\r\n";
    return text;
}

// The UTF-8 text's bytes in Windows-1252: ASCII and the accents above only.
std::string Ansi(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) {
        if (static_cast<unsigned char>(utf8[at]) < 0x80) {
            out += utf8[at++];
            continue;
        }
        bool found = false;
        for (const Accent& a : Accents) {
            const size_t length = std::strlen(a.Utf8);
            if (found || utf8.compare(at, length, a.Utf8) != 0) continue;
            out += a.Ansi, at += length, found = true;
        }
        if (!found) std::abort();
    }
    return out;
}


void WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) std::abort();
}

long FileSize(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return size;
}

double Milliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s MEGABYTES utf8|ansi|utf16 [ROUNDS]\n", argv[0]);
        return 2;
    }
    const size_t megabytes = static_cast<size_t>(std::atoi(argv[1]));
    const std::string encoding = argv[2];
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    if (argc > 4 && std::strcmp(argv[4], "dense") == 0) AccentedEvery = 1;
    char folder[] = "/dev/shm/tavrin-save-step-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string path = std::string(folder) + "/Tavrin.ini";
    {
        const std::string text = SettingsText(megabytes * MiB / (encoding == "utf16" ? 2 : 1));
        WriteBytes(path, encoding == "ansi" ? Ansi(text) : encoding == "utf16" ? Utf16Le(text) : text);
    }
    std::snprintf(SettingsPath, SettingsPathWidth, "%s", path.c_str());
    EventList = CreateEventList();
    SettingsUsable = LoadSettings().Usable;
    if (!SettingsUsable) return 1;
    std::vector<double> saves, steps;
    for (int round = 1; round <= rounds; ++round) {
        for (int i = 0; i < Events; ++i) {
            std::snprintf(EventList[i].Name, NameWidth, "%s", EventName(i, round).c_str());
        }
        auto start = std::chrono::steady_clock::now();
        if (!SaveEventList()) return 1;
        saves.push_back(Milliseconds(start));
        start = std::chrono::steady_clock::now();
        SaveCurrentEvent(round % Events);
        steps.push_back(Milliseconds(start));
    }
    std::printf("%.1f MB %s: save %.2f ms (least %.2f), step %.2f ms (least %.2f)\n", FileSize(path) / double(MiB),
                encoding.c_str(), Median(saves), *std::min_element(saves.begin(), saves.end()), Median(steps),
                *std::min_element(steps.begin(), steps.end()));
    std::system(("rm -rf '" + std::string(folder) + "'").c_str());
    return 0;
}
