// Measures the peak memory of LoadSettings on a large settings file, in a fresh process.
//
// Usage: load_memory_probe [MEGABYTES [SHAPE]]  (defaults 64 and keys). The shapes: "keys"
// fills the file with 100-byte key lines, the index's worst shape; "long" with a few values
// of 1 MB; "utf16-cjk" with values of Chinese characters in UTF-16LE, which grow by half as
// UTF-8; "ansi-accented" with values of accented Windows-1252 bytes, which double; "ansi-euro"
// with bytes 0x80, each the euro sign's three bytes of UTF-8; "random" with random bytes.
// The file is written, then a fresh copy of the probe loads it and reports how far its peak
// resident memory (VmHWM) rose, with the Pos write-back editing the text, against the bound of 4 times the file's size plus 8 MB.
#include "event_list.h"
#include "store/store_platform.h"
#include "settings_keys.h"
#include "settings_path.h"
#include "utf16_text.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The process's peak resident memory in KB, from /proc/self/status.
long PeakKilobytes() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atol(line + 6);
    std::fclose(f);
    return kb;
}


// A file of `bytes` of one of the shapes after the head of LargeFile.
std::string ShapedFile(size_t bytes, const std::string& shape) {
    std::string text = "[Choice]\r\nPos=1,2\r\n[Event0]\r\nName=Probe\r\n[Notes]\r\n";
    if (shape == "random") {
        std::string junk(bytes, '\0');
        unsigned long state = 12345;
        for (char& c : junk) c = static_cast<char>((state = state * 6364136223846793005ul + 1442695040888963407ul) >> 56);
        return junk;
    }
    const bool utf16 = shape == "utf16-cjk";
    std::string value;
    if (utf16) while (value.size() < 3000) value += "\xe6\x9d\xb1\xe4\xba\xac";  // 東京, 3 bytes a character
    else value.assign(4000, shape == "ansi-euro" ? '\x80' : '\xe9');
    const size_t target = utf16 ? bytes * 3 / 2 : bytes;  // UTF-8 length for the UTF-16 size asked
    for (int i = 0; text.size() < target; ++i) text += "Note" + std::to_string(i) + "=" + value + "\r\n";
    return utf16 ? Utf16Le(text) : text;
}

std::string LargeFile(size_t bytes, bool longValues) {
    std::string text = "[Choice]\r\nPos=1,2\r\n[Event0]\r\nName=Probe\r\n[Notes]\r\n";
    const std::string value(longValues ? (1u << 20) - 16 : 87, 'n');
    for (int i = 0;; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "Note%07d=", i);
        const size_t line = std::strlen(key) + value.size() + 2;
        if (text.size() + line > bytes) break;
        text.append(key).append(value).append("\r\n");
    }
    return text;
}

int Load(const char* path, long fileBytes) {
    std::snprintf(SettingsPath, SettingsPathWidth, "%s", path);
    EventList = CreateEventList();
    const long before = PeakKilobytes();
    const int usable = LoadSettings().Usable;
    const long rise = PeakKilobytes() - before;
    const double mb = fileBytes / 1048576.0;
    std::printf("file %.1f MB: LoadSettings %d, peak rose %.1f MB = %.2f x size; bound 4 x size + 8 MB = %.1f MB: %s\n",
                mb, usable, rise / 1024.0, rise / 1024.0 / mb, 4 * mb + 8, rise / 1024.0 <= 4 * mb + 8 ? "within" : "OVER");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--load") == 0) return Load(argv[2], std::atol(argv[3]));
    const size_t megabytes = argc > 1 ? static_cast<size_t>(std::atoi(argv[1])) : 64;
    const std::string shape = argc > 2 ? argv[2] : "keys";
    char folder[] = "/tmp/tavrin-memory-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string path = std::string(folder) + "/Tavrin.ini";
    long bytes = 0;
    {
        const std::string text = shape == "keys" || shape == "long" ? LargeFile(megabytes << 20, shape == "long")
                                                                    : ShapedFile(megabytes << 20, shape);
        bytes = static_cast<long>(text.size());
        if (!ReplaceWholeFile(path.c_str(), text)) return 1;
    }
    const pid_t child = fork();
    if (child == 0) {
        const std::string size = std::to_string(bytes);
        execl(argv[0], argv[0], "--load", path.c_str(), size.c_str(), static_cast<char*>(nullptr));
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::system(("rm -rf '" + std::string(folder) + "'").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
