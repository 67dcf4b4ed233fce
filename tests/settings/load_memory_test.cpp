// Tests of the heap that the start's load of a large, hostile settings file takes.
#include "settings_fixture.h"
#include "store/store_platform.h"
#include <cstdio>
#include <random>
#include <sys/wait.h>
#include <utility>

#include "address_sanitizer.h"

#ifndef TAVRIN_ADDRESS_SANITIZER  // the sanitizer counts (and checks) the heap itself
#include "counting_new.h"

namespace {

using LoadMemoryTest = SettingsTest;

constexpr size_t Size = size_t{16} << 20, Slack = size_t{8} << 20, PerByte = 4;

// A file of one event and a Pos the start writes back in its own form, so that the load
// edits and saves the text, then `line` again and again up to Size bytes.
std::string Filled(const std::string& line) {
    std::string text = "[Choice]\r\nPos=1,2\r\n[Event0]\r\nName=Probe\r\n[Notes]\r\n";
    while (text.size() < Size) text += line;
    return text;
}

// UTF-16LE of a UTF-8 text of ASCII and characters of the Basic Multilingual Plane.
std::string Utf16Le(const std::string& utf8) {
    std::string out = "\xFF\xFE";
    for (size_t at = 0; at < utf8.size();) {
        const unsigned char b = static_cast<unsigned char>(utf8[at]);
        uint32_t c = b;
        size_t length = 1;
        if (b >= 0xE0) c = (b & 0x0F) << 12 | (utf8[at + 1] & 0x3F) << 6 | (utf8[at + 2] & 0x3F), length = 3;
        else if (b >= 0xC0) c = (b & 0x1F) << 6 | (utf8[at + 1] & 0x3F), length = 2;
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
        at += length;
    }
    return out;
}

// The start's whole load (the font, then the settings with their write-back) of a file of
// each shape takes at most four times the file's size plus 8 MB of heap, whatever the
// encoding: the text decoded from UTF-16 or ANSI grows to 1.5 or 2 times the bytes.
TEST_F(LoadMemoryTest, AStartTakesAtMostFourTimesTheFileSizeOfHeap) {
    std::mt19937 random(4);
    std::string junk(Size, '\0');
    for (char& c : junk) c = static_cast<char>(random());
    std::string cjk = "Name=";
    while (cjk.size() < 4000) cjk += "\xe6\x9d\xb1\xe4\xba\xac";  // 東京
    const std::pair<const char*, std::string> shapes[] = {
        {"UTF-16 CJK", Utf16Le(Filled(cjk + "\r\n"))},
        {"ANSI with accented bytes", Filled("Note=" + std::string(4000, '\xe9') + "\r\n")},
        {"ANSI keys with accented bytes", Filled("K\xe9=\xe9\xe8\r\n")},
        {"ANSI euro signs, three bytes each in UTF-8", Filled("Note=" + std::string(4000, '\x80') + "\r\n")},
        {"UTF-8", Filled("Note=" + cjk + "\r\n")},
        {"random bytes", junk},
    };
    for (const auto& [name, bytes] : shapes) {
        SCOPED_TRACE(name);
        Write(bytes);
        // In a child, whose heap holds nothing of the shapes before.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const size_t before = LiveBytes;
            PeakBytes = LiveBytes.load();
            LoadFont();
            LoadSettings();
            const size_t rise = PeakBytes - before;
            std::printf("%s: %.2f times the size\n", name, static_cast<double>(rise) / bytes.size());
            std::fflush(stdout);
            _exit(rise <= PerByte * bytes.size() + Slack ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "over the bound";
    }
}

}  // namespace
#endif
