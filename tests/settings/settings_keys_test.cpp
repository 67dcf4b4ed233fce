// Tests of the settings keys: loading with defaults and cuts, the first-run rule, every save.
#include "settings_fixture.h"

namespace {

using SettingsKeysTest = SettingsTest;

TEST_F(SettingsKeysTest, FirstRunWritesPosEventAndTheDefaultEventOnly) {
    AttachSettingsToSelection();
    SettingsUsable = LoadSettings();
    ASSERT_NE(SettingsUsable, 0);
    SelectEvent(0);
    EXPECT_EQ(Read(),
              "[Choice]\r\nPos=0, 0\r\nEvent=0\r\n"
              "[Event0]\r\nName=Y2k | last year of the millenium\r\nMonth=Jan\r\nDay=01\r\nYear=2000\r\n"
              "Hour=00\r\nMin=00\r\nSec=00\r\nAmPm=24\r\nTZ=(GMT-05:00) Eas\r\n");
    EXPECT_EQ(BackColor, 0u);
    EXPECT_EQ(CharColor, 0u | 255u << 8 | 190u << 16);
    EXPECT_EQ(WindowPos.x, 0);
    EXPECT_EQ(WindowPos.y, 0);
}

TEST_F(SettingsKeysTest, FirstRunInAMissingFolderIsUnusableAndCreatesNothing) {
    File = Folder + "/missing/Tavrin.ini";
    UsePath(File);
    EXPECT_EQ(LoadSettings(), 0);
    EXPECT_FALSE(Exists());
    EXPECT_STREQ(EventList[0].Name, DefaultEvent.Name);
}

TEST_F(SettingsKeysTest, PosIsReadClampedAndWrittenBackInItsOwnForm) {
    struct Case {
        const char* written;
        int x, y;
        const char* after;
    } cases[] = {
        {"-30, 40", 0, 40, "0, 40"},
        {"12,34", 12, 34, "12, 34"},
        {"7", 7, 0, "7, 0"},  // no comma: no y part
        {"  5 ,  -9", 5, 0, "5, 0"},
        {"1234567890123456, 8", 1912276171, 0, "1912276171, 0"},  // cut to 13 digits, which wrap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        Write(std::string("[Choice]\r\nPos=") + c.written + "\r\n" + Events(1));
        EXPECT_NE(LoadSettings(), 0);
        EXPECT_EQ(WindowPos.x, c.x);
        EXPECT_EQ(WindowPos.y, c.y);
        EXPECT_EQ(Value("Choice", "Pos"), c.after);
    }
}

TEST_F(SettingsKeysTest, ColourPartsKeepTheLowByteOfAtMostThreeCharacters) {
    struct Case {
        const char* text;
        uint32_t part;
    } cases[] = {{"300", 44}, {"-1", 255}, {"1000", 100}, {"abc", 0}, {"", 0}, {" 12", 12}, {"+7", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Write(std::string("[Choice]\r\nBackRed=") + c.text + "\r\nCharBlu=" + c.text + "\r\n" + Events(1));
        LoadSettings();
        EXPECT_EQ(BackColor, c.part);
        EXPECT_EQ(CharColor >> 16, c.part);
        EXPECT_EQ((CharColor >> 8) & 0xff, 255u);  // CharGrn keeps its default
    }
}

TEST_F(SettingsKeysTest, FlagsCustomColoursAndSavedEventAreRead) {
    Write("[Choice]\r\nSlow=3\r\nNoborder=2\r\nCustColor00=-1\r\nCustColor15=65280\r\nEvent=7\r\n" + Events(2));
    uint32_t handedBack = 1, handedChar = 1;
    static uint32_t* backOut;
    static uint32_t* charOut;
    backOut = &handedBack, charOut = &handedChar;
    ApplyLoadedColors = [](uint32_t b, uint32_t c) { *backOut = b, *charOut = c; };
    EXPECT_NE(LoadSettings(), 0);
    EXPECT_EQ(SlowFlag, 3);
    EXPECT_EQ(NoborderFlag, 2);
    EXPECT_EQ(CustomColors[0], 0xffffffffu);
    EXPECT_EQ(CustomColors[15], 65280u);
    EXPECT_EQ(CustomColors[7], 0u);
    EXPECT_EQ(SavedEventIndex, 7);
    EXPECT_EQ(handedBack, BackColor);
    EXPECT_EQ(handedChar, CharColor);
}

TEST_F(SettingsKeysTest, MissingEvent0NameAppliesTheFirstRunRuleAndRemovesLaterSections) {
    Write("[Event0]\r\nMonth=Feb\r\n" + Events(2, 1) + "[Event50]\r\nName=beyond\r\n");
    EXPECT_NE(LoadSettings(), 0);
    EXPECT_EQ(LastEventIndex(EventList), 0);
    EXPECT_EQ(Value("Event0", "Name"), DefaultEvent.Name);
    EXPECT_EQ(Value("Event0", "Month"), "Jan");
    EXPECT_EQ(Value("Event1", "Name"), "<missing>");
    EXPECT_EQ(Value("Event2", "Name"), "<missing>");
    EXPECT_EQ(Value("Event50", "Name"), "beyond");  // sections past 49 are never touched
}

TEST_F(SettingsKeysTest, AGapEndsTheListAndTheNextSaveRemovesWhatFollows) {
    Write(Events(3) + Events(1, 4));
    EXPECT_NE(LoadSettings(), 0);
    EXPECT_EQ(LastEventIndex(EventList), 2);
    EXPECT_STREQ(EventList[1].Name, "E1");
    EXPECT_STREQ(EventList[1].AmPm, "pm");
    EXPECT_STREQ(EventList[4].Name, "");
    EXPECT_NE(SaveEventList(), 0);
    EXPECT_EQ(Value("Event2", "Name"), "E2");
    EXPECT_EQ(Value("Event4", "Name"), "<missing>");
}

TEST_F(SettingsKeysTest, FiftyEventsLoadAndSaveWithoutRemovingAnything) {
    Write(Events(50) + "[Event50]\r\nName=E50\r\n");
    EXPECT_NE(LoadSettings(), 0);
    EXPECT_EQ(LastEventIndex(EventList), 49);
    const std::string before = Read();
    EXPECT_NE(SaveEventList(), 0);
    EXPECT_EQ(Read(), before);
}

TEST_F(SettingsKeysTest, LongValuesAreCutToTheirFields) {
    Write("[Event0]\r\nName=" + std::string(60, 'n') + "\r\nYear=20001\r\nTZ=(GMT-05:00) Eastern Time\r\nDay=123\r\n");
    EXPECT_NE(LoadSettings(), 0);
    EXPECT_EQ(std::string(EventList[0].Name), std::string(50, 'n'));
    EXPECT_STREQ(EventList[0].Year, "2000");
    EXPECT_STREQ(EventList[0].TZ, "(GMT-05:00) Eas");
    EXPECT_STREQ(EventList[0].Day, "12");
    EXPECT_STREQ(EventList[0].Month, "");  // missing keys give empty fields
}

TEST_F(SettingsKeysTest, FontKeysOverrideTheSystemFont) {
    LoadFont();
    const FontRecord system = FontDescription;
    EXPECT_STREQ(system.lfFaceName, "System");

    Write("[Choice]\r\nFontHeight=-19\r\nFontWeight=400\r\nFontItalic=256\r\n");
    LoadFont();
    EXPECT_EQ(FontDescription.lfHeight, -19);
    EXPECT_EQ(FontDescription.lfWeight, 400);
    EXPECT_EQ(FontDescription.lfItalic, 0);
    EXPECT_EQ(FontDescription.lfPitchAndFamily, system.lfPitchAndFamily);  // "System" keeps the rest

    Write("[Choice]\r\nFontFace=Courier New and a face name that is far too long\r\nFontItalic=1\r\n");
    LoadFont();
    EXPECT_STREQ(FontDescription.lfFaceName, "Courier New and a face name tha");
    EXPECT_EQ(FontDescription.lfItalic, 1);
    EXPECT_EQ(FontDescription.lfHeight, system.lfHeight);
    EXPECT_EQ(FontDescription.lfWidth, 0);
    EXPECT_EQ(FontDescription.lfPitchAndFamily, 0);
    EXPECT_EQ(FontDescription.lfCharSet, 0);
}

TEST_F(SettingsKeysTest, SavesWriteTheirKeys) {
    Write(Events(1));
    SettingsUsable = LoadSettings();
    BackColor = 0x00302010;
    CharColor = 0x00060504;
    CustomColors[0] = 0xffffffffu;
    CustomColors[3] = 0x123456;
    WindowPos = {-20, 30};
    NoborderFlag = 5;
    std::strcpy(FontDescription.lfFaceName, "Arial");
    FontDescription.lfHeight = -12, FontDescription.lfWeight = 700, FontDescription.lfItalic = 255;
    EXPECT_NE(SaveBackColor(), 0);
    EXPECT_NE(SaveCharColor(), 0);
    SavePosition();
    SaveNoborder();
    SaveFont();
    SaveCurrentEvent(3);
    EXPECT_EQ(Value("Choice", "BackRed"), "16");
    EXPECT_EQ(Value("Choice", "BackGrn"), "32");
    EXPECT_EQ(Value("Choice", "BackBlu"), "48");
    EXPECT_EQ(Value("Choice", "CharBlu"), "6");
    EXPECT_EQ(Value("Choice", "CustColor00"), "-1");
    EXPECT_EQ(Value("Choice", "CustColor03"), "1193046");
    EXPECT_EQ(Value("Choice", "CustColor15"), "0");
    EXPECT_EQ(Value("Choice", "Pos"), "-20, 30");
    EXPECT_EQ(Value("Choice", "Noborder"), "1");
    EXPECT_EQ(Value("Choice", "FontFace"), "Arial");
    EXPECT_EQ(Value("Choice", "FontHeight"), "-12");
    EXPECT_EQ(Value("Choice", "FontItalic"), "255");
    EXPECT_EQ(Value("Choice", "Event"), "3");
    EXPECT_EQ(Value("Choice", "Slow"), "<missing>");

    // What was saved loads back.
    EventList[0].Name[0] = '\0';
    LoadSettings();
    LoadFont();
    EXPECT_EQ(BackColor, 0x00302010u);
    EXPECT_EQ(CustomColors[0], 0xffffffffu);
    EXPECT_EQ(FontDescription.lfHeight, -12);
    EXPECT_EQ(FontDescription.lfItalic, 255);
    EXPECT_EQ(WindowPos.x, 0);  // a negative position reads as 0
}

TEST_F(SettingsKeysTest, WithoutUsableSettingsOnlyNoborderIsWritten) {
    Write("; hand-made\r\n");
    SettingsUsable = 0;
    const std::string before = Read();
    SavePosition();
    SaveFont();
    SaveCurrentEvent(2);
    EXPECT_EQ(Read(), before);
    NoborderFlag = 0;
    SaveNoborder();
    EXPECT_EQ(Value("Choice", "Noborder"), "0");
}

TEST_F(SettingsKeysTest, AReadOnlyFileWithEventsLoadsAndEverySaveFailsLeavingItAsItWas) {
    Write("[Choice]\r\nPos=5, 6\r\nCharRed=9\r\n" + Events(2));
    MakeReadOnly();
    const std::string before = Read();
    SettingsUsable = LoadSettings();
    EXPECT_NE(SettingsUsable, 0);
    EXPECT_EQ(WindowPos.y, 6);
    EXPECT_EQ(CharColor & 0xff, 9u);
    EXPECT_EQ(SaveCharColor(), 0);
    EXPECT_EQ(SaveBackColor(), 0);
    EXPECT_EQ(SaveEventList(), 0);
    EXPECT_EQ(SaveCustomColors("Choice"), 0);
    SaveFont();
    SavePosition();
    SaveNoborder();
    SaveCurrentEvent(1);
    EXPECT_EQ(Read(), before);
}

TEST_F(SettingsKeysTest, AReadOnlyFileWithoutEventsIsUnusableButItsValuesApply) {
    Write("[Choice]\r\nPos=11, 12\r\nBackBlu=200\r\nNoborder=1\r\nCustColor02=77\r\n");
    MakeReadOnly();
    EXPECT_EQ(LoadSettings(), 0);
    EXPECT_EQ(WindowPos.x, 11);
    EXPECT_EQ(BackColor, 200u << 16);
    EXPECT_EQ(NoborderFlag, 1);
    EXPECT_EQ(CustomColors[2], 77u);
    EXPECT_STREQ(EventList[0].Name, DefaultEvent.Name);
}

TEST_F(SettingsKeysTest, AFileThatCannotBeReadIsNeverWrittenOver) {
    ASSERT_EQ(mkdir(File.c_str(), 0755), 0);  // a folder where the file should be
    EXPECT_EQ(LoadSettings(), 0);
    EXPECT_EQ(SaveEventList(), 0);
    SettingsUsable = 1;
    EXPECT_EQ(SaveBackColor(), 0);
    SaveNoborder();
    struct stat st;
    ASSERT_EQ(stat(File.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(SettingsKeysTest, AnEmptyPathReadsDefaultsAndWritesNothing) {
    SettingsPath[0] = '\0';
    EXPECT_EQ(LoadSettings(), 0);
    EXPECT_EQ(SaveEventList(), 0);
    EXPECT_EQ(SaveBackColor(), 0);
    EXPECT_EQ(SaveCharColor(), 0);
    EXPECT_EQ(CharColor, 0u | 255u << 8 | 190u << 16);
}

TEST_F(SettingsKeysTest, WritesDisallowedLeaveAMissingFileMissing) {
    SettingsWritesAllowed = 0;
    EXPECT_EQ(LoadSettings(), 0);
    SaveNoborder();
    EXPECT_FALSE(Exists());
}

}  // namespace
