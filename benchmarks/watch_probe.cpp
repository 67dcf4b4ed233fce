// Runs the real tavrin-cli --watch on a pipe and reports its wakeups per shown second and how late each line comes.
// Usage: watch_probe [SECONDS] [TAVRIN-CLI]   (default 30 seconds and the tavrin-cli of this build; Linux)
//
// Each line shows the second it stands for ({total} of the default event, whose instant is
// known), so lateness is the line's arrival on CLOCK_REALTIME minus that second's start.
// Wakeups are the child's voluntary context switches (each sleep that ends is one), read
// from /proc just before it is stopped.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr long long DefaultEventInstant = 946702800;  // the default event, 2000-01-01 05:00:00 UTC

double RealtimeSeconds() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// Starts the program in an empty folder (so the default event is shown), its output on a pipe.
pid_t StartWatch(const char* program, char* folder, int* out) {
    int fds[2];
    if (!mkdtemp(folder) || pipe(fds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], 1);
        close(fds[0]), close(fds[1]);
        if (chdir(folder) != 0) _exit(127);
        execl(program, program, "--watch", "--format", "{total}", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    *out = fds[0];
    return child;
}

// The voluntary context switches of a process so far, or -1.
long VoluntarySwitches(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return -1;
    char line[256];
    long n = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "voluntary_ctxt_switches: %ld", &n) == 1) break;
    std::fclose(f);
    return n;
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[static_cast<size_t>(p * (v.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    const char* program = argc > 2 ? argv[2] : TAVRIN_CLI;
    int out = -1;
    char folder[] = "/tmp/watch-probe-XXXXXX";  // empty, and left so: the program never writes
    const pid_t child = StartWatch(program, folder, &out);
    if (child < 0) return std::perror("watch_probe: cannot start the program"), 1;
    FILE* lines = fdopen(out, "r");
    std::vector<double> lateness;  // milliseconds after the shown second's start
    long startSwitches = -1;
    char text[64];
    while (static_cast<int>(lateness.size()) < seconds && std::fgets(text, sizeof text, lines)) {
        const double arrival = RealtimeSeconds();
        const double shownSecond = static_cast<double>(std::atoll(text) + DefaultEventInstant);
        if (startSwitches < 0) startSwitches = VoluntarySwitches(child);  // from the first line on
        else lateness.push_back((arrival - shownSecond) * 1000.0);
    }
    const long switches = VoluntarySwitches(child) - startSwitches;
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    std::fclose(lines);
    rmdir(folder);
    if (lateness.empty()) return std::fprintf(stderr, "watch_probe: no lines came\n"), 1;
    std::printf("lines after the first: %zu\n", lateness.size());
    std::printf("wakeups per shown second: %.2f (%ld voluntary context switches)\n",
                static_cast<double>(switches) / lateness.size(), switches);
    std::printf("lateness after the second's start: median %.2f ms, 90th percentile %.2f ms, max %.2f ms\n",
                Percentile(lateness, 0.5), Percentile(lateness, 0.9), Percentile(lateness, 1.0));
    std::printf("exit: %s %d\n", WIFEXITED(status) ? "code" : "signal", WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
    return 0;
}
