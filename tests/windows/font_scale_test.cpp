// The clock's font at other scales: the stock system font, a scalable face, a character height.
#include <gtest/gtest.h>
#include "font_scale.h"
#include <cstdlib>
#include <string>

namespace {

LOGFONTW StockSystemFont() {
    LOGFONTW font = {};
    GetObjectW(GetStockObject(SYSTEM_FONT), sizeof font, &font);
    return font;
}

LOGFONTW Face(const wchar_t* name, LONG height) {
    LOGFONTW font = {};
    font.lfHeight = height;
    font.lfWeight = FW_BOLD;
    lstrcpynW(font.lfFaceName, name, LF_FACESIZE);
    return font;
}

// The width of a digit over the height of the font made for a description, in hundredths.
int DigitShape(const LOGFONTW& description) {
    HFONT font = CreateFontIndirectW(&description);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE digit = {0, 0};
    GetTextExtentPoint32W(dc, L"0", 1, &digit);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    return digit.cy ? static_cast<int>(digit.cx * 100 / digit.cy) : 0;
}

// The rows that a text drawn in the font made for a description inks.
int InkRows(const LOGFONTW& description, const wchar_t* text) {
    constexpr int Width = 1200, Height = 200;
    HFONT font = CreateFontIndirectW(&description);
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = Width;
    info.bmiHeader.biHeight = -Height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap), oldFont = SelectObject(dc, font);
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextColor(dc, RGB(0, 0, 0));
    RECT all = {0, 0, Width, Height};
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &all, text, static_cast<UINT>(lstrlenW(text)), nullptr);
    GdiFlush();
    int first = -1, last = -1;
    const DWORD* pixels = static_cast<const DWORD*>(bits);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            if ((pixels[y * Width + x] & 0xFFFFFF) != 0xFFFFFF) {
                if (first < 0) first = y;
                last = y;
            }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DeleteObject(font);
    return first < 0 ? 0 : last - first + 1;
}

UINT ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const UINT dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    return dpi;
}

// The stock system font is 16 pixels high at 96 dpi in the test prefix: a raster face of a
// few sizes, drawn at 16 and 32 pixels only, whose 32-pixel size has the glyphs of the 16.
constexpr int SystemFontAt96 = 16;
// The default face at 96 dpi inks 12 rows.
constexpr wchar_t DefaultFace[] = L" Y2k  3/04:05:06  ";
constexpr int DefaultFaceRowsAt96 = 12;

// On a monitor of another scale than the system's, with the sizes of the settings file in
// pixels at the system's scale.
TEST(FontScale, SizesGrowByTheMonitorsScaleOverTheSystemsAndAFaceThatCannotGrowGivesWay) {
    if (ScreenDpi() != USER_DEFAULT_SCREEN_DPI) GTEST_SKIP() << "the cases are for a system of 96 dpi";
    struct Case {
        const char* what;
        LOGFONTW font;
        UINT dpi;
        LONG height;       // lfHeight asked for
        const wchar_t* face;  // the face that draws it
    } cases[] = {
        {"the system font at the system's scale stays as it is", StockSystemFont(), 96, SystemFontAt96, L"System"},
        {"the system font at 125 %: no size between 16 and 32", StockSystemFont(), 120, 20, ScalableFace},
        {"the system font at 150 %", StockSystemFont(), 144, 24, ScalableFace},
        {"the system font at 200 %: its 32-pixel cell holds the 16-pixel glyphs", StockSystemFont(), 192, 32, ScalableFace},
        {"a scalable face at 150 %", Face(L"Tahoma", 20), 144, 30, L"Tahoma"},
        {"a character height at 125 %", Face(L"Tahoma", -13), 120, -16, L"Tahoma"},
        {"a height that the scale makes 19.5: rounded, not cut", Face(L"Tahoma", 13), 144, 20, L"Tahoma"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LOGFONTW scaled = FontAtScale(c.font, c.dpi, USER_DEFAULT_SCREEN_DPI);
        EXPECT_EQ(scaled.lfHeight, c.height);
        EXPECT_EQ(std::wstring(scaled.lfFaceName), c.face);
        EXPECT_EQ(scaled.lfWeight, c.font.lfWeight);
        EXPECT_NEAR(DrawnHeight(scaled), std::abs(c.height), 1);
        if (std::wstring(scaled.lfFaceName) == c.font.lfFaceName) {
            EXPECT_NEAR(DigitShape(scaled), DigitShape(c.font), 5) << "the face keeps its shape";
        }
    }
}

// The default face on a system of any scale (run at 96, 120, 144 and 192 dpi): at least 1.4
// times as high at 144 dpi as at 96, and as much in proportion at the other scales, without
// being drawn narrower for its height than the system font at 96 dpi (7 by 16 pixels).
TEST(FontScale, TheDefaultFaceGrowsWithTheSystemsScale) {
    const UINT dpi = ScreenDpi();
    const LOGFONTW font = FontAtScale(StockSystemFont(), dpi, dpi);
    std::printf("%u dpi: the default face is %ls, %d pixels high\n", dpi, font.lfFaceName, DrawnHeight(font));
    EXPECT_GE(DrawnHeight(font) * 96 * 15, SystemFontAt96 * static_cast<int>(dpi) * 14);
    EXPECT_GE(DigitShape(font), 7 * 100 / SystemFontAt96 - 5);
}

// Its glyphs, not only its cell, grow by at least nine tenths of the scale: at 200 %, 1.8
// times as tall as at 100 %.
TEST(FontScale, TheDefaultFacesGlyphsGrowWithTheSystemsScale) {
    const UINT dpi = ScreenDpi();
    const int rows = InkRows(FontAtScale(StockSystemFont(), dpi, dpi), DefaultFace);
    std::printf("%u dpi: the default face inks %d rows\n", dpi, rows);
    EXPECT_GE(rows * 96 * 10, DefaultFaceRowsAt96 * static_cast<int>(dpi) * 9);
}

}  // namespace
