// The clock's font at a monitor's scale, with a scalable face where the chosen one cannot grow.
#include "font_scale.h"
#include <cstdlib>
#include <cstring>

// The metrics of the font that the platform makes for this description, and for a raster
// face the rows that its digit zero inks (0 when it cannot tell).
struct DrawnFont {
    TEXTMETRICW Metrics;
    int DigitRows;
};

// The rows with ink of "0" drawn in the font selected into dc: a raster face drawn at a
// size it lacks may be a larger cell around glyphs of a smaller size.
static int DigitRows(HDC dc, const TEXTMETRICW& metrics) {
    const int width = metrics.tmMaxCharWidth + metrics.tmOverhang, height = metrics.tmHeight;
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024) return 0;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return 0;
    HGDIOBJ old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, width, height, WHITENESS);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    ExtTextOutW(dc, 0, 0, 0, nullptr, L"0", 1, nullptr);
    GdiFlush();
    int first = -1, last = -1;
    const DWORD* pixels = static_cast<const DWORD*>(bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((pixels[y * width + x] & 0xFFFFFF) != 0xFFFFFF) {
                if (first < 0) first = y;
                last = y;
            }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    return first < 0 ? 0 : last - first + 1;
}

static DrawnFont Drawn(const LOGFONTW& description) {
    DrawnFont drawn = {};
    HFONT font = CreateFontIndirectW(&description);
    if (!font) return drawn;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    GetTextMetricsW(dc, &drawn.Metrics);
    if (!(drawn.Metrics.tmPitchAndFamily & TMPF_VECTOR)) drawn.DigitRows = DigitRows(dc, drawn.Metrics);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    return drawn;
}

static int HeightOf(const LOGFONTW& description, const TEXTMETRICW& metrics) {
    return description.lfHeight < 0 ? metrics.tmHeight - metrics.tmInternalLeading : metrics.tmHeight;
}

int DrawnHeight(const LOGFONTW& description) { return HeightOf(description, Drawn(description).Metrics); }

// A pixel short is rounding; more is a face that cannot be drawn that high. A raster face's
// digits fill well over half its character height; less is a cell of that height around
// glyphs of a smaller size (Wine's 32-pixel system font holds the glyphs of its 16).
static bool AsHighAsAsked(const LOGFONTW& description, const DrawnFont& drawn) {
    const TEXTMETRICW& metrics = drawn.Metrics;
    if (drawn.DigitRows && 2 * drawn.DigitRows < metrics.tmHeight - metrics.tmInternalLeading) return false;
    return description.lfHeight == 0 || HeightOf(description, metrics) >= std::abs(description.lfHeight) - 1;
}

LOGFONTW FontAtScale(const LOGFONTW& description, UINT dpi, UINT systemDpi) {
    LOGFONTW font = description;
    if (dpi && systemDpi && dpi != systemDpi) {
        font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(systemDpi));
        font.lfWidth = MulDiv(font.lfWidth, static_cast<int>(dpi), static_cast<int>(systemDpi));
    }
    // A width given with the height (the stock system font's description has one) keeps the
    // face's shape only at the height it belongs to; at another the face is asked for at its
    // own width. The stock description of a larger scale gives the larger height with the
    // width of the smallest size.
    LOGFONTW own = font;
    own.lfWidth = 0;
    const DrawnFont asked = Drawn(font), natural = font.lfWidth ? Drawn(own) : asked;
    if (AsHighAsAsked(font, asked) && std::abs(asked.Metrics.tmAveCharWidth - natural.Metrics.tmAveCharWidth) <= 1)
        return font;
    if (AsHighAsAsked(own, natural)) return own;
    LOGFONTW scalable = {};
    scalable.lfHeight = font.lfHeight;
    scalable.lfWeight = font.lfWeight;
    scalable.lfItalic = font.lfItalic;
    scalable.lfCharSet = DEFAULT_CHARSET;
    scalable.lfOutPrecision = OUT_TT_PRECIS;
    scalable.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::memcpy(scalable.lfFaceName, ScalableFace, sizeof ScalableFace);
    return scalable;
}
