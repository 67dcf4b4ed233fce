// The clock's font at a monitor's scale, with a scalable face where the chosen one cannot grow.
#pragma once
#include <windows.h>

// The face that stands in for one that cannot be drawn at the height asked for: the
// scalable sans-serif face of the system's own dialogs, on every Windows since 2000.
constexpr wchar_t ScalableFace[] = L"Tahoma";

// The description to make the face's font from on a monitor of `dpi` pixels per inch. The
// settings' sizes are pixels at the system's scale, so they are multiplied by dpi /
// systemDpi. A face drawn out of its shape by a width given with it, or visibly smaller than
// asked (a raster face such as the stock system font, which has a few fixed sizes, or one
// whose larger size is a larger cell around the smaller glyphs), is asked for again without
// its width, so that the height alone decides; drawn still too small, ScalableFace at the
// same height and weight takes its place.
LOGFONTW FontAtScale(const LOGFONTW& description, UINT dpi, UINT systemDpi);

// The height, in pixels, at which the platform draws this description: its cell height, or
// its character height when lfHeight asks for that (a negative height).
int DrawnHeight(const LOGFONTW& description);
