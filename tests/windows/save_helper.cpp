// A second process that saves the settings file, for the tests that meet it from outside:
//   save_helper keys PATH PREFIX COUNT   sets COUNT keys PREFIX0.. in section Keys, one save
//                                        each; the exit code is the number of saves that failed
//   save_helper flip PATH COUNT          sets Choice's Flip to 0, 1, 2, ... COUNT times (0: until
//                                        killed); the exit code is the number that failed
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "settings_keys.h"
#include "settings_path.h"

// One save of a key; a failure is counted and its reason written to the error output.
static int Failed(const char* section, const char* key, const char* value) {
    if (SaveKey(section, key, value)) return 0;
    std::string reason;
    SaveFailure(&reason, false);
    std::fprintf(stderr, "save_helper: %s=%s not saved: %s\n", key, value, reason.c_str());
    return 1;
}

int main(int argc, char** argv) {
    if (argc < 4) return 100;
    std::snprintf(SettingsPath, SettingsPathWidth, "%s", argv[2]);
    int failed = 0;
    if (std::strcmp(argv[1], "keys") == 0 && argc == 5) {
        const int count = std::atoi(argv[4]);
        for (int i = 0; i < count; ++i) failed += Failed("Keys", (argv[3] + std::to_string(i)).c_str(), "1");
        return failed;
    }
    if (std::strcmp(argv[1], "flip") == 0) {
        const int count = std::atoi(argv[3]);
        for (int i = 0; count == 0 || i < count; ++i) failed += Failed("Choice", "Flip", std::to_string(i).c_str());
        return failed;
    }
    return 100;
}
