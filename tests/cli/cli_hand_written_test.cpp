// Tests of what tavrin-cli tells of a settings file written by hand, and of its smaller texts:
// the whole zone, a blank name, the exit codes in its usage.
#include "cli_run.h"
#include <string>
#include <vector>

namespace {

// Adds nothing to CliTest but a name to group these tests. Each test gets a fresh folder from
// SetUp, so a Tavrin.ini that one test writes is not there for the next.
class HandWrittenTest : public CliTest {};

// Events 0 to 3 with doubtful values among good ones, in every line end a hand may leave:
// LF, CR LF and a lone CR. A later copy of a section or key is never read, so never told.
const char HandWritten[] =
    "; written by hand\n"                                          // 1
    "[Event0]\n"                                                   // 2
    "Name=Berlin\n"                                                // 3
    "Month=jan\n"                                                  // 4
    "Day=01\r\n"                                                   // 5
    "Year=27\r\n"                                                  // 6
    "TZ=Europe/Berlin\r"                                           // 7
    "Hour=00\r"                                                    // 8
    "TZ=also ignored\n"                                            // 9
    "[Event1]\n"                                                   // 10
    "Name=Amsterdam\n"                                             // 11
    "Month=January\n"                                              // 12: read as Jan
    "Year=2038\n"                                                  // 13
    "TZ=(GMT+01:00) Ams\n"                                         // 14
    "[Event2]\n"                                                   // 15
    "Name=Good\n"                                                  // 16
    "Month=Dec\n"                                                  // 17
    "Year=1970\n"                                                  // 18
    "TZ=(GMT-05:00) Eastern Time (US & Canada)\n"                  // 19
    "[Event3]\n"                                                   // 20
    "Name=Also good\n"                                             // 21
    "Month=Mar\n"                                                  // 22
    "Year=2037\n"                                                  // 23
    "TZ = Local (GMT+01:00)\n"                                     // 24
    "[Event4]\n"                                                   // 25
    "Name=Too early, unknown\n"                                    // 26
    "Year=1969\n"                                                  // 27
    "Month=Mai\n"                                                  // 28
    "TZ=\"(GMT+01:00) std\"\n"                                     // 29
    "[event0]\n"                                                   // 30
    "TZ=never read\n";                                             // 31

const char Told[] =
    "F:4: Month=jan is no month name of Jan to Dec; the event is in January\n"
    "F:6: Year=27 is outside 1970 to 2037 (four digits); the event is in the year 27\n"
    "F:7: TZ=Europe/Berlin is no zone of the table; the event uses UTC, without daylight saving time\n"
    "F:13: Year=2038 is outside 1970 to 2037 (four digits); the event is in the year 2038\n"
    "F:14: TZ=(GMT+01:00) Ams is no zone of the table; the event uses UTC, without daylight saving time\n"
    "F:27: Year=1969 is outside 1970 to 2037 (four digits); the event is in the year 1969\n"
    "F:28: Month=Mai is no month name of Jan to Dec; the event is in January\n";

// Told with the file's name as the command line gave it in place of F.
std::string ToldFor(const std::string& file) {
    std::string told = Told, out;
    // `at` stands on the F of a line and `next` on its line feed, so next - at characters from at
    // + 1 are the rest of the line with its line feed. Told must end in a line feed: without one,
    // find gives npos, next + 1 wraps to 0 and the loop starts over without end.
    for (size_t at = 0, next; at < told.size(); at = next + 1) {
        next = told.find('\n', at);
        out += file + told.substr(at + 1, next - at);  // drops the F
    }
    return out;
}

TEST_F(HandWrittenTest, EveryCommandTellsEachDoubtfulValueOnceWithFileAndLineAndStillShowsTheEvents) {
    WriteFile("Tavrin.ini", HandWritten);
    // The copy lies in a subfolder and has a blank in its name, so the warnings must repeat a path
    // just as it was given, quotes removed by the shell.
    Shell("mkdir sub && cp Tavrin.ini 'sub/my events.ini'");
    const struct {
        const char* args;
        const char* file;  // as the warnings name it
        int status;
        // An error about the arguments comes after the warnings, not instead of them. For --event
        // 9 it counts events 0 to 4, so the second [event0] adds no sixth event.
        const char* after;  // what stderr says after the warnings
    } cases[] = {
        {"--list", "Tavrin.ini", 0, ""},
        {"--at 0 --event 2", "Tavrin.ini", 0, ""},
        {"--settings 'sub/my events.ini' --at 0 --json", "sub/my events.ini", 0, ""},
        {"'sub/my events.ini' --at 0 --format '{name}'", "sub/my events.ini", 0, ""},
        {"--event 9", "Tavrin.ini", 2, "tavrin-cli: no event 9: the list holds events 0 to 4\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, c.status);
        // The whole of stderr is compared, so a warning that is missing, repeated or out of order
        // fails here.
        EXPECT_EQ(r.err, ToldFor(c.file) + c.after);
        if (c.status == 0) {
            EXPECT_NE(r.out, "") << "the event is still shown";
        }
    }
    const CliRun list = Cli("--list");
    // Event 0 opens the output and has no line feed before it, so its number is looked for at the
    // very start; event 4's number must follow a line feed.
    EXPECT_EQ(list.out.substr(0, 2), "0\t");
    EXPECT_NE(list.out.find("\n4\t"), std::string::npos) << "every event is still shown: " << list.out;
}

TEST_F(HandWrittenTest, AFileOfGoodValuesAndTheDefaultEventAreToldNothing) {
    // This run must come before WriteFile, while the folder still holds no settings file.
    EXPECT_EQ(Cli("--at 0").err, "") << "no settings file: the default event";
    WriteFile("Tavrin.ini", "[Event0]\r\nName=Fine\r\nMonth=Feb\r\nYear=2001\r\nTZ=(GMT) Greenwich Mean Time\r\n"
                            "[Event1]\r\nName=No values at all\r\n");
    const CliRun r = Cli("--list");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// {zone} is the label that the event's TZ stands for, whole, though the event keeps only its
// first 15 characters.
TEST_F(HandWrittenTest, TheZoneFieldIsTheWholeLabel) {
    const struct {
        const char* zone;  // the TZ environment variable: the machine's zone
        // The value written to the file's TZ key. A label is found by its first characters, while
        // a Local value shows the machine's present zone: +01:00 in the file becomes +05:30 under
        // Asia/Kolkata. Text that matches no label is shown as it stands.
        const char* tz;
        const char* shown;
    } cases[] = {
        {"UTC", "(GMT-05:00) Eastern Time (US & Canada)", "(GMT-05:00) Eastern Time (US & Canada)"},
        {"UTC", "(GMT-05:00) Eas", "(GMT-05:00) Eastern Time (US & Canada)"},
        {"UTC", "(GMT-05:00) Ea", "(GMT-05:00) Eastern Time (US & Canada)"},  // 14 characters pick it
        {"UTC", "(GMT+09:30) Adelaide", "(GMT+09:30) Adelaide"},
        {"UTC", "Local (GMT+01:00)", "Local (GMT+00:00)"},
        {"Asia/Kolkata", "Local (GMT+01:00)", "Local (GMT+05:30)"},
        {"America/New_York", "Local (GMT-05:00)", "Local (GMT-05:00)"},
        {"UTC", "nowhere", "nowhere"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        WriteFile("Tavrin.ini", std::string("[Event0]\nName=Z\nYear=2000\nTZ=") + c.tz + "\n");
        // Cli always sets TZ=UTC, so the command is built here with the zone of the case. Stderr
        // is dropped because an unknown zone such as "nowhere" also brings a warning, which this
        // test does not look at.
        ASSERT_EQ(Shell(std::string("LC_ALL=C TZ=") + c.zone + " " TAVRIN_CLI " --at 0 --format '{zone}' >out 2>/dev/null"), 0);
        EXPECT_EQ(Slurp(Folder + "/out"), std::string(c.shown) + "\n");
    }
}

TEST_F(HandWrittenTest, ANameOfBlanksIsRefusedForWhatItIs) {
    // The inner single quotes make the shell pass the blanks as one argument; unquoted, they would
    // vanish before the program saw them.
    for (const char* args : {"'   '", "--settings ' '", "'\t'"}) {
        SCOPED_TRACE(args);
        const CliRun r = Cli(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "tavrin-cli: a name of blanks alone is no settings file name\nTry 'tavrin-cli --help'.\n");
    }
}

TEST_F(HandWrittenTest, TheUsageGivesTheExitCodes) {
    const CliRun r = Cli("--help");
    EXPECT_EQ(r.status, 0);
    // The text is matched with its line break and indent, so rewrapping the usage means changing
    // this string too.
    EXPECT_NE(r.out.find("exit codes: 0 success, 1 a settings file that cannot be read (or output that cannot be\n"
                         "            written), 2 a bad option, number, code page or event\n"),
              std::string::npos)
        << r.out;
}

}  // namespace
