// The description of a font as the program keeps it: the LOGFONT fields, in LOGFONT's order.
#pragma once
#include <cstdint>

struct FontRecord {
    int32_t lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight;
    uint8_t lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfQuality,
        lfPitchAndFamily;
    char lfFaceName[32];
};
