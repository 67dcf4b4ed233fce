// Measures how long a save waits for the lock and takes while other processes save the same file.
//
// Usage: lock_wait_probe [WRITERS [SAVES [KILOBYTES]]]  (defaults 2, 500 and 10). WRITERS
// processes each save SAVES keys of their own, one save per key, into one settings file of
// about KILOBYTES, as two clocks or a clock and a script on one file do. Each writer times
// every save from its call to its return, lock wait included; the probe prints the slowest
// save, the 99th and 50th percentiles over all writers, the saves that failed, and
// LockWaitMilliseconds for comparison. Run it on an idle machine and under `nproc` busy
// loops: the lock's wait must stay well above the slowest save seen under load.
#include "store/store_platform.h"
#include "settings_keys.h"
#include "settings_path.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    const int writers = argc > 1 ? std::atoi(argv[1]) : 2, saves = argc > 2 ? std::atoi(argv[2]) : 500;
    const size_t bytes = static_cast<size_t>(argc > 3 ? std::atoi(argv[3]) : 10) * 1024;
    char folder[] = "/tmp/tavrin-lock-probe-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string file = std::string(folder) + "/Tavrin.ini", times = std::string(folder) + "/times";
    {
        std::ofstream out(file, std::ios::binary);
        out << "[Event0]\r\nName=Probe\r\n[Notes]\r\n";
        for (size_t i = 0; i * 100 < bytes; ++i) out << "Note" << i << "=" << std::string(90, 'n') << "\r\n";
    }
    std::snprintf(SettingsPath, SettingsPathWidth, "%s", file.c_str());
    int gate[2];
    if (pipe(gate) != 0) return 1;
    std::vector<pid_t> children;
    for (int w = 0; w < writers; ++w) {
        const pid_t child = fork();
        if (child == 0) {
            close(gate[1]);
            char go;
            if (read(gate[0], &go, 1) != 0) _exit(3);  // all start when the gate closes
            std::vector<double> took;
            int failed = 0;
            for (int k = 0; k < saves; ++k) {
                const std::string key = "W" + std::to_string(w) + "K" + std::to_string(k);
                const auto start = std::chrono::steady_clock::now();
                failed += SaveKey("Writers", key.c_str(), "1") == 0;
                took.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            }
            {
                std::ofstream out(times + std::to_string(w));
                for (const double t : took) out << t << "\n";
                out << "failed " << failed << "\n";
            }  // written before _exit, which flushes nothing
            _exit(0);
        }
        children.push_back(child);
    }
    close(gate[0]);
    close(gate[1]);
    for (const pid_t child : children) waitpid(child, nullptr, 0);
    std::vector<double> all;
    int failed = 0;
    for (int w = 0; w < writers; ++w) {
        std::ifstream in(times + std::to_string(w));
        for (std::string word; in >> word;) {
            if (word == "failed") {
                int n = 0;
                in >> n;
                failed += n;
            } else {
                all.push_back(std::atof(word.c_str()));
            }
        }
    }
    std::sort(all.begin(), all.end());
    if (all.empty()) return 1;
    std::printf("%d writers x %d saves of a %zu KB file: slowest %.1f ms, p99 %.1f ms, p50 %.2f ms, %d failed; "
                "LockWaitMilliseconds %d\n",
                writers, saves, bytes / 1024, all.back(), all[all.size() * 99 / 100], all[all.size() / 2], failed,
                LockWaitMilliseconds);
    const std::string clean = std::string("rm -rf '") + folder + "'";
    return std::system(clean.c_str()) == 0 && failed == 0 ? 0 : 1;
}
