// Tests of the terminal clock's contract, running tavrin-cli as a program.
#include "cli_options.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <cstring>
#include <iconv.h>
#include <poll.h>
#include <pty.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <vector>
#include <unistd.h>

namespace {

// One finished run: `status` is the exit code, or -1 when the shell that ran the program did not
// exit normally. `out` and `err` are everything written to the two streams, so a test can compare
// them whole.
struct CliRun {
    int status;
    std::string out, err;
};

class CliTest : public ::testing::Test {
protected:
    // An absolute path without quotes or blanks, so the shell commands below can put it between
    // single quotes as it is.
    std::string Folder;

    void SetUp() override {
        // A writable array, because mkdtemp puts the folder's real name over the six X's in place.
        char name[] = "/tmp/tavrin-cli-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        Folder = name;
    }
    // Removing a file needs rights on its folder and not on the file, so this also clears a
    // settings file left at mode 000, as well as subfolders and FIFOs.
    void TearDown() override { std::system(("rm -rf '" + Folder + "'").c_str()); }

    // Reads in binary so that CR LF and NUL bytes arrive unchanged. A file that cannot be opened
    // gives an empty string, not a failure.
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before a program is started on it. Binary mode keeps UTF-16 text with its NUL bytes
    // whole.
    void WriteFile(const std::string& name, const std::string& text) const {
        std::ofstream(Folder + "/" + name, std::ios::binary) << text;
    }

    // Runs the program in the test's folder with the C locale and the machine's zone UTC.
    CliRun Cli(const std::string& args) const {
        // `args` goes into the command unquoted, so the shell splits it into words and a test must
        // quote blanks, braces and empty arguments itself. The `cd` comes first because the
        // default settings file and relative names are looked up from the working folder.
        const std::string command = "cd '" + Folder + "' && LC_ALL=C TZ=UTC " TAVRIN_CLI " " + args + " >'" + Folder +
                                    "/out' 2>'" + Folder + "/err'";
        const int raw = std::system(command.c_str());
        // The streams are read here, before the two files are removed below. The removal leaves in
        // the folder only what the test or the program put there, which the check for an empty
        // folder depends on.
        CliRun r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(Folder + "/out"), Slurp(Folder + "/err")};
        std::remove((Folder + "/out").c_str());
        std::remove((Folder + "/err").c_str());
        return r;
    }

    static std::string ThreeEvents(const char* choice) {
        return std::string("[Choice]\r\n") + choice +
               "\r\n[Event0]\r\nName=Launch|the first one\r\nMonth=Jan\r\nDay=02\r\nYear=1970\r\nHour=00\r\n"
               "Min=00\r\nSec=00\r\nAmPm=24\r\nTZ=(GMT)\r\n"
               "[Event1]\r\nName=Second\r\nMonth=Jan\r\nDay=01\r\nYear=1970\r\nHour=01\r\nMin=00\r\nSec=00\r\n"
               "AmPm=am\r\nTZ=(GMT+01:00) std\r\n"
               "[Event2]\r\nName=Third one\r\nMonth=Mar\r\nDay=04\r\nYear=2001\r\nHour=00\r\nMin=00\r\n"
               "Sec=00\r\nAmPm=24\r\nTZ=nowhere\r\n";
    }

    // A file of one event at 1970-01-02 00:00:00 UTC (instant 86400; "(GMT)" names no label, so
    // UTC, where Monrovia was still 44 minutes 30 behind) with the given name.
    static std::string OneEvent(const std::string& name) {
        return "[Event0]\r\nName=" + name +
               "\r\nMonth=Jan\r\nDay=02\r\nYear=1970\r\nHour=00\r\nMin=00\r\nSec=00\r\nAmPm=24\r\nTZ=(GMT)\r\n";
    }

    // Gives the raw status of std::system: 0 means success, and any other value needs WEXITSTATUS
    // before it is compared with an exit code.
    int Shell(const std::string& command) const { return std::system(("cd '" + Folder + "' && " + command).c_str()); }
};

TEST_F(CliTest, DefaultEventFaceWithoutASettingsFileWritesNothing) {
    const CliRun r = Cli("--at 946976706");
    EXPECT_EQ(r.status, 0);
    // The default event is at 946702800, 2000-01-01 05:00:00 UTC. 946976706 is 273906 seconds
    // later: 3 days (259200) and 14706 seconds, which is 04:05:06.
    EXPECT_EQ(r.out, " Y2k  3/04:05:06  \n");
    EXPECT_EQ(r.err, "");
    // One second before the event the day count is zero but the minus stays, so the face still
    // tells before from after.
    EXPECT_EQ(Cli("--at 946702799").out, " Y2k  -0/00:00:01  \n");
    EXPECT_EQ(Cli("--at 2147483648").out, " Y2k  13897/22:14:08  \n") << "one second past the 32-bit range";
    EXPECT_EQ(Cli("--at 253402300799 --format {days}").out, "2921939\n") << "the last second of 9999";
    // `ls -A` lists hidden files too, so a settings or temporary file under a dotted name would
    // also fail this.
    EXPECT_EQ(std::system(("test -z \"$(ls -A '" + Folder + "')\"").c_str()), 0) << "the folder must stay empty";
}

// A saved index of 7 or -1 falls back to event 0, and --event wins over the saved choice. The face
// drops the name's text from the "|" on, so "Launch|the first one" shows as "Launch".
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
        // Written anew for each case, since the saved choice is part of what is tested.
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
    // The columns are index, instant and name, separated by TABs. Here the name keeps its "|" and
    // what follows, unlike on the face.
    EXPECT_EQ(r.out, "0\t86400\tLaunch|the first one\n1\t0\tSecond\n2\t983664000\tThird one\n");
    EXPECT_EQ(Slurp(Folder + "/other.ini"), before) << "the settings file is never written";
}

// Each label as the TZ key stores it (its first 15 characters), then its place, in table order;
// no settings file is read for it.
TEST_F(CliTest, ListsTheZoneLabelsAsTzKeysTakeThem) {
    WriteFile("Tavrin.ini", "not a settings file\n");
    const CliRun r = Cli("--zones");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(r.out.substr(at, end - at));
    ASSERT_EQ(lines.size(), 49u);
    EXPECT_EQ(lines[0], "(GMT+12:00) Kam\tAsia/Kamchatka");
    EXPECT_EQ(lines[16], "(GMT+03:30) std");
    EXPECT_EQ(lines[24], "(GMT) Monrovia,\tAfrica/Monrovia");
    EXPECT_EQ(lines[29], "(GMT-02:00) Mid");
    EXPECT_EQ(lines[37], "(GMT-05:00) Eas\tAmerica/New_York");
    EXPECT_EQ(lines[48], "(GMT-12:00) std\tEtc/GMT+12");
    std::set<std::string> keys;
    for (const std::string& line : lines) keys.insert(line.substr(0, line.find('\t')));
    EXPECT_EQ(keys.size(), 49u);
    EXPECT_EQ(r.out.size(), std::strlen(r.out.c_str())) << "text only";
}

// Exit code 1 stands for a file that cannot be read or written, and 2 for a wrong command line. An
// event number outside the list is also 2 but has no pointer to --help, since the option itself is
// well formed.
TEST_F(CliTest, ErrorsAreOneLineAndExitCodesTellThemApart) {
    WriteFile("Tavrin.ini", ThreeEvents("Event=0"));
    // `says` is only a part of the first line. The loop checks the rest by form: the program's
    // name in front, and nothing after the line but the pointer to --help where `tryHelp` is set.
    struct Case {
        const char* args;
        int status;
        bool tryHelp;      // a bad command line: the pointer to --help follows
        const char* says;  // in the first line
    } cases[] = {
        {"--settings missing.ini", 1, false, "cannot read settings file missing.ini: No such file or directory"},
        {"--settings .", 1, false, "cannot read settings file .: is a folder"},
        {"missing.ini", 1, false, "cannot read settings file missing.ini: No such file or directory"},
        {"--event 3", 2, false, "no event 3: the list holds events 0 to 2"},
        {"--event -1", 2, false, "no event -1: the list holds events 0 to 2"},
        {"--event x", 2, true, "not an event number: x"},
        {"--at 253402300800", 2, true, "from -62135596800 to 253402300799"},
        {"--at 12x", 2, true, "not a number of seconds: 12x"},
        {"--at", 2, true, "option --at needs a value"},
        {"--frobnicate", 2, true, "unknown option: --frobnicate"},
        {"--watch --at 5", 2, true, "cannot be combined with --at"},
        {"--list --at 5", 2, true, "--list prints every event and cannot be combined with --at"},
        {"--list --watch", 2, true, "cannot be combined with --watch"},
        {"--list --event 1", 2, true, "cannot be combined with --event"},
        {"--list --json", 2, true, "cannot be combined with --json"},
        {"--event 1 --event 2", 2, true, "option --event is given twice"},
        {"--list --list", 2, true, "option --list is given twice"},
        {"-h --help", 2, true, "option --help is given twice"},
        {"--settings a.ini b.ini", 2, true, "two settings files given: a.ini and b.ini"},
        {"--settings ''", 2, true, "option --settings needs a file name"},
        {"''", 2, true, "an empty argument is no settings file name"},
        {"a.ini --settings b.ini", 2, true, "two settings files given: a.ini and b.ini"},
        {"--format '{nope}'", 2, true, "--format has no field {nope}; the fields are {name} {face}"},
        {"--format '{name'", 2, true, "--format has a { without its }"},
        {"--format 'a}b'", 2, true, "--format has a lone }"},
        {"--escape html", 2, true, "unknown escape: html (the one known is tmux)"},
        {"--escape", 2, true, "option --escape needs a value"},
        {"--json --escape tmux", 2, true, "--escape tmux is for a tmux status line and cannot be combined with --json"},
        {"--list --escape tmux", 2, true, "cannot be combined with --escape"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find("tavrin-cli: "), 0u);
        const std::string first = r.err.substr(0, r.err.find('\n'));
        EXPECT_NE(first.find(c.says), std::string::npos) << first;
        // Compares the whole of the error output, so an extra line, or a missing line end, fails
        // even when the message itself is right.
        EXPECT_EQ(r.err, first + (c.tryHelp ? "\nTry 'tavrin-cli --help'.\n" : "\n"));
    }
    const CliRun help = Cli("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, CliUsage);
    // Looks only at the text before the first indented option, so that the option's own entry
    // further down cannot satisfy the check.
    EXPECT_NE(help.out.substr(0, help.out.find("\n  --")).find("[--help]"), std::string::npos) << "in the usage line";
    // A value that starts with a dash is taken as the value of --at, not as another option.
    EXPECT_EQ(Cli("--at -2147483648").status, 0);
    // The name alone is 304 characters, so its full path passes the limit of 259 wherever the
    // test's folder lies.
    const CliRun longName = Cli("--settings " + std::string(300, 'a') + ".ini");
    EXPECT_EQ(longName.status, 1);
    EXPECT_NE(longName.err.find(": its full path is longer than 259 characters\n"), std::string::npos) << longName.err;
    // Each write to /dev/full fails with "No space left on device", so the program has to notice
    // the failed output and not exit with 0. Its message goes to the file `err` in the folder,
    // read on the next line.
    EXPECT_EQ(WEXITSTATUS(Shell(TAVRIN_CLI " --at 0 >/dev/full 2>err")), 1);
    EXPECT_EQ(Slurp(Folder + "/err"), "tavrin-cli: cannot write the output: No space left on device\n");
    WriteFile("one.ini", OneEvent("Bare"));
    EXPECT_EQ(Cli("one.ini --at 86400").out, " Bare 0/00:00:00  \n") << "a bare argument names the settings file";
}

// Each kind of unreadable file is tried, most of them both under a name given on the command line
// and as the default Tavrin.ini. The default may be absent, but once it exists a failure to read
// it is an error too.
TEST_F(CliTest, ASettingsFileThatExistsButCannotBeReadExitsOneWithTheReason) {
    struct Case {
        // A shell command that makes the unreadable file. `true` makes nothing, for a path whose
        // folder does not exist, and `truncate` makes a sparse file, so the 65 MB take almost no
        // disk space.
        const char* setup;
        const char* args;
        const char* message;
    } cases[] = {
        {"mkdir folder.ini", "--settings folder.ini", "folder.ini: is a folder"},
        {"mkdir Tavrin.ini", "", "Tavrin.ini: is a folder"},
        {"mkfifo fifo.ini", "--settings fifo.ini", "fifo.ini: is not a regular file"},
        {"mkfifo Tavrin.ini", "", "Tavrin.ini: is not a regular file"},
        {"truncate -s 65M big.ini", "--settings big.ini", "big.ini: is larger than 64 MB"},
        {"truncate -s 65M Tavrin.ini", "--list", "Tavrin.ini: is larger than 64 MB"},
        {"true", "--settings none/x.ini", "none/x.ini: No such file or directory"},
        {"echo >plain && mkdir sub", "--settings plain/x.ini", "plain/x.ini: Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        ASSERT_EQ(Shell(c.setup), 0);
        // For the FIFO cases the program must look at the kind of file before it opens it: opening
        // a FIFO for reading waits for a writer, and none ever comes.
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string("tavrin-cli: cannot read settings file ") + c.message + "\n");
        // Several cases create Tavrin.ini as different kinds of file, and the next mkdir or mkfifo
        // would fail if the last one were still there.
        Shell("rm -rf ./*");
    }
    if (geteuid() == 0) return;  // root reads every file, so only others can test a refusal
    WriteFile("Tavrin.ini", ThreeEvents("Event=1"));
    ASSERT_EQ(Shell("chmod 000 Tavrin.ini"), 0);
    EXPECT_EQ(Cli("--at 0").err, "tavrin-cli: cannot read settings file Tavrin.ini: Permission denied\n");
    EXPECT_EQ(Cli("--settings Tavrin.ini --at 0").status, 1);
}

// The file read for "lnk/../x.ini" is the one the system opens for that name: lnk's target's
// parent's x.ini, not the x.ini beside lnk that resolving ".." by name would give.
TEST_F(CliTest, ANameWithALinkAndDotDotReadsTheFileTheSystemOpens) {
    // A link's target is resolved from the folder that holds the link, so `lnk` leads to sub/inner
    // and "lnk/.." is sub, not the test's folder.
    ASSERT_EQ(Shell("mkdir -p sub/inner && ln -s sub/inner lnk"), 0);
    WriteFile("sub/x.ini", OneEvent("Opened"));
    WriteFile("x.ini", OneEvent("ByName"));
    // Checks the premise first: if the system itself did not open sub/x.ini for this name, the
    // expectations below would mean nothing.
    ASSERT_EQ(Slurp(Folder + "/lnk/../x.ini"), OneEvent("Opened")) << "the system's own reading of the name";
    const CliRun r = Cli("--settings lnk/../x.ini --at 86400");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, " Opened 0/00:00:00  \n") << "read sub/x.ini, which the system opens for the name, not the x.ini beside the link";
    // With the file beside the link gone, a check for existence that resolved ".." by name would
    // report the settings file as missing, although the read would find it.
    ASSERT_EQ(Shell("rm x.ini"), 0);
    EXPECT_EQ(Cli("--settings lnk/../x.ini --at 86400").out, " Opened 0/00:00:00  \n")
        << "the check must look where the read looks";
}

// The UTF-8 text in iconv's encoding `to`.
std::string Iconv(const std::string& utf8, const char* to) {
    // UTF-16LE and UTF-16BE name their byte order, so iconv writes no byte-order mark for them.
    // The callers put it in front themselves.
    const iconv_t cd = iconv_open(to, "UTF-8");
    // Four bytes of room for each UTF-8 byte is more than UTF-16 needs, where an ASCII byte grows
    // to two. iconv counts `outLeft` down, and the unused rest is cut off at the end.
    std::string out(utf8.size() * 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size(), outLeft = out.size();
    char* o = &out[0];
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// Each encoding of the settings file, and a named code page: the name comes out as UTF-8.
TEST_F(CliTest, EveryEncodingOfTheSettingsFileIsReadAndPrintedAsUtf8) {
    // The names reach different parts of the decoders: two-byte and three-byte UTF-8, an emoji
    // that takes a surrogate pair in UTF-16, a combining accent, and é with the euro sign, which
    // Windows-1252 has at 0xE9 and 0x80.
    const std::string cyrillic = "\xd0\x96\xd1\x83\xd0\xba", cjk = "\xe6\x9d\xb1\xe4\xba\xac",
                      astral = "\xf0\x9f\x98\x80 e\xcc\x81", cafe = "Caf\xc3\xa9 \xe2\x82\xac";
    // Bytes without a mark that are not valid UTF-8 are read as Windows-1252 unless --codepage
    // names another page. The last case shows that a byte-order mark wins over --codepage.
    const struct {
        const char* what;
        std::string bytes;
        const char* args;
        std::string name;
    } cases[] = {
        {"Windows-1252", OneEvent("Caf\xe9 \x80"), "", cafe},
        {"UTF-8", OneEvent(cyrillic), "", cyrillic},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + OneEvent(cjk), "", cjk},
        {"UTF-16LE", "\xFF\xFE" + Iconv(OneEvent(astral), "UTF-16LE"), "", astral},
        {"UTF-16BE", "\xFE\xFF" + Iconv(OneEvent(cyrillic + cjk), "UTF-16BE"), "", cyrillic + cjk},
        {"CP1251", OneEvent("\xc6\xf3\xea"), "--codepage CP1251", cyrillic},
        {"CP1251 leaves UTF-16 as it is", "\xFF\xFE" + Iconv(OneEvent(cjk), "UTF-16LE"), "--codepage CP1251", cjk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("enc.ini", c.bytes);
        const CliRun r = Cli(std::string("enc.ini --at 86400 ") + c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, " " + c.name + " 0/00:00:00  \n");
        // The list prints names by its own format, so it is checked for each encoding as well as
        // the face.
        EXPECT_EQ(Cli(std::string("enc.ini --list ") + c.args).out, "0\t86400\t" + c.name + "\n");
    }
    // enc.ini still holds marked UTF-16, which needs no code page, yet the unknown name is refused
    // as a wrong command line.
    const CliRun unknown = Cli("enc.ini --codepage NO-SUCH-PAGE");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err.substr(0, unknown.err.find('\n')), "tavrin-cli: unknown code page: NO-SUCH-PAGE");
}

// A file the settings layer refuses ends the program with the reason, named or not; its
// default event is never shown instead.
TEST_F(CliTest, AFileThatCannotBeDecodedWithoutLossExitsOneWithTheReason) {
    // The extra byte makes the length odd, so the last UTF-16 unit is only half there while all
    // the text before it is intact.
    const std::string oddUtf16 = "\xFF\xFE" + Iconv(OneEvent("Whole"), "UTF-16LE") + "x";
    // Each file has one flaw: an odd length, a high surrogate (D8 3D) at the end without its
    // partner, a lone 0xE9 behind a UTF-8 mark, and 0x98, which has no character in CP1251. The
    // mark matters for 0xE9: without it the same byte is read as é in Windows-1252.
    const struct {
        const char* file;
        std::string bytes;
        const char* args;
        const char* reason;
    } cases[] = {
        {"odd.ini", oddUtf16, "--settings odd.ini", "odd.ini: it is not valid UTF-16"},
        {"Tavrin.ini", oddUtf16, "--format '{name}'", "Tavrin.ini: it is not valid UTF-16"},
        {"Tavrin.ini", "\xFE\xFF" + Iconv("[Event0]\r\nName=", "UTF-16BE") + std::string("\xd8\x3d", 2), "--json",
         "Tavrin.ini: it is not valid UTF-16"},
        {"bad.ini", "\xEF\xBB\xBF" + OneEvent("Caf\xe9"), "bad.ini", "bad.ini: it is marked as UTF-8 but is not"},
        {"page.ini", OneEvent("a\x98"), "page.ini --codepage CP1251", "page.ini: it holds bytes that have no"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        WriteFile(c.file, c.bytes);
        const CliRun r = Cli(std::string(c.args) + " --at 86400");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.find(std::string("tavrin-cli: cannot read settings file ") + c.reason), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line";
        // The refused file must keep its bytes. Comparing inside EXPECT_TRUE keeps the raw UTF-16
        // out of a failure's message.
        EXPECT_TRUE(Slurp(Folder + "/" + c.file) == c.bytes);
        Shell("rm -f ./*");
    }
}

// Bytes that a terminal would act on, besides the line ends and the list's TAB separators.
bool HasTerminalControls(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char ch) {
        // Plain char may be signed. Without the cast the bytes of é or € would be negative, pass
        // the test for less than 0x20 and count as controls.
        const unsigned char c = static_cast<unsigned char>(ch);
        return (c < 0x20 && c != '\n' && c != '\t') || c == 0x7F;
    });
}

TEST_F(CliTest, ControlCharactersInNamesAreShownAsEscapesInEveryOutput) {
    // Retitles the terminal, clears it, splits a TAB-separated column; then € and é in
    // Windows-1252 and the undefined byte 0x81.
    WriteFile("Tavrin.ini", OneEvent("A\x1b]0;owned\x07" "B\x1b[2J\tC\x7f\x80\xe9\x81|note\x1b[1m"));
    const std::string shownName = "A\\x1b]0;owned\\x07B\\x1b[2J\\x09C\\x7f\xe2\x82\xac\xc3\xa9\\x81";
    const struct {
        const char* args;
        std::string out;
    } cases[] = {
        {"--at 86400", " " + shownName + " 0/00:00:00  \n"},
        {"--list", "0\t86400\t" + shownName + "|note\\x1b[1m\n"},
        {"--at 86400 --format '<{name}>{zone}'", "<" + shownName + ">(GMT)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_FALSE(HasTerminalControls(r.out));
    }
    const CliRun list = Cli("--list");
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\t'), 2) << "three columns";
    EXPECT_FALSE(HasTerminalControls(Cli("--at 86400 --json").out));
}

TEST_F(CliTest, FormatFillsTheFieldsOfTheFaceBeforeAndAfterTheEvent) {
    WriteFile("Tavrin.ini", ThreeEvents("Event=0"));  // event 0 at 86400, event 1 at 0
    const struct {
        const char* args;
        const char* out;
    } cases[] = {
        {"--at 0 --format '{sign}{days}d {hours}:{minutes}:{seconds} total {total}'", "-1d 00:00:00 total -86400\n"},
        {"--at 180062 --format '{sign}{days}d {hours}:{minutes}:{seconds} total {total}'", "1d 02:01:02 total 93662\n"},
        {"--at 86400 --format '{sign}{total}'", "0\n"},
        {"--at 5 --format '{name}|{instant}|{zone}|{{}}'", "Launch|1970-01-02T00:00:00Z|(GMT)|{}\n"},
        {"--event 1 --at 5 --format '[{face}] {instant}'", "[ Second 0/00:00:05  ] 1970-01-01T00:00:00Z\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
    EXPECT_EQ(Cli("--at 99 --format '{face}'").out, Cli("--at 99").out) << "{face} is the plain output";
}

// Parses each line of `json` as one JSON object and gives its text, tooltip and class, one a
// line; "no python3" when the machine has none.
std::string ParsedJson(const std::string& folder, const std::string& json) {
    // The text returned here is a signal to the callers, which then skip the check instead of
    // failing it.
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) return "no python3";
    std::ofstream(folder + "/lines.json", std::ios::binary) << json;
    // Python's splitlines also breaks at U+0085 and U+2028. If the program wrote one of these raw
    // inside a string, the object would fall into two pieces and json.loads would fail. The
    // assertion allows exactly the three keys.
    const std::string script =
        "import json, sys\n"
        "for line in sys.stdin.buffer.read().decode('utf-8').splitlines():\n"
        "    o = json.loads(line)\n"
        "    assert sorted(o) == ['class', 'text', 'tooltip'], sorted(o)\n"
        "    sys.stdout.buffer.write(('%s\\n%s\\n%s\\n' % (o['text'], o['tooltip'], o['class'])).encode('utf-8'))\n";
    std::ofstream(folder + "/parse.py") << script;
    // The error stream joins the output, so a Python traceback ends up in the returned text and
    // shows in the test's failure message.
    const std::string command = "python3 '" + folder + "/parse.py' <'" + folder + "/lines.json' >'" + folder + "/parsed' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(folder + "/parsed", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return (status == 0 ? "" : "python3 failed: ") + s.str();
}

// The tooltip is the whole name, a line break and the event's time, so each object parses to four
// lines. The text is the face without its outer blanks, or the result of --format, which leaves
// tooltip and class alone. The class is "future" before the event and "past" from its instant on.
TEST_F(CliTest, JsonIsValidForEveryNameAndCarriesTextTooltipAndClass) {
    const struct {
        const char* name;
        const char* args;
        std::string parsed;
    } cases[] = {
        {"Q\"uo\\te\x1b[2J\t\x80\xe9\x81<&>|the \"note\"", "--at 86400",
         "Q\"uo\\te\\x1b[2J\\x09\xe2\x82\xac\xc3\xa9\\x81<&> 0/00:00:00\n"
         "Q\"uo\\te\\x1b[2J\\x09\xe2\x82\xac\xc3\xa9\\x81<&>|the \"note\"\n1970-01-02 00:00:00 UTC\npast\n"},
        {"Plain", "--at 0", "Plain -1/00:00:00\nPlain\n1970-01-02 00:00:00 UTC\nfuture\n"},
        {"\xe6\x9d\xb1\xf0\x9f\x98\x80\xe2\x80\xa8x\xc2\x85", "--at 86400",
         "\xe6\x9d\xb1\xf0\x9f\x98\x80\xe2\x80\xa8x\\x85 0/00:00:00\n\xe6\x9d\xb1\xf0\x9f\x98\x80\xe2\x80\xa8x\\x85\n"
         "1970-01-02 00:00:00 UTC\npast\n"},
        {"Plain", "--at 0 --format '{sign}{days}d'", "-1d\nPlain\n1970-01-02 00:00:00 UTC\nfuture\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("Tavrin.ini", OneEvent(c.name));
        const CliRun r = Cli(std::string("--json ") + c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string parsed = ParsedJson(Folder, r.out);
        // GTEST_SKIP leaves the test at once, so without python3 no case is compared.
        if (parsed == "no python3") GTEST_SKIP() << "python3 is needed to parse the JSON";
        EXPECT_EQ(parsed, c.parsed) << r.out;
    }
}

// A child running tavrin-cli with its standard output on a pipe and SIGPIPE at its default.
struct PipedCli {
    pid_t pid;
    int out;
};

PipedCli StartPiped(const std::string& folder, const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return {-1, -1};
    const pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], 1);
        // The child must not keep the reading end. With a reader of its own, the pipe would still
        // have one after the test closes its side, and the program's write would not fail.
        close(fds[0]), close(fds[1]);
        // _exit, unlike exit, leaves the buffers and exit handlers copied from the test process
        // alone. The error file is opened after the chdir, so it lands in the test's folder.
        if (chdir(folder.c_str()) != 0 || !freopen("err", "w", stderr)) _exit(127);
        // An ignored signal stays ignored across exec. Setting the default here means the program
        // meets SIGPIPE as it would under a status bar, whatever the test runner has set.
        std::signal(SIGPIPE, SIG_DFL);
        setenv("LC_ALL", "C", 1), setenv("TZ", "UTC", 1);
        // The array points into TAVRIN_CLI and the strings of `args`, which live until execv
        // replaces the process. execv finds the end of the array by the null pointer.
        std::vector<char*> argv{const_cast<char*>(TAVRIN_CLI)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(TAVRIN_CLI, argv.data());
        _exit(127);
    }
    // While the parent held the writing end, a read would wait forever after the program ended
    // instead of reporting the end of the pipe.
    close(fds[1]);
    return {child, fds[0]};
}

// One line from the pipe, without its end; empty when none comes.
std::string ReadLine(int fd) {
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

// The child's exit status, or -1 when it has not ended within 30 seconds, however busy the
// machine (it is killed).
int WaitForExit(pid_t child) {
    // The result is a raw wait status for WIFEXITED and its kin. On Linux the -1 for a timeout
    // does not count as a normal exit, so the callers' ASSERT_TRUE(WIFEXITED(status)) catches it.
    int status = 0;
    // 3000 rounds of 10 ms make the 30 seconds. WNOHANG lets each round look without waiting.
    for (int i = 0; i < 3000; ++i, usleep(10000))
        if (waitpid(child, &status, WNOHANG) == child) return status;
    kill(child, SIGKILL);
    // Collects the killed child, so that no zombie is left behind.
    waitpid(child, &status, 0);
    return -1;
}

TEST_F(CliTest, WatchWritesEverySecondOnceAndEndsCleanlyOnSigterm) {
    const PipedCli cli = StartPiped(Folder, {"--watch", "--format", "{total}"});
    ASSERT_GT(cli.pid, 0);
    std::vector<long long> totals;
    // A line that never comes reads as empty and atoll makes it 0, so the comparisons below fail
    // rather than pass.
    for (int i = 0; i < 3; ++i) totals.push_back(std::atoll(ReadLine(cli.out).c_str()));
    kill(cli.pid, SIGTERM);
    const int status = WaitForExit(cli.pid);
    // Closed only after the program has ended. Closed earlier, a late write could end it through
    // the broken pipe, and the exit would say nothing about SIGTERM.
    close(cli.out);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Each line shows a later second than the last; a machine busy enough to wake the
    // program late may skip one.
    EXPECT_GT(totals[1], totals[0]);
    EXPECT_GT(totals[2], totals[1]);
    EXPECT_EQ(Slurp(Folder + "/err"), "");
}

TEST_F(CliTest, WatchEndsCleanlyWhenTheStatusBarClosesItsPipe) {
    const PipedCli cli = StartPiped(Folder, {"--watch", "--json"});
    ASSERT_GT(cli.pid, 0);
    const std::string first = ReadLine(cli.out);
    close(cli.out);  // the next second's line meets a pipe without a reader
    // SIGPIPE is at its default, so a program that did nothing about it would be ended by the
    // signal. The test wants a normal exit with 0 and no message.
    const int status = WaitForExit(cli.pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Slurp(Folder + "/err"), "");
    const std::string parsed = ParsedJson(Folder, first + "\n");
    if (parsed != "no python3") {
        // The tooltip starts on the second line of the parsed text and carries the default event's
        // whole name, hence the line breaks on both sides.
        EXPECT_NE(parsed.find("\nY2k | last year of the millenium\n"), std::string::npos) << parsed;
    }
}

// A tavrin-cli --watch on a terminal of its own: the program and the terminal's master side.
struct TerminalCli {
    pid_t pid;
    int master;
};

TerminalCli WatchOnATerminal(const std::string& folder, unsigned short columns) {
    int master = -1;
    // The size is handed to forkpty, so it is set before the program starts and its first look at
    // the width already finds `columns`.
    struct winsize size = {};
    size.ws_row = 10, size.ws_col = columns;
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        setenv("LC_ALL", "C", 1);
        // execl takes a variable number of arguments, so the null that ends them needs its pointer
        // type spelled out.
        execl(TAVRIN_CLI, TAVRIN_CLI, "--watch", static_cast<char*>(nullptr));
        _exit(127);
    }
    return {child, master};
}

// Adds what the terminal shows to *screen until `done` holds for it; false when the terminal
// closes first (the program ended) or 30 s pass, however busy the machine.
bool ReadUntil(const TerminalCli& t, std::string* screen, const std::function<bool(const std::string&)>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Asks `done` before reading, so text that is already enough returns at once and a call does
    // not wait for more output.
    while (!done(*screen)) {
        if (std::chrono::steady_clock::now() > end) return false;
        struct pollfd ready = {t.master, POLLIN, 0};
        // Waits at most 100 ms at a time so that the deadline is checked even when the terminal is
        // silent. A timeout and an interrupted poll both just go round again.
        if (poll(&ready, 1, 100) <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(t.master, buffer, sizeof buffer);
        // On Linux a read from the master fails once the program's side is closed, rather than
        // giving 0, so both count as the end.
        if (n <= 0) return false;
        screen->append(buffer, static_cast<size_t>(n));
    }
    return true;
}

// Interrupts the program as Ctrl-C would, adds the rest of what it shows and gives its status.
int InterruptOnATerminal(const TerminalCli& t, std::string* screen) {
    kill(t.pid, SIGINT);
    // The condition never holds, so this reads until the terminal closes. It comes before waitpid
    // because a program with unread output could be held in a write and never reach its exit.
    ReadUntil(t, screen, [](const std::string&) { return false; });
    int status = 0;
    waitpid(t.pid, &status, 0);
    close(t.master);
    return status;
}

// The texts that a --watch on a terminal drew, in order: what follows each carriage return
// that is not only the blanks that clear the row.
std::vector<std::string> DrawnLines(const std::string& screen) {
    std::vector<std::string> lines;
    size_t at = 0;
    while ((at = screen.find('\r', at)) != std::string::npos) {
        // `at` first moves past the carriage return, and the piece runs to the next CR or LF. From
        // "\r", 29 blanks, "\r Name" only " Name" is kept. The terminal sends a line end as CR LF,
        // and the empty piece between the two is dropped as well.
        const size_t end = screen.find_first_of("\r\n", ++at);
        const std::string piece = screen.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (piece.find_first_not_of(' ') != std::string::npos) lines.push_back(piece);
    }
    return lines;
}

// Whether at least n faces have been drawn.
std::function<bool(const std::string&)> Drawn(size_t n) {
    // Counts over everything read so far, not only the newest read. A face whose end has not
    // arrived yet counts too.
    return [n](const std::string& screen) { return DrawnLines(screen).size() >= n; };
}

TEST_F(CliTest, WatchRewritesTheFaceInPlaceAndEndsCleanlyOnCtrlC) {
    const TerminalCli t = WatchOnATerminal(Folder, 80);
    ASSERT_GT(t.pid, 0);
    std::string screen;
    EXPECT_TRUE(ReadUntil(t, &screen, Drawn(2))) << screen;
    const int status = InterruptOnATerminal(t, &screen);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // At least two faces, each drawn over the last from the line's start, then a new line.
    EXPECT_GE(std::count(screen.begin(), screen.end(), '\r') - std::count(screen.begin(), screen.end(), '\n'), 2)
        << screen;
    EXPECT_NE(screen.find(" Y2k  "), std::string::npos);
    ASSERT_FALSE(screen.empty());
    // After Ctrl-C the line is finished, so the shell's prompt starts on a row of its own.
    EXPECT_EQ(screen.back(), '\n');
}

// A 30-column terminal shows a face longer than its width cut to 29 columns, each drawn over a
// blanked row; widened to 60 columns, the next line takes 59.
TEST_F(CliTest, WatchOnANarrowTerminalCutsTheLineToItsWidthAndFollowsAResize) {
    const std::string name = "A name of fifty characters, too long for the pane.";  // the longest kept
    WriteFile("Tavrin.ini", OneEvent(name));
    const TerminalCli t = WatchOnATerminal(Folder, 30);
    ASSERT_GT(t.pid, 0);
    std::string screen;
    // Waits for a face at the first width before resizing. Otherwise the program might start with
    // 60 columns and never show the narrow cut.
    EXPECT_TRUE(ReadUntil(t, &screen, Drawn(1))) << screen;
    struct winsize wide = {};
    wide.ws_row = 10, wide.ws_col = 60;
    ioctl(t.master, TIOCSWINSZ, &wide);  // the terminal tells the program with SIGWINCH
    // A read can end in the middle of a face, so this waits until the last piece has its full 59
    // columns.
    EXPECT_TRUE(ReadUntil(t, &screen, [](const std::string& s) {
        const std::vector<std::string> lines = DrawnLines(s);
        return !lines.empty() && lines.back().size() >= 59;
    }))
        << screen;
    const int status = InterruptOnATerminal(t, &screen);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Position 0 means that the very first output is the blanked row: CR, 29 blanks, CR, then the
    // face's leading blank and 28 characters of the name. One column of the 30 stays free.
    EXPECT_EQ(screen.find("\r" + std::string(29, ' ') + "\r " + name.substr(0, 28)), 0u) << screen;
    const std::vector<std::string> lines = DrawnLines(screen);
    ASSERT_GE(lines.size(), 2u) << screen;
    EXPECT_EQ(lines.front(), " " + name.substr(0, 28));
    // The name's 50 characters with a blank on each side make 52 columns. The other seven of the
    // 59 hold the start of the count, so the face is still cut at this width.
    EXPECT_EQ(lines.back().substr(0, 52), " " + name + " ") << "the width is read again on a resize";
    EXPECT_EQ(lines.back().size(), 59u) << lines.back();
    for (const std::string& line : lines) EXPECT_TRUE(line.size() == 29 || line.size() == 59) << line;
    EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n'), 1) << "one line end, after the last face";
}

// Output paused (Ctrl-S) holds the program in a write; resizes meanwhile must not end it. It
// goes on once the output is resumed (Ctrl-Q); paused again, Ctrl-C ends it cleanly.
TEST_F(CliTest, WatchGoesOnAfterResizesWhileItsOutputIsPaused) {
    const TerminalCli t = WatchOnATerminal(Folder, 80);
    ASSERT_GT(t.pid, 0);
    std::string screen;
    ASSERT_TRUE(ReadUntil(t, &screen, Drawn(1))) << screen;
    ASSERT_EQ(write(t.master, "\x13", 1), 1);  // XOFF: the terminal's output stops
    // Each resize redraws the line, so the program soon waits in a write; the resizes after
    // that signal it there.
    struct winsize size = {};
    size.ws_row = 10;
    // The width alternates between 80 and 81 because Linux sends SIGWINCH only when the size
    // really changes. The first round sets the size it already has, and the other eleven each send
    // a signal, spread over three seconds.
    for (int i = 0; i < 12; ++i) {
        size.ws_col = static_cast<unsigned short>(80 + i % 2);
        ioctl(t.master, TIOCSWINSZ, &size);
        usleep(250000);
    }
    ASSERT_EQ(write(t.master, "\x11", 1), 1);  // XON: the output goes on
    // Nothing has been read since the pause, so the text after this length is what comes from here
    // on. Two faces in it show that the program did more than let go of a write that was waiting.
    const size_t paused = screen.size();
    EXPECT_TRUE(ReadUntil(t, &screen, [paused](const std::string& s) { return DrawnLines(s.substr(paused)).size() >= 2; }))
        << "the program ended: " << screen;
    ASSERT_EQ(write(t.master, "\x13", 1), 1);
    usleep(1500000);  // the next second's line waits in its write
    // Sent while the output is still stopped, so the signal finds the program inside its write and
    // has to end it from there.
    kill(t.pid, SIGINT);
    usleep(200000);
    ASSERT_EQ(write(t.master, "\x11", 1), 1);  // should the stop have come before the write
    // Sends SIGINT a second time. If the program has already ended, this does nothing: the process
    // is not yet collected, so its number still belongs to it.
    const int status = InterruptOnATerminal(t, &screen);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The program's error stream is this terminal too, so a write broken off by the signal and
    // reported as a failed output would show here.
    EXPECT_EQ(screen.find("cannot write"), std::string::npos) << screen;
}

}  // namespace
