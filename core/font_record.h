// The description of a font as the program keeps it: the LOGFONT fields, in LOGFONT's order, the face name in UTF-8.
#pragma once
#include <cstddef>
#include <cstdint>

// A face name: at most 31 UTF-16 units (LOGFONTW's 32 with the terminator), held in UTF-8.
constexpr size_t FaceNameLength = 31;
constexpr size_t FaceNameWidth = 3 * FaceNameLength + 1;

struct FontRecord {
    int32_t lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight;
    uint8_t lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfQuality,
        lfPitchAndFamily;
    char lfFaceName[FaceNameWidth];
};
