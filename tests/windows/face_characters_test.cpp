// The face with names as users type them: emoji, accents typed as marks, names of many fonts, and the fallback fonts they take.
#include "face_paint.h"
#include "face_runs.h"
#include "fallback_fonts.h"
#include "script_shaper.h"

namespace {

class FaceCharactersTest : public FacePaintTest {};

std::string U8(const std::wstring& text) { return Utf8Of(text); }

// The default face (a raster face at 96 dpi, Tahoma at other scales), a font with a few emoji,
// and two without any.
const char* const Fonts[] = {"", "FontFace=DejaVu Sans\r\nFontHeight=-16\r\n",
                             "FontFace=Tahoma\r\nFontHeight=20\r\nFontWeight=700\r\n",
                             "FontFace=Arial\r\nFontHeight=-20\r\n"};

std::string Named(const char* font) { return *font ? std::string(" with ") + font : std::string(" in the default font"); }

// The pixels of two faces that differ, or -1 when the faces differ in size.
int Differing(const Painted& a, const Painted& b) {
    if (a.Width != b.Width || a.Height != b.Height) return -1;
    int differing = 0;
    for (size_t i = 0; i < a.Pixels.size(); ++i) differing += a.Pixels[i] != b.Pixels[i];
    return differing;
}

// A character past U+FFFF is one character with a glyph of its own (run at 96, 120, 144 and
// 192 dpi): two emoji are not drawn alike, nor as the box of a character that no font has,
// in the plane of the pairs or below it.
TEST_F(FaceCharactersTest, TwoEmojiAreDrawnDifferentlyAndNotAsTheMissingGlyphBox) {
    for (const char* font : Fonts) {
        const Painted box = Paint(U8(L"\uE000"), false, font), pairBox = Paint(U8(L"\U000F0000"), false, font);
        const std::wstring pairs[][2] = {{L"\U0001F600", L"\U0001F622"}, {L"Party \U0001F600 ok", L"Party \U0001F622 ok"}};
        for (const auto& pair : pairs) {
            SCOPED_TRACE(U8(pair[0]) + " and " + U8(pair[1]) + Named(font));
            const Painted first = Paint(U8(pair[0]), false, font), second = Paint(U8(pair[1]), false, font);
            const std::vector<COLORREF> a = first.InkRows(0, first.Counter), b = second.InkRows(0, second.Counter);
            EXPECT_FALSE(a.empty());
            EXPECT_FALSE(a == b) << "both drawn alike";
            EXPECT_FALSE(a == box.InkRows(0, box.Counter)) << "drawn as the box";
            EXPECT_FALSE(a == pairBox.InkRows(0, pairBox.Counter)) << "drawn as the box";
        }
        EXPECT_TRUE(box.InkRows(0, box.Counter) == pairBox.InkRows(0, pairBox.Counter))
            << "a character past U+FFFF that no font has is one box, like one below it" << Named(font);
    }
}

// A letter with its accent typed as a separate mark is drawn exactly as the accented letter
// (run at every usual scale), also where the face's font has the letter and not the mark,
// and where only a fallback font has the accented letter.
TEST_F(FaceCharactersTest, ALetterTypedWithItsAccentAsAMarkIsDrawnAsTheAccentedLetter) {
    const std::wstring pairs[][2] = {
        {L"Cafe\u0301", L"Caf\u00e9"}, {L"n\u0303o", L"\u00f1o"}, {L"A\u030A", L"\u00c5"},
        {L"o\u030B", L"\u0151"},  // ő: not in the default face's code page
        {L"A\u0308\u0304", L"\u01DE"},  // two marks on one letter
    };
    for (const char* font : Fonts) {
        for (const auto& pair : pairs) {
            SCOPED_TRACE(U8(pair[1]) + Named(font));
            const Painted marked = Paint(U8(pair[0]), false, font), composed = Paint(U8(pair[1]), false, font);
            EXPECT_EQ(marked.Counter, composed.Counter);
            const int differing = Differing(marked, composed);
            EXPECT_GE(differing, 0) << "the faces differ in size";
            EXPECT_LE(differing, 2) << "pixels differ";
        }
    }
}

// A joiner or a variation selector is no character of its own: where no font joins what it
// joins, or the font lacks it, the face looks as without it, never with a box for it.
TEST_F(FaceCharactersTest, JoinersAndVariationSelectorsDrawNothingOfTheirOwn) {
    const std::wstring pairs[][2] = {{L"\U0001F600\uFE0F", L"\U0001F600"},
                                     {L"\U0001F600\u200D\U0001F622", L"\U0001F600\U0001F622"},
                                     {L"a\u200Db", L"ab"},
                                     {L"a\uFE0Fb", L"ab"}};
    for (const char* font : Fonts) {
        for (const auto& pair : pairs) {
            SCOPED_TRACE(U8(pair[1]) + Named(font));
            const Painted with = Paint(U8(pair[0]), false, font), without = Paint(U8(pair[1]), false, font);
            EXPECT_EQ(Differing(with, without), 0);
        }
    }
}

// A name changes font more often than the runs allow (the CJK fallback and the face's own
// font by turns): the rest is drawn in one font that has it all, each character with its
// glyph, and the counter is drawn as beside a Latin name.
TEST_F(FaceCharactersTest, ANameThatChangesFontMoreOftenThanTheRunsAllowIsDrawnWhole) {
    std::wstring turns;
    for (int i = 0; i < MaxPieceRuns; ++i) turns += L"\u4E2Da";  // 中a
    const char* const fonts[] = {"", "FontFace=Tahoma\r\nFontHeight=-16\r\n"};
    for (const char* font : fonts) {
        SCOPED_TRACE(Named(font));
        const Painted latin = Paint("x", false, font);
        const Painted first = Paint(U8(turns + L"\u4E2D"), false, font), second = Paint(U8(turns + L"\u6587"), false, font);
        EXPECT_FALSE(first.InkRows(0, first.Counter) == second.InkRows(0, second.Counter))
            << "the last character, past the cap, is drawn as a box";
        const int counter = int(latin.Width) - latin.Counter;
        EXPECT_EQ(first.Width - first.Counter, counter);
        EXPECT_TRUE(first.InkRows(first.Counter, counter) == latin.InkRows(latin.Counter, counter));
    }
}

// A character and its marks, an emoji with its modifier or selector, a joined emoji sequence,
// a flag, a keycap: each stays in one run, in one font, between two Latin letters.
TEST(FacePieces, AClusterIsNeverSplitAcrossRuns) {
    const std::wstring clusters[] = {L"q\u0303", L"e\u0301\u0323", L"\U0001F600\uFE0F", L"\U0001F44D\U0001F3FD",
                                     L"\U0001F468\u200D\U0001F469\u200D\U0001F467", L"\U0001F1EB\U0001F1F7",
                                     L"1\uFE0F\u20E3", L"\u05E9\u05C1"};
    LOGFONTW faces[2] = {};
    GetObjectW(GetStockObject(SYSTEM_FONT), sizeof faces[0], &faces[0]);
    faces[1].lfHeight = -16;
    lstrcpyW(faces[1].lfFaceName, L"Tahoma");
    HDC dc = CreateCompatibleDC(nullptr);
    for (const LOGFONTW& face : faces) {
        HFONT font = CreateFontIndirectW(&face);
        HGDIOBJ old = SelectObject(dc, font);
        for (const std::wstring& cluster : clusters) {
            SCOPED_TRACE(U8(cluster) + " in " + U8(face.lfFaceName));
            const std::wstring name = L"x" + cluster + L"y";
            FacePiece piece = {};
            MeasurePiece(dc, font, name.c_str(), int(name.size()), false, &piece);
            ASSERT_GE(piece.Length, 3);
            EXPECT_EQ(piece.Text[0], L'x');
            EXPECT_EQ(piece.Text[piece.Length - 1], L'y');
            for (int r = 1; r < piece.RunCount; ++r)
                EXPECT_TRUE(piece.Runs[r].Start <= 1 || piece.Runs[r].Start >= piece.Length - 1)
                    << "a run starts at unit " << piece.Runs[r].Start << " of " << piece.Length;
            ReleasePiece(&piece);
        }
        SelectObject(dc, old);
        ReleaseFallbackFonts();
        DeleteObject(font);
    }
    DeleteDC(dc);
}

// Counts the fonts that the program makes.
int FontsMade = 0;
HFONT (*const PlatformFont)(const LOGFONTW*) = CreateFontObject;
HFONT CountedFont(const LOGFONTW* description) {
    ++FontsMade;
    return PlatformFont(description);
}

class FallbackFontsTest : public ClockTest {
protected:
    void SetUp() override {
        ClockTest::SetUp();
        CreateFontObject = CountedFont;
    }
    void TearDown() override {
        ClockTest::TearDown();
        CreateFontObject = PlatformFont;
    }

    // Shows each event once, from the one after the shown one round to it again.
    void ShowEachEvent(int events) {
        for (int i = 0; i < events; ++i) {
            SendMessageA(Clock, WM_KEYDOWN, VK_RIGHT, 0);
            UpdateWindow(Clock);
        }
    }

    static std::string EventsNamed(const std::vector<std::string>& names) {
        std::string text;
        for (size_t i = 0; i < names.size(); ++i) {
            std::string one = EventNamed(names[i]);
            one.replace(one.find("[Event0]"), 8, "[Event" + std::to_string(i) + "]");
            text += one;
        }
        return text;
    }
};

// Names that need fallback fonts, one with characters that no font has: what a name needs
// is found once for the face's font, then kept (nothing is made when the names come again);
// a new font gets fallbacks of its own and the old ones go; the window's end deletes them all.
TEST_F(FallbackFontsTest, FallbackFontsAreMadeOnceAndGoWithTheirFacesFont) {
    const std::vector<std::string> names = {
        U8(L"\u4E2D\u6587 \u65E5\u672C"), U8(L"\u05E9\u05DC\u05D5\u05DD abc"), U8(L"\u03A9\u03BC\u03AD\u03B3\u03B1"),
        U8(L"Party \U0001F600"), U8(L"q\u0303 and \u0416"), U8(L"none: \uE000 \U000F0000 \U0001F9FF"), "plain"};
    const int events = int(names.size());
    WriteSettings("[Choice]\r\nNoborder=1\r\n" + EventsNamed(names));
    const int before = LiveGdiObjects();
    Start();
    UpdateWindow(Clock);
    ShowEachEvent(events);
    const int shown = LiveGdiObjects();
    EXPECT_GT(shown, before + 2) << "fallback fonts besides the font and the class brush";
    FontsMade = 0;
    ShowEachEvent(events);
    EXPECT_EQ(FontsMade, 0) << "a font made again, or a font sought again for what none has";
    EXPECT_EQ(LiveGdiObjects(), shown);

    const FontRecord original = FontDescription;
    LOGFONTW tahoma = {};
    tahoma.lfHeight = -20;
    lstrcpyW(tahoma.lfFaceName, L"Tahoma");
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(ReplaceClockFont(Clock, FromLogFont(tahoma)));
        ForceNewLayout(Clock);
        ShowEachEvent(events);
        ASSERT_TRUE(ReplaceClockFont(Clock, original));
        ForceNewLayout(Clock);
        ShowEachEvent(events);
        EXPECT_EQ(LiveGdiObjects(), shown) << "after font change " << round;
    }
    Close();
    EXPECT_EQ(LiveGdiObjects(), before);
}

// A shaped name (right to left, Arabic, past U+FFFF) is analysed when it is laid out, and
// every paint draws that analysis until the name, the font or the scale changes; a repaint of
// the seconds alone does not draw the name at all.
TEST_F(FallbackFontsTest, AShapedNameIsAnalysedOnceALayoutAndASecondsRepaintLeavesIt) {
    const std::vector<std::string> names = {U8(L"\u0645\u0631\u062D\u0628\u0627 2"),
                                            U8(L"\u05E9\u05DC\u05D5\u05DD abc \u05E2\u05D5\u05DC\u05DD"),
                                            U8(L"Party \U0001F600")};
    WriteSettings("[Choice]\r\nNoborder=1\r\n" + EventsNamed(names));
    FakeNow = 946684800 + 3 * 86400 + 9 * 3600 + 5 * 60 + 8;  // 3 days 09:05:08 after each event
    Start();
    UpdateWindow(Clock);
    const auto secondsAndMinute = [&](const char* what) {
        SCOPED_TRACE(what);
        Pump();  // a new layout that resized the window paints it again
        const ShaperCounts laid = ShaperUse();
        EXPECT_GT(laid.Analyses, 0);
        for (int i = 0; i < 30; ++i) {
            ++FakeNow;
            Tick();
            UpdateWindow(Clock);
        }
        EXPECT_EQ(ShaperUse().Analyses, laid.Analyses) << "analysed again at a seconds repaint";
        EXPECT_EQ(ShaperUse().Draws, laid.Draws) << "the name drawn at a seconds repaint";
        InvalidateRect(Clock, nullptr, FALSE);
        UpdateWindow(Clock);
        FakeNow += 30;  // the next minute: the whole face
        Tick();
        UpdateWindow(Clock);
        EXPECT_EQ(ShaperUse().Analyses, laid.Analyses) << "analysed again at a whole repaint";
        EXPECT_GE(ShaperUse().Draws, laid.Draws + 2) << "the name not drawn at two whole repaints";
        return ShaperUse().Analyses;
    };
    int analyses = secondsAndMinute("the first name");
    for (int i = 1; i <= 2; ++i) {
        SendMessageA(Clock, WM_KEYDOWN, VK_RIGHT, 0);
        UpdateWindow(Clock);
        EXPECT_GT(ShaperUse().Analyses, analyses) << "another name, analysed";
        analyses = secondsAndMinute("another name");
    }
    LOGFONTW tahoma = {};
    tahoma.lfHeight = -20;
    lstrcpyW(tahoma.lfFaceName, L"Tahoma");
    ASSERT_TRUE(ReplaceClockFont(Clock, FromLogFont(tahoma)));
    ForceNewLayout(Clock);
    UpdateWindow(Clock);
    EXPECT_GT(ShaperUse().Analyses, analyses) << "another font, analysed";
    analyses = secondsAndMinute("another font");
    RECT suggested = Outer();
    SendMessageA(Clock, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    UpdateWindow(Clock);
    EXPECT_GT(ShaperUse().Analyses, analyses) << "another scale, analysed";
    secondsAndMinute("another scale");
}

}  // namespace
