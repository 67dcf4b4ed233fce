// Kills a process again and again while it saves a large settings file, then counts torn files and leftovers.
//
// Usage: save_kill_probe [KILLS [MEGABYTES [--wait|--linked]]]  (defaults 300 and 4). A child
// saves the file in a loop; the probe kills it with SIGKILL at a random moment within a few
// save times, checks after each kill that the file is whole, and at the end counts the
// temporary files left in the folder, again after one more save, and with --wait once more
// after a save made when they have grown stale (a minute later). With --linked the file has
// a second name, so every save writes it in place, and the child's counter alternates
// between 1 and 100 digits, so that a kill inside the write over the file tears it: the
// probe counts the torn files, then checks that a reader without the lock sees a whole
// text (the copy beside the file) and that the next locked save leaves the file whole.
#include "event_list.h"
#include "store/store_platform.h"
#include "settings_keys.h"
#include "settings_path.h"
#include "profile.h"
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr char Tail[] = "[Zend]\r\nLast=line\r\n";

// A settings file of about `bytes`: one event, then a section of 100-byte keys, then a tail.
std::string LargeFile(size_t bytes) {
    std::string text = "[Choice]\r\nPos=1, 2\r\nCounter=0\r\n[Event0]\r\nName=Probe\r\n[Notes]\r\n";
    for (int i = 0; text.size() < bytes; ++i) {
        char line[128];
        std::snprintf(line, sizeof line, "Note%07d=%s\r\n", i, std::string(87, 'n').c_str());
        text += line;
    }
    return text + Tail;
}

// Whole: the head and the tail of the file are there and its size is the original's, give
// or take the counter's digits.
bool Whole(const std::string& path, const std::string& original) {
    std::string text;
    if (!ReadWholeFile(path.c_str(), &text)) return false;
    const long difference = static_cast<long>(text.size()) - static_cast<long>(original.size());
    return difference >= 0 && difference <= 12 && text.compare(0, 10, original, 0, 10) == 0 &&
           text.compare(text.size() - (sizeof Tail - 1), std::string::npos, Tail) == 0;
}

// The temporary files of saves in the folder, and their bytes.
int Temporaries(const std::string& folder, long long* bytes) {
    int count = 0;
    *bytes = 0;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    while (const dirent* e = readdir(dir)) {
        if (std::strncmp(e->d_name, ".Tavrin-", 8) != 0) continue;
        struct stat st;
        if (stat((folder + "/" + e->d_name).c_str(), &st) == 0) *bytes += st.st_size;
        ++count;
    }
    closedir(dir);
    return count;
}

void SaveForever(bool alternate) {
    for (long i = 1;; ++i)
        SaveKey("Choice", "Counter", alternate ? std::string(i % 2 ? 1 : 100, '1').c_str() : std::to_string(i).c_str());
}

// Whole, with a counter of up to 100 digits: the head and the tail are there.
bool WholeText(const std::string& text, const std::string& original) {
    const long difference = static_cast<long>(text.size()) - static_cast<long>(original.size());
    return difference >= -1 && difference <= 120 && text.compare(0, 10, original, 0, 10) == 0 &&
           text.compare(text.size() - (sizeof Tail - 1), std::string::npos, Tail) == 0 &&
           text.find("[Notes]\r\n") != std::string::npos &&
           text.compare(text.find("[Notes]\r\n"), std::string::npos, original, original.find("[Notes]\r\n"),
                        std::string::npos) == 0;
}

double OneSaveMilliseconds() {
    const auto start = std::chrono::steady_clock::now();
    SaveKey("Choice", "Counter", "0");
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void Report(const char* when, const std::string& folder) {
    long long bytes = 0;
    const int count = Temporaries(folder, &bytes);
    std::printf("temporary files %s: %d (%.1f MB)\n", when, count, bytes / 1048576.0);
}

}  // namespace

int main(int argc, char** argv) {
    const int kills = argc > 1 ? std::atoi(argv[1]) : 300;
    const size_t megabytes = argc > 2 ? static_cast<size_t>(std::atoi(argv[2])) : 4;
    const bool wait = argc > 3 && std::strcmp(argv[3], "--wait") == 0;
    const bool linked = argc > 3 && std::strcmp(argv[3], "--linked") == 0;
    char name[] = "/tmp/tavrin-kill-XXXXXX";
    if (!mkdtemp(name)) return 1;
    const std::string folder = name, path = folder + "/Tavrin.ini";
    const std::string original = LargeFile(megabytes << 20);
    if (!ReplaceWholeFile(path.c_str(), original)) return 1;
    if (linked && link(path.c_str(), (folder + "/other.ini").c_str()) != 0) return 1;
    std::snprintf(SettingsPath, SettingsPathWidth, "%s", path.c_str());
    const double save = OneSaveMilliseconds();
    std::printf("file %.1f MB, one save %.1f ms, %d kills\n", original.size() / 1048576.0, save, kills);
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delay(0, static_cast<int>(save * 3000));  // microseconds
    int torn = 0, tornReads = 0, lost = 0;
    for (int k = 0; k < kills; ++k) {
        const pid_t child = fork();
        if (child < 0) return 1;
        if (child == 0) SaveForever(linked);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        if (!linked) {
            torn += !Whole(path, original);
            continue;
        }
        std::string text;
        ReadWholeFile(path.c_str(), &text);
        torn += !WholeText(text, original);
        ProfileFile reader;
        tornReads += !ProfileLoad(path.c_str(), &reader) || !WholeText(ProfileText(reader), original);
        SaveKey("Choice", "Check", std::to_string(k).c_str());
        ReadWholeFile(path.c_str(), &text);
        lost += !WholeText(text, original);
    }
    std::printf("torn files seen: %d of %d checks\n", torn, kills);
    if (linked) std::printf("torn texts read without the lock: %d; files not whole after the next save: %d\n", tornReads, lost);
    Report("after the kills", folder);
    SaveKey("Choice", "Counter", "after");
    Report("after the next save", folder);
    if (wait) {
        std::this_thread::sleep_for(std::chrono::seconds(StaleTemporaryAge + 2));
        SaveKey("Choice", "Counter", "later");
        Report("after a save a minute later", folder);
    }
    std::string last;
    ReadWholeFile(path.c_str(), &last);
    std::printf("file whole at the end: %s\n", (linked ? WholeText(last, original) : Whole(path, original)) ? "yes" : "no");
    std::system(("rm -rf '" + folder + "'").c_str());
    return (linked ? tornReads + lost : torn) == 0 ? 0 : 2;
}
