// Full path names on Linux and other POSIX systems.
#include "platform.h"
#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

const char CurrentDirectoryPrefix[] = "./";

// ".." stays in the name: the system resolves it from the folder that the components before
// it reach, through any symbolic link among them, as it does when it opens the name itself.
bool FullPathName(const char* relative, char* out, size_t size) {
    std::string joined;
    if (relative[0] != '/') {
        std::vector<char> cwd(4096);
        while (!getcwd(cwd.data(), cwd.size())) {
            if (errno != ERANGE || cwd.size() > (1u << 20)) return false;
            cwd.resize(cwd.size() * 2);
        }
        joined = cwd.data();
        joined += '/';
    }
    joined += relative;
    std::string full;
    size_t i = 0;
    while (i <= joined.size()) {
        size_t j = joined.find('/', i);
        if (j == std::string::npos) j = joined.size();
        if (j > i && joined.compare(i, j - i, ".") != 0) full.append("/").append(joined, i, j - i);
        i = j + 1;
    }
    if (full.empty()) full = "/";
    if (full.size() + 1 > size) return false;
    std::memcpy(out, full.c_str(), full.size() + 1);
    return true;
}
