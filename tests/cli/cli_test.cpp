// Tests of the terminal clock's contract, running tavrin-cli as a program.
#include "cli_options.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <pty.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct CliRun {
    int status;
    std::string out, err;
};

class CliTest : public ::testing::Test {
protected:
    std::string Folder;

    void SetUp() override {
        char name[] = "/tmp/tavrin-cli-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        Folder = name;
    }
    void TearDown() override { std::system(("rm -rf '" + Folder + "'").c_str()); }

    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    void WriteFile(const std::string& name, const std::string& text) const {
        std::ofstream(Folder + "/" + name, std::ios::binary) << text;
    }

    // Runs the program in the test's folder with the C locale.
    CliRun Cli(const std::string& args) const {
        const std::string command = "cd '" + Folder + "' && LC_ALL=C " TAVRIN_CLI " " + args + " >'" + Folder +
                                    "/out' 2>'" + Folder + "/err'";
        const int raw = std::system(command.c_str());
        CliRun r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(Folder + "/out"), Slurp(Folder + "/err")};
        std::remove((Folder + "/out").c_str());
        std::remove((Folder + "/err").c_str());
        return r;
    }

    static std::string ThreeEvents(const char* choice) {
        return std::string("[Choice]\r\n") + choice +
               "\r\n[Event0]\r\nName=Launch|the first one\r\nMonth=Jan\r\nDay=02\r\nYear=1970\r\nHour=00\r\n"
               "Min=00\r\nSec=00\r\nAmPm=24\r\nTZ=(GMT) Monrovia\r\n"
               "[Event1]\r\nName=Second\r\nMonth=Jan\r\nDay=01\r\nYear=1970\r\nHour=01\r\nMin=00\r\nSec=00\r\n"
               "AmPm=am\r\nTZ=(GMT+01:00) std\r\n"
               "[Event2]\r\nName=Third one\r\nMonth=Mar\r\nDay=04\r\nYear=2001\r\nHour=00\r\nMin=00\r\n"
               "Sec=00\r\nAmPm=24\r\nTZ=nowhere\r\n";
    }
};

TEST_F(CliTest, DefaultEventFaceWithoutASettingsFileWritesNothing) {
    const CliRun r = Cli("--at 946976706");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, " Y2k  3/04:05:06  \n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Cli("--at 946702799").out, " Y2k  -0/00:00:01  \n");
    EXPECT_EQ(std::system(("test -z \"$(ls -A '" + Folder + "')\"").c_str()), 0) << "the folder must stay empty";
}

TEST_F(CliTest, SavedEventIsShownAndAnIndexOutsideTheListGivesEventZero) {
    struct Case {
        const char* choice;
        const char* args;
        const char* out;
    } cases[] = {
        {"Event=1", "--at 86400", " Second 1/00:00:00  \n"},
        {"Event=7", "--at 86400", " Launch 0/00:00:00  \n"},
        {"Event=-1", "--at 86400", " Launch 0/00:00:00  \n"},
        {"Event=1", "--event 2 --at 983664000", " Third one 0/00:00:00  \n"},
        {"Event=1", "--event 0 --at 0", " Launch -1/00:00:00  \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        WriteFile("Tavrin.ini", ThreeEvents(c.choice));
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

TEST_F(CliTest, ListsEveryEventWithItsInstantAndWholeName) {
    WriteFile("other.ini", ThreeEvents("Event=2"));
    const std::string before = Slurp(Folder + "/other.ini");
    const CliRun r = Cli("--settings other.ini --list");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0\t86400\tLaunch|the first one\n1\t0\tSecond\n2\t983664000\tThird one\n");
    EXPECT_EQ(Slurp(Folder + "/other.ini"), before) << "the settings file is never written";
}

TEST_F(CliTest, ErrorsAreOneLineAndExitCodesTellThemApart) {
    WriteFile("Tavrin.ini", ThreeEvents("Event=0"));
    struct Case {
        const char* args;
        int status;
        bool usage;
    } cases[] = {
        {"--settings missing.ini", 1, false},
        {"--settings .", 1, false},
        {"--event 3", 2, true},
        {"--event -1", 2, true},
        {"--at 2147483648", 2, true},
        {"--at 12x", 2, true},
        {"--at", 2, true},
        {"--frobnicate", 2, true},
        {"--watch --at 5", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find("tavrin-cli: "), 0u);
        EXPECT_EQ(r.err.find("usage:") != std::string::npos, c.usage);
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')).find('\n'), std::string::npos);
    }
    const CliRun help = Cli("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, CliUsage);
    EXPECT_EQ(Cli("--at -2147483648").status, 0);
}

// Reads what the child writes to the terminal for about `seconds`, then interrupts it.
std::string WatchOnATerminal(const std::string& folder, double seconds, int* status) {
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        setenv("LC_ALL", "C", 1);
        execl(TAVRIN_CLI, TAVRIN_CLI, "--watch", static_cast<char*>(nullptr));
        _exit(127);
    }
    usleep(static_cast<useconds_t>(seconds * 1e6));
    kill(child, SIGINT);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(master, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    waitpid(child, status, 0);
    close(master);
    return text;
}

TEST_F(CliTest, WatchRewritesTheFaceInPlaceAndEndsCleanlyOnCtrlC) {
    int status = 0;
    const std::string screen = WatchOnATerminal(Folder, 2.5, &status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // At least two faces, each drawn over the last from the line's start, then a new line.
    EXPECT_GE(std::count(screen.begin(), screen.end(), '\r') - std::count(screen.begin(), screen.end(), '\n'), 2)
        << screen;
    EXPECT_NE(screen.find(" Y2k  "), std::string::npos);
    ASSERT_FALSE(screen.empty());
    EXPECT_EQ(screen.back(), '\n');
}

}  // namespace
