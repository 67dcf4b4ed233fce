// The terminal clock's test fixture: a folder of its own, and tavrin-cli run as a program in it.
#pragma once
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

    // Runs the program in the test's folder with the C locale and the machine's zone UTC.
    CliRun Cli(const std::string& args) const {
        const std::string command = "cd '" + Folder + "' && LC_ALL=C TZ=UTC " TAVRIN_CLI " " + args + " >'" + Folder +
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
               "Min=00\r\nSec=00\r\nAmPm=24\r\nTZ=Local (GMT+00:00)\r\n"
               "[Event1]\r\nName=Second\r\nMonth=Jan\r\nDay=01\r\nYear=1970\r\nHour=01\r\nMin=00\r\nSec=00\r\n"
               "AmPm=am\r\nTZ=(GMT+01:00) std\r\n"
               "[Event2]\r\nName=Third one\r\nMonth=Mar\r\nDay=04\r\nYear=2001\r\nHour=00\r\nMin=00\r\n"
               "Sec=00\r\nAmPm=24\r\nTZ=(GMT) Monrovia\r\n";
    }

    // A file of one event at 1970-01-02 00:00:00 UTC (instant 86400: the machine's zone, which the
    // runs set to UTC, as no label of the table was UTC in 1970) with the given name.
    static std::string OneEvent(const std::string& name) {
        return "[Event0]\r\nName=" + name +
               "\r\nMonth=Jan\r\nDay=02\r\nYear=1970\r\nHour=00\r\nMin=00\r\nSec=00\r\nAmPm=24\r\nTZ=Local (GMT+00:00)\r\n";
    }

    int Shell(const std::string& command) const { return std::system(("cd '" + Folder + "' && " + command).c_str()); }
};

}  // namespace
