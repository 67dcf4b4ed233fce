// One locked save of one key, as the clock makes it: the program whose file operations the
// power-cut test records.   save_once PATH SECTION KEY VALUE   exits 0 when the save succeeded.
#include "settings_keys.h"
#include "settings_path.h"
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    std::snprintf(SettingsPath, SettingsPathWidth, "%s", argv[1]);
    return SaveKey(argv[2], argv[3], argv[4]) ? 0 : 1;
}
