// The clock's font at a monitor's scale, with a scalable face where the chosen one cannot grow.
#include "font_scale.h"
#include <cstdlib>
#include <cstring>

int DrawnHeight(const LOGFONTA& description) {
    HFONT font = CreateFontIndirectA(&description);
    if (!font) return 0;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    return description.lfHeight < 0 ? metrics.tmHeight - metrics.tmInternalLeading : metrics.tmHeight;
}

// A pixel short is rounding; more is a face that cannot be drawn that high.
static bool DrawnAsAsked(const LOGFONTA& description) {
    return description.lfHeight == 0 || DrawnHeight(description) >= std::abs(description.lfHeight) - 1;
}

LOGFONTA FontAtScale(const LOGFONTA& description, UINT dpi, UINT systemDpi) {
    LOGFONTA font = description;
    if (dpi && systemDpi && dpi != systemDpi) {
        font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(systemDpi));
        font.lfWidth = MulDiv(font.lfWidth, static_cast<int>(dpi), static_cast<int>(systemDpi));
    }
    if (DrawnAsAsked(font)) return font;
    font.lfWidth = 0;
    if (DrawnAsAsked(font)) return font;
    LOGFONTA scalable = {};
    scalable.lfHeight = font.lfHeight;
    scalable.lfWeight = font.lfWeight;
    scalable.lfItalic = font.lfItalic;
    scalable.lfCharSet = DEFAULT_CHARSET;
    scalable.lfOutPrecision = OUT_TT_PRECIS;
    scalable.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::memcpy(scalable.lfFaceName, ScalableFace, sizeof ScalableFace);
    return scalable;
}
