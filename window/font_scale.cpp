// The clock's font at a monitor's scale, with a scalable face where the chosen one cannot grow.
#include "font_scale.h"
#include <cstdlib>
#include <cstring>

// The metrics of the font that the platform makes for this description.
static TEXTMETRICW Drawn(const LOGFONTW& description) {
    TEXTMETRICW metrics = {};
    HFONT font = CreateFontIndirectW(&description);
    if (!font) return metrics;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    return metrics;
}

static int HeightOf(const LOGFONTW& description, const TEXTMETRICW& metrics) {
    return description.lfHeight < 0 ? metrics.tmHeight - metrics.tmInternalLeading : metrics.tmHeight;
}

int DrawnHeight(const LOGFONTW& description) { return HeightOf(description, Drawn(description)); }

// A pixel short is rounding; more is a face that cannot be drawn that high.
static bool AsHighAsAsked(const LOGFONTW& description, const TEXTMETRICW& metrics) {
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
    const TEXTMETRICW asked = Drawn(font), natural = font.lfWidth ? Drawn(own) : asked;
    if (AsHighAsAsked(font, asked) && std::abs(asked.tmAveCharWidth - natural.tmAveCharWidth) <= 1) return font;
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
