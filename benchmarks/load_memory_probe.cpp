// Measures the peak memory of LoadSettings on a large settings file, in a fresh process.
//
// Usage: load_memory_probe [MEGABYTES [keys|long]]  (defaults 64 and keys). "keys" fills the
// file with 100-byte key lines, the index's worst shape; "long" with a few values of 1 MB.
// The file is written, then a fresh copy of the probe loads it and reports how far its peak
// resident memory (VmHWM) rose, with the Pos write-back editing the text,, against the bound of 4 times the file's size plus 8 MB.
#include "event_list.h"
#include "store_platform.h"
#include "settings_keys.h"
#include "settings_path.h"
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
    const bool longValues = argc > 2 && std::strcmp(argv[2], "long") == 0;
    char folder[] = "/tmp/tavrin-memory-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string path = std::string(folder) + "/Tavrin.ini";
    long bytes = 0;
    {
        const std::string text = LargeFile(megabytes << 20, longValues);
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
