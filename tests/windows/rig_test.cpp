// Checks the Windows test rig itself (real windows, GDI and pixel reads under Wine) and the program's resources.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tavrin_version.h"

namespace {

// These tests compare what was asked of GDI and the resource compiler with what can be read back.
// In the window test a colour goes from SolidWindow::Paint through the window's user data to
// SolidWndProc, and is then read from the window's context, from a MemorySurface copy and from the
// screen. The text and icon tests draw straight into a MemorySurface and look at its pixels. The
// resource tests query the running test executable itself, so they depend on the icon, version
// record and manifest being linked into it.
HINSTANCE Self() { return GetModuleHandleA(nullptr); }

// A colour as "#RRGGBB", so that a failed comparison reads like the value it names.
std::string Hex(COLORREF c) {
    // Seven characters and the terminating zero fill the buffer exactly. A COLORREF keeps red in
    // its low byte, so 0x00E49A12 prints as "#129AE4".
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// Dispatches this thread's messages for `ms` milliseconds, so that Wine shows what was drawn.
void PumpMessages(DWORD ms) {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ms. The test stands at the end of the loop, so the queue is drained at least once
    // even for 0 ms.
    const DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        // Yields between drains, since PeekMessageA returns at once on an empty queue and the loop
        // would otherwise spin.
        Sleep(5);
    } while (GetTickCount() - start < ms);
}

// Paints the whole client area in the colour kept in the window's user data.
LRESULT CALLBACK SolidWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Nonzero means the background is dealt with; WM_PAINT covers the whole client area anyway.
    if (msg == WM_ERASEBKGND) return 1;
    if (msg != WM_PAINT) return DefWindowProcA(hwnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    // BeginPaint also validates the update region. Without it Windows would keep generating
    // WM_PAINT for this window.
    HDC dc = BeginPaint(hwnd, &ps);
    // User data starts at zero, so a window is black until Paint stores another colour.
    HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)));
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    EndPaint(hwnd, &ps);
    return 0;
}

// A shown, topmost popup of the given client size that paints itself in one colour.
class SolidWindow {
public:
    SolidWindow(int width, int height) {
        // The class is registered once, by the first window, and later windows reuse the atom.
        // Registering the same name a second time would fail and yield a zero atom.
        static const ATOM atom = [] {
            WNDCLASSEXA wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = SolidWndProc;
            wc.hInstance = Self();
            wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
            wc.lpszClassName = "TavrinRigSolid";
            return RegisterClassExA(&wc);
        }();
        // A WS_POPUP window without border or caption has a client area as large as the window, so
        // width and height need no adjustment. Topmost keeps ordinary windows from covering the
        // pixels that are read from the screen.
        hwnd_ = CreateWindowExA(WS_EX_TOPMOST, MAKEINTATOM(atom), "rig", WS_POPUP, 120, 90, width, height,
                                nullptr, nullptr, Self(), nullptr);
        // A failed creation leaves the handle null and the constructor returns normally, so a test
        // has to check hwnd() before it goes on.
        if (hwnd_) {
            ShowWindow(hwnd_, SW_SHOWNORMAL);
            UpdateWindow(hwnd_);
        }
    }
    ~SolidWindow() {
        if (hwnd_) DestroyWindow(hwnd_);
    }
    // A copy would destroy the same window twice.
    SolidWindow(const SolidWindow&) = delete;
    SolidWindow& operator=(const SolidWindow&) = delete;

    HWND hwnd() const { return hwnd_; }

    // Repaints the window in `colour` through WM_PAINT, as the program's own paints happen.
    void Paint(COLORREF colour) {
        // The colour must be stored first, because UpdateWindow calls SolidWndProc before it
        // returns. The invalidation is needed too: with an empty update region UpdateWindow sends
        // nothing.
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
        InvalidateRect(hwnd_, nullptr, FALSE);
        UpdateWindow(hwnd_);
    }

private:
    HWND hwnd_ = nullptr;
};

// A 32-bit top-down DIB section in a memory context: pixels read straight from memory.
class MemorySurface {
public:
    MemorySurface(int width, int height) : width_(width) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = width;
        // A negative height puts the top row first in memory, so that At(0, 0) is the first pixel.
        // At 32 bits a pixel the rows need no padding, and the stride is exactly the width.
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        // Stays null if the section can't be created, which is what valid() reports. Call that
        // before At.
        void* bits = nullptr;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<const uint32_t*>(bits);
        // The context's original bitmap is kept for the destructor, since a bitmap can't be
        // deleted while it is selected into a context.
        old_ = SelectObject(dc_, bitmap_);
    }
    ~MemorySurface() {
        // The order matters: deselect the bitmap, delete it, then delete the context.
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    MemorySurface(const MemorySurface&) = delete;
    MemorySurface& operator=(const MemorySurface&) = delete;

    HDC dc() const { return dc_; }
    bool valid() const { return bits_ != nullptr; }

    void Fill(COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        // The height isn't stored, so the rectangle reaches down to 65536 and GDI clips it to the
        // bitmap.
        RECT all{0, 0, width_, 1 << 16};
        FillRect(dc_, &all, brush);
        DeleteObject(brush);
    }

    // The pixel from the DIB's memory (0x00RRGGBB) turned into a COLORREF.
    COLORREF At(int x, int y) const {
        // GDI may batch drawing calls. Flushing completes them before the memory is read behind
        // GDI's back.
        GdiFlush();
        // The coordinates aren't checked. In a 48 by 32 surface (47, 31) is index 31 * 48 + 47 =
        // 1535, the last of 1536 pixels.
        const uint32_t p = bits_[y * width_ + x];
        // The DIB has blue in the low byte and a COLORREF has red there, so the channels are
        // swapped: 0x00129AE4 becomes 0x00E49A12.
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

private:
    int width_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
    const uint32_t* bits_ = nullptr;
};

// Reads a screen pixel until it shows `expected` or about two seconds have passed.
COLORREF ScreenPixelSettlingOn(POINT at, COLORREF expected) {
    HDC screen = GetDC(nullptr);
    COLORREF seen = CLR_INVALID;
    // A hundred attempts of 20 ms make the two seconds. Pumping between reads lets pending window
    // work proceed, and after a timeout the last colour seen is returned, so the caller's
    // comparison shows what was really there.
    for (int attempt = 0; attempt < 100; ++attempt) {
        seen = GetPixel(screen, at.x, at.y);
        if (seen == expected) break;
        PumpMessages(20);
    }
    ReleaseDC(nullptr, screen);
    return seen;
}

TEST(RigWindow, PaintedColourReadsBackFromWindowMemoryAndScreen) {
    SolidWindow window(48, 32);
    ASSERT_NE(window.hwnd(), nullptr);
    PumpMessages(50);
    POINT centre{24, 16};
    // For a window at (120, 90) the centre becomes (144, 106) on the screen.
    ClientToScreen(window.hwnd(), &centre);

    // Extremes, each primary alone, and a value whose bytes all differ (catches swapped channels).
    const COLORREF colours[] = {RGB(0, 0, 0),   RGB(255, 255, 255), RGB(255, 0, 0),
                                RGB(0, 255, 0), RGB(0, 0, 255),     RGB(0x12, 0x9A, 0xE4)};
    for (COLORREF colour : colours) {
        SCOPED_TRACE("painted " + Hex(colour));
        window.Paint(colour);

        HDC dc = GetDC(window.hwnd());
        EXPECT_EQ(Hex(GetPixel(dc, 24, 16)), Hex(colour)) << "window context";
        MemorySurface copy(48, 32);
        ASSERT_TRUE(copy.valid());
        // The inverse differs from the colour in every channel, so a BitBlt that copies nothing
        // can't pass. For #129AE4 the surface starts as #ED651B.
        copy.Fill(colour ^ 0xFFFFFF);
        BitBlt(copy.dc(), 0, 0, 48, 32, dc, 0, 0, SRCCOPY);
        ReleaseDC(window.hwnd(), dc);
        EXPECT_EQ(Hex(copy.At(0, 0)), Hex(colour)) << "copied to memory, corner";
        EXPECT_EQ(Hex(copy.At(47, 31)), Hex(colour)) << "copied to memory, opposite corner";

        // The X server's copy arrives after Wine flushes the window surface.
        EXPECT_EQ(Hex(ScreenPixelSettlingOn(centre, colour)), Hex(colour)) << "screen";
    }
}

TEST(RigText, StockFontsDrawGlyphs) {
    const struct {
        const char* name;
        int stock;
    } fonts[] = {{"SYSTEM_FONT", SYSTEM_FONT}, {"DEFAULT_GUI_FONT", DEFAULT_GUI_FONT}, {"ANSI_FIXED_FONT", ANSI_FIXED_FONT}};
    for (const auto& font : fonts) {
        SCOPED_TRACE(font.name);
        MemorySurface surface(96, 48);
        ASSERT_TRUE(surface.valid());
        // Black ground and white text let any pixel that isn't black count as part of a glyph,
        // including smoothed edges.
        surface.Fill(RGB(0, 0, 0));
        SelectObject(surface.dc(), GetStockObject(font.stock));
        SetTextColor(surface.dc(), RGB(255, 255, 255));
        // In the default opaque mode the text's background box would be filled with white, and its
        // pixels would count as lit even if no glyph were drawn.
        SetBkMode(surface.dc(), TRANSPARENT);
        SIZE extent{};
        ASSERT_TRUE(GetTextExtentPoint32A(surface.dc(), "12:34", 5, &extent));
        EXPECT_GT(extent.cx, 0);
        EXPECT_GT(extent.cy, 0);
        ASSERT_TRUE(TextOutA(surface.dc(), 2, 2, "12:34", 5));
        // Each comparison adds 0 or 1, over 96 * 48 = 4608 pixels.
        int lit = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 96; ++x) lit += surface.At(x, y) != RGB(0, 0, 0);
        EXPECT_GT(lit, 20) << "text left the surface nearly blank";
        // The face and size are only printed, not checked, since the font that is chosen depends
        // on the installation.
        char face[LF_FACESIZE] = "";
        GetTextFaceA(surface.dc(), sizeof face, face);
        std::printf("%s: face \"%s\", \"12:34\" is %ld x %ld\n", font.name, face, extent.cx, extent.cy);
    }
}

// The icon group directory as stored in an RT_GROUP_ICON resource (packed, little-endian).
#pragma pack(push, 2)
struct GroupIconEntry {
    // Packed to 2 bytes an entry takes 14 bytes; default alignment would pad it to 16.
    BYTE width, height, colourCount, reserved;
    WORD planes, bitCount;
    DWORD bytesInRes;
    WORD id;
};
// The entries start at offset 6 and count gives their real number, so with one entry the structure
// is 20 bytes. Default alignment would move them to offset 8 and every field would be misread.
struct GroupIconDirectory {
    WORD reserved, type, count;
    GroupIconEntry entries[1];
};
#pragma pack(pop)

TEST(Resources, IconGroupHoldsOne32By32IconInSixteenColours) {
    HRSRC found = FindResourceA(nullptr, "TAVRIN", MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */);
    ASSERT_NE(found, nullptr);
    // The size is checked before the bytes are viewed as a structure, and the count before the
    // first entry is used.
    ASSERT_GE(SizeofResource(nullptr, found), sizeof(GroupIconDirectory));
    // The pointer leads into the loaded module's own image, so there is nothing to free.
    const auto* group = static_cast<const GroupIconDirectory*>(LockResource(LoadResource(nullptr, found)));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->count, 1);
    const GroupIconEntry& icon = group->entries[0];
    EXPECT_EQ(icon.width, 32);
    EXPECT_EQ(icon.height, 32);
    EXPECT_EQ(icon.colourCount, 16);
    EXPECT_EQ(icon.bitCount, 4);
}

TEST(Resources, IconLoadsByMixedCaseNameAndShowsHandsOverDisplay) {
    // Resource names are matched without regard to case, so this finds the group stored as
    // "TAVRIN".
    HICON icon = LoadIconA(Self(), "Tavrin");
    ASSERT_NE(icon, nullptr);

    // Both class icons come from it, as the program's window class takes them.
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = Self();
    wc.hIcon = icon;
    wc.hIconSm = LoadIconA(Self(), "Tavrin");
    wc.lpszClassName = "TavrinRigIcon";
    ASSERT_NE(RegisterClassExA(&wc), 0);
    HWND hwnd = CreateWindowExA(0, "TavrinRigIcon", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, Self(), nullptr);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_NE(GetClassLongPtrA(hwnd, GCLP_HICON), 0);
    EXPECT_NE(GetClassLongPtrA(hwnd, GCLP_HICONSM), 0);
    DestroyWindow(hwnd);
    // A class can't be unregistered while one of its windows exists, so the window is destroyed
    // first.
    UnregisterClassA("TavrinRigIcon", Self());

    // Drawn over magenta, so that a transparent pixel would show instead of the icon's black.
    MemorySurface surface(32, 32);
    ASSERT_TRUE(surface.valid());
    surface.Fill(RGB(255, 0, 255));
    // DI_NORMAL applies both mask and image. Drawn at 32 by 32 the icon isn't scaled, so the
    // samples below are exact icon pixels.
    ASSERT_TRUE(DrawIconEx(surface.dc(), 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL));

    const COLORREF black = RGB(0, 0, 0), red = RGB(255, 0, 0), green = RGB(0, 255, 0), grey = RGB(192, 192, 192);
    // Coordinates count from the top left. The hands mirror each other about the vertical middle,
    // x becoming 31 - x: red at (8, 8) pairs with green at (23, 8).
    const struct {
        const char* what;
        int x, y;
        COLORREF colour;
    } samples[] = {
        {"red hand, upper left", 1, 1, red},
        {"red hand, halfway", 8, 8, red},
        {"red hand, at the middle", 15, 14, red},
        {"green hand, upper right", 30, 1, green},
        {"green hand, halfway", 23, 8, green},
        {"green hand, at the middle", 16, 14, green},
        {"between the hands", 15, 4, black},
        {"outside the hands", 1, 12, black},
        {"between the halves", 16, 16, black},
        {"frame, top left", 0, 17, grey},
        {"frame, top edge inner row", 16, 18, grey},
        {"frame, left edge", 1, 24, grey},
        {"frame, right edge", 30, 24, grey},
        {"frame, bottom right", 31, 30, grey},
        {"inside the frame, left margin", 2, 23, black},
        {"inside the frame, above the digits", 16, 19, black},
        {"first block", 5, 23, green},
        {"middle block", 15, 23, green},
        {"last block", 26, 23, green},
        {"first colon, upper dot", 10, 21, green},
        {"first colon, lower dot", 11, 26, green},
        {"first colon, between its dots", 10, 23, black},
        {"second colon, upper dot", 20, 22, green},
        {"gap before a colon", 9, 23, black},
        {"below the frame", 16, 31, black},
    };
    for (const auto& s : samples) {
        EXPECT_EQ(Hex(surface.At(s.x, s.y)), Hex(s.colour)) << s.what << " at " << s.x << "," << s.y;
    }
}

TEST(Resources, VersionRecordNamesTheProgramAndItsVersion) {
    char path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(nullptr, path, sizeof path), 0u);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    ASSERT_GT(size, 0u);
    // VerQueryValueA returns pointers into this buffer, so it has to outlive fixed and every value
    // read below.
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // MAKELONG takes the low word first. Version 1.2.3 would give 0x00010002 for the high part and
    // 0x00030000 for the low part, whose last word is a zero build number.
    const DWORD high = MAKELONG(TAVRIN_VERSION_MINOR, TAVRIN_VERSION_MAJOR), low = MAKELONG(0, TAVRIN_VERSION_PATCH);
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);

    const struct {
        const char* key;
        const char* value;
    } strings[] = {
        {"ProductName", "Tavrin"},
        {"FileDescription", "Tavrin event clock"},
        {"FileVersion", TAVRIN_VERSION_STRING},
        {"ProductVersion", TAVRIN_VERSION_STRING},
    };
    for (const auto& s : strings) {
        // The key holds language 0409 (US English) and code page 04E4, which is 1252, in
        // hexadecimal. It must match the string block in the version resource.
        const std::string query = std::string("\\StringFileInfo\\040904E4\\") + s.key;
        // Reset for each key, so that a failed lookup compares as an empty string rather than as
        // the previous value.
        char* value = nullptr;
        EXPECT_TRUE(VerQueryValueA(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &length)) << s.key;
        EXPECT_STREQ(value ? value : "", s.value) << s.key;
    }
}

// The process's activation context is what the loader made of the embedded manifest.
TEST(Resources, ManifestIsAppliedByTheLoader) {
    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION runLevel{};
    ASSERT_TRUE(QueryActCtxW(0, nullptr, nullptr, RunlevelInformationInActivationContext, &runLevel,
                             sizeof runLevel, nullptr));
    // As invoker means the program starts with its parent's rights and asks for no elevation.
    EXPECT_EQ(runLevel.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
    EXPECT_EQ(runLevel.UiAccess, 0u);

    WCHAR dpiAware[16] = L"";
    ASSERT_TRUE(QueryActCtxSettingsW(0, nullptr, L"http://schemas.microsoft.com/SMI/2005/WindowsSettings",
                                     L"dpiAware", dpiAware, 16, nullptr));
    EXPECT_STREQ(dpiAware, L"true");
    // This size is counted in characters, unlike the byte sizes given to QueryActCtxW. The
    // expected text needs 21 with its terminator.
    WCHAR dpiAwareness[32] = L"";
    ASSERT_TRUE(QueryActCtxSettingsW(0, nullptr, L"http://schemas.microsoft.com/SMI/2016/WindowsSettings",
                                     L"dpiAwareness", dpiAwareness, 32, nullptr));
    EXPECT_STREQ(dpiAwareness, L"PerMonitorV2, System");
    // The loader took the first value: each monitor's own scale, not the system's.
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()), DPI_AWARENESS_PER_MONITOR_AWARE);

    // Element records differ in size between Windows releases, so each identifier is looked
    // for anywhere in the returned block.
    alignas(8) unsigned char compatibility[1024];
    SIZE_T used = 0;
    ASSERT_TRUE(QueryActCtxW(0, nullptr, nullptr, CompatibilityInformationInActivationContext, compatibility,
                             sizeof compatibility, &used));
    const struct {
        const char* system;
        GUID id;
    } supported[] = {
        {"Vista", {0xe2011457, 0x1546, 0x43c5, {0xa5, 0xfe, 0x00, 0x8d, 0xee, 0xe3, 0xd3, 0xf0}}},
        {"7", {0x35138b9a, 0x5d96, 0x4fbd, {0x8e, 0x2d, 0xa2, 0x44, 0x02, 0x25, 0xf9, 0x3a}}},
        {"8", {0x4a2f28e3, 0x53b9, 0x4441, {0xba, 0x9c, 0xd6, 0x9d, 0x4a, 0x4a, 0x6e, 0x38}}},
        {"8.1", {0x1f676c76, 0x80e1, 0x4239, {0x95, 0xbb, 0x83, 0xd0, 0xf6, 0xd0, 0xda, 0x78}}},
        {"10 and 11", {0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}}},
    };
    // Built with an explicit length, because the block contains zero bytes and only the first
    // `used` bytes were written.
    const std::string block(reinterpret_cast<const char*>(compatibility), used);
    for (const auto& os : supported) {
        // The GUID is compared as its 16 bytes in memory, where 0xe2011457 is stored as 57 14 01
        // e2.
        const std::string id(reinterpret_cast<const char*>(&os.id), sizeof os.id);
        EXPECT_NE(block.find(id), std::string::npos) << "Windows " << os.system << " is not declared supported";
    }

    // The dependency on common controls 6 sends LoadLibrary to the side-by-side copy.
    HMODULE comctl = LoadLibraryA("comctl32.dll");
    ASSERT_NE(comctl, nullptr);
    char path[MAX_PATH] = "";
    // The path is read before FreeLibrary, after which the handle may no longer be valid. It is
    // then lowercased because strstr is case-sensitive; the side-by-side folder carries the
    // assembly's name, which a plain system directory path lacks.
    GetModuleFileNameA(comctl, path, sizeof path);
    FreeLibrary(comctl);
    CharLowerA(path);
    EXPECT_NE(std::strstr(path, "microsoft.windows.common-controls"), nullptr) << path;
}

}  // namespace
