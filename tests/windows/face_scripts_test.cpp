// The face with names in other scripts: right-to-left names beside the counter, and characters the face's font lacks.
#include "face_paint.h"

namespace {

class FaceScriptsTest : public FacePaintTest {};

const std::string Shalom = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d";         // שלום
const std::string Olam = "\xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d";           // עולם
const std::string Marhaba = "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7";  // مرحبا
const std::string Alam = "\xd8\xb9\xd8\xa7\xd9\x84\xd9\x85";           // عالم

// The counter is drawn the same, in the same place after the name, whatever the name's
// direction: the sign before the days, the seconds at the right end.
TEST_F(FaceScriptsTest, ARightToLeftNameLeavesTheCounterAsALatinNameDoes) {
    const char* const fonts[] = {"", "FontFace=Tahoma\r\nFontHeight=-16\r\n"};
    const std::string names[] = {Shalom + " " + Olam, Marhaba + " " + Alam, Shalom + " 2", Marhaba + " 12"};
    for (const char* font : fonts) {
        for (bool future : {false, true}) {
            const Painted latin = Paint("x", future, font);
            for (const std::string& name : names) {
                SCOPED_TRACE(name + (future ? " before its instant" : " after its instant") + (*font ? " in Tahoma" : ""));
                const Painted rtl = Paint(name, future, font);
                ASSERT_GT(rtl.Counter, latin.Counter) << "the name is wider than x";
                const int counter = int(latin.Width) - latin.Counter;
                EXPECT_EQ(rtl.Width - rtl.Counter, counter);
                EXPECT_TRUE(rtl.InkRows(rtl.Counter, counter) == latin.InkRows(latin.Counter, counter))
                    << "the counter is drawn as beside a Latin name";
            }
        }
    }
}

// The first column with ink: a pixel other than the background at the top-left corner.
int FirstInk(const Painted& painted) {
    for (LONG x = 0; x < painted.Width; ++x)
        for (LONG y = 0; y < painted.Height; ++y)
            if (painted.Pixels[size_t(y * painted.Width + x)] != painted.Pixels[0]) return int(x);
    return int(painted.Width);
}

// A name that reads from right to left starts at its right end, beside the counter, also
// where its words are drawn in another font than the Latin word between them.
TEST_F(FaceScriptsTest, ARightToLeftNameStartsAtItsRightEnd) {
    const char* const fonts[] = {"", "FontFace=Tahoma\r\nFontHeight=-16\r\n"};
    const std::string names[][2] = {{Shalom, Shalom + " " + Olam}, {Shalom, Shalom + " abc " + Olam},
                                    {Marhaba, Marhaba + " " + Alam}, {Marhaba, Marhaba + " abc " + Alam}};
    for (const char* font : fonts) {
        for (const auto& name : names) {
            SCOPED_TRACE(name[1] + (*font ? " in Tahoma" : ""));
            const Painted first = Paint(name[0], false, font), whole = Paint(name[1], false, font);
            const int width = first.Counter - FirstInk(first);
            ASSERT_GT(width, 0);
            EXPECT_TRUE(whole.InkRows(whole.Counter - width, width) == first.InkRows(first.Counter - width, width))
                << "the first word stands rightmost";
        }
    }
}

// A box is the one glyph that a font draws for every character it lacks: two different
// characters drawn alike, or alike with a private-use character that no font has, are boxes.
TEST_F(FaceScriptsTest, ACharacterTheFacesFontLacksIsDrawnWithAGlyphOfAFontThatHasIt) {
    const char* const fonts[] = {"", "FontFace=Tahoma\r\nFontHeight=20\r\nFontWeight=700\r\n",
                                 "FontFace=Arial\r\nFontHeight=-20\r\n", "FontFace=MS Sans Serif\r\nFontHeight=13\r\n"};
    const std::string pairs[][2] = {
        {"\xe4\xb8\xad", "\xe6\x96\x87"},  // 中 文
        {"\xe6\x97\xa5", "\xe6\x9c\xac"},  // 日 本
        {"\xe3\x81\x82", "\xe3\x82\xa2"},  // あ ア
        {"\xed\x95\x9c", "\xea\xb8\x80"},  // 한 글
        {"\xd0\x96", "\xd0\xa9"},          // Ж Щ
        {"\xd7\x90", "\xd7\x91"},          // א ב
    };
    const std::string noGlyph = "\xee\x80\x80";  // U+E000
    for (const char* font : fonts) {
        const Painted box = Paint(noGlyph, false, font);
        for (const auto& pair : pairs) {
            SCOPED_TRACE(pair[0] + " " + pair[1] + (*font ? std::string(" with ") + font : std::string(" in the default font")));
            const Painted first = Paint(pair[0], false, font), second = Paint(pair[1], false, font);
            const std::vector<COLORREF> a = first.InkRows(0, first.Counter), b = second.InkRows(0, second.Counter);
            EXPECT_FALSE(a.empty());
            EXPECT_FALSE(a == b) << "both drawn alike";
            EXPECT_FALSE(a == box.InkRows(0, box.Counter)) << "drawn as the box";
        }
    }
}

// Wine finds the CJK font that the tests install (fonts-wqy-microhei) through the host's fonts.
int CALLBACK NoteFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM found) {
    if (std::wstring(font->lfFaceName) == L"WenQuanYi Micro Hei") *reinterpret_cast<bool*>(found) = true;
    return 1;
}

TEST(FaceFonts, WineSeesTheInstalledCjkFont) {
    if (!GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) GTEST_SKIP() << "not under Wine";
    LOGFONTW all = {};
    all.lfCharSet = DEFAULT_CHARSET;
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &all, NoteFamily, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    EXPECT_TRUE(found);
}

}  // namespace
