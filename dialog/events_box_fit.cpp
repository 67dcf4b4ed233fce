// Widens the Events dialog's controls that the screen's scale leaves too small for their text, and the dialog with them.
//
// The template is laid out in dialog units, which follow the dialog font, while scroll bars
// and button edges follow the screen's scale; the two grow apart at other scales, and the
// font itself grows in steps. So the set-up measures what each control must show and grows
// the ones short of it, to the right and downwards. A grown control pushes what stands to
// its right or below it just far enough to keep a small gap (no gap where there was none),
// a label moves with the list under it, and group boxes and the dialog grow to hold it all.
// First, controls that the template makes touch but that the rounding to pixels overlaps
// are parted again.
#include "events_box_fit.h"
#include "events_dialog.h"
#include <algorithm>
#include <vector>

namespace {

// One child control: its rectangle in the dialog's client area as the template made it and
// as the fit leaves it, and the control it moves with (a label, its list), or -1.
struct Child {
    HWND Window;
    RECT Before, After;
    bool GroupBox;
    int Leader;
};

// The smallest gap kept between controls that the growth brings together, in dialog units.
constexpr int KeptGap = 2;
// A value list draws its row one pixel in from its left edge.
constexpr int RowIndent = 1;
// A label belongs to the control whose top lies at most this far below it, in dialog units.
constexpr int LabelReach = 2;

bool IsClass(HWND control, const wchar_t* name) {
    wchar_t cls[16] = L"";
    GetClassNameW(control, cls, 16);
    return lstrcmpiW(cls, name) == 0;
}

bool IsGroupBox(HWND control) {
    return IsClass(control, L"Button") && (GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

// The size of a text on one line in the control's own font.
SIZE TextSize(HDC dc, const wchar_t* text, UINT format) {
    RECT r = {0, 0, 0, 0};
    DrawTextW(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE | format);
    return {r.right - r.left, r.bottom - r.top};
}

// The widest row of a list box.
LONG WidestRow(HWND list, HDC dc) {
    LONG widest = 0;
    const int rows = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int r = 0; r < rows; ++r) {
        wchar_t row[128] = L"";
        if (SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(r), 0) >= LRESULT(sizeof row / sizeof row[0])) continue;
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(row));
        widest = std::max(widest, TextSize(dc, row, DT_NOPREFIX).cx);
    }
    return widest;
}

// The client size that the control needs to show its text whole: a label its text; a push
// button its text inside the raised edge and the focus frame; a group box its caption and
// half a line either side; a value list its widest row, which it shows once scrolled
// there, and one row's height. The zone list scrolls its rows sideways, so it needs only a
// row's height, and its scrolling width is made to reach the end of its widest row.
SIZE Need(HWND control) {
    SIZE need = {0, 0};
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    wchar_t text[64] = L"";
    GetWindowTextW(control, text, 64);
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    const int id = GetDlgCtrlID(control);
    if (IsClass(control, L"Static")) {
        need = TextSize(dc, text, 0);
    } else if (IsClass(control, L"Button")) {
        need = TextSize(dc, text, 0);
        need.cx += (style & BS_TYPEMASK) == BS_GROUPBOX ? need.cy : 4 * GetSystemMetrics(SM_CXEDGE);
    } else if (IsClass(control, L"ListBox") && id >= IdMonthList && id <= IdZoneList) {
        need.cy = static_cast<LONG>(SendMessageW(control, LB_GETITEMHEIGHT, 0, 0));
        const LONG widest = WidestRow(control, dc) + RowIndent;
        if (style & WS_HSCROLL) SendMessageW(control, LB_SETHORIZONTALEXTENT, std::max<LONG>(ZoneListExtent, widest), 0);
        else need.cx = widest;
    }
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return need;
}

// The gap to keep between two edges that were `before` apart.
LONG Kept(LONG before, LONG least) { return std::min(before, least); }

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom && !EqualRect(&inner, &outer);
}

// Shifts a child and the children that move with it.
void Shift(std::vector<Child>& children, size_t i, LONG dx, LONG dy) {
    for (size_t k = 0; k < children.size(); ++k) {
        if (k != i && children[k].Leader != static_cast<int>(i)) continue;
        OffsetRect(&children[k].After, dx, dy);
    }
}

// One pass along an axis (x when `across`, else y): each control stays at least the kept gap
// past every control before it in the same row (or column), and each group box holds what
// it held. True when something moved.
bool Settle(std::vector<Child>& children, bool across, LONG least) {
    auto start = [across](const RECT& r) -> LONG { return across ? r.left : r.top; };
    auto end = [across](const RECT& r) -> LONG { return across ? r.right : r.bottom; };
    auto sideStart = [across](const RECT& r) -> LONG { return across ? r.top : r.left; };
    auto sideEnd = [across](const RECT& r) -> LONG { return across ? r.bottom : r.right; };
    bool moved = false;
    for (size_t c = 0; c < children.size(); ++c) {
        Child& child = children[c];
        for (size_t p = 0; p < children.size(); ++p) {
            const Child& before = children[p];
            if (p == c || child.Leader >= 0 || before.Leader == static_cast<int>(c)) continue;
            const bool inLine = sideStart(before.Before) <= sideEnd(child.Before) &&
                                sideStart(child.Before) <= sideEnd(before.Before);
            if (child.GroupBox && Inside(before.Before, child.Before)) {
                const LONG want = end(before.After) + Kept(end(child.Before) - end(before.Before), least);
                if (end(child.After) < want) {
                    (across ? child.After.right : child.After.bottom) = want;
                    moved = true;
                }
            } else if (inLine && end(before.Before) <= start(child.Before)) {
                const LONG want = end(before.After) + Kept(start(child.Before) - end(before.Before), least);
                if (start(child.After) < want) {
                    const LONG by = want - start(child.After);
                    Shift(children, c, across ? by : 0, across ? 0 : by);
                    moved = true;
                }
            }
        }
    }
    return moved;
}

// A child's rectangle in the dialog's client area.
RECT PlacedRect(HWND dialog, HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The platform rounds each control's position and size from dialog units on their own, so
// at a font whose units are not whole pixels two controls that the template makes touch can
// overlap by a pixel. The one to the left (or above) gives up the overlap.
void SeparateTouchingControls(HWND dialog, SIZE unit) {
    for (HWND a = GetWindow(dialog, GW_CHILD); a; a = GetWindow(a, GW_HWNDNEXT)) {
        for (HWND b = GetWindow(dialog, GW_CHILD); b; b = GetWindow(b, GW_HWNDNEXT)) {
            if (a == b || IsGroupBox(a) || IsGroupBox(b)) continue;
            RECT ra = PlacedRect(dialog, a), rb = PlacedRect(dialog, b), both;
            if (!IntersectRect(&both, &ra, &rb)) continue;
            const LONG wide = both.right - both.left, high = both.bottom - both.top;
            if (wide < unit.cx && wide <= high && ra.left < rb.left && ra.right < rb.right) ra.right = rb.left;
            else if (high < unit.cy && high < wide && ra.top < rb.top && ra.bottom < rb.bottom) ra.bottom = rb.top;
            else continue;
            SetWindowPos(a, nullptr, 0, 0, ra.right - ra.left, ra.bottom - ra.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
}

// The dialog's children with their rectangles in its client area, each label led by the
// control that it stands over (at most `reach` pixels below it).
std::vector<Child> ReadChildren(HWND dialog, LONG reach) {
    std::vector<Child> children;
    for (HWND w = GetWindow(dialog, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        const RECT r = PlacedRect(dialog, w);
        children.push_back({w, r, r, IsGroupBox(w), -1});
    }
    for (Child& label : children) {
        if (!IsClass(label.Window, L"Static")) continue;
        for (size_t k = 0; k < children.size(); ++k) {
            const RECT& r = children[k].Before;
            if (children[k].GroupBox || IsClass(children[k].Window, L"Static")) continue;
            if (r.top >= label.Before.bottom && r.top <= label.Before.bottom + reach &&
                r.left < label.Before.right && label.Before.left < r.right)
                label.Leader = static_cast<int>(k);
        }
    }
    return children;
}

// Grows each child's rectangle to what it needs; true when any was too small.
bool GrowToNeeds(std::vector<Child>& children) {
    bool grown = false;
    for (Child& child : children) {
        RECT client;
        GetClientRect(child.Window, &client);
        const SIZE need = Need(child.Window);
        if (need.cx > client.right || need.cy > client.bottom) grown = true;
        child.After.right += std::max<LONG>(0, need.cx - client.right);
        child.After.bottom += std::max<LONG>(0, need.cy - client.bottom);
    }
    return grown;
}

// Moves the children to where the fit put them, and widens the dialog so that it keeps the
// margins that it had beyond them; the group boxes keep reaching as far towards its right
// edge as they did.
void ApplyFit(HWND dialog, std::vector<Child>& children, const RECT& gap) {
    RECT client;
    GetClientRect(dialog, &client);
    LONG wider = 0, taller = 0;
    for (const Child& c : children) {
        wider = std::max(wider, c.After.right + Kept(client.right - c.Before.right, gap.right) - client.right);
        taller = std::max(taller, c.After.bottom + Kept(client.bottom - c.Before.bottom, gap.bottom) - client.bottom);
    }
    for (Child& c : children)
        if (c.GroupBox) c.After.right = std::max(c.After.right, c.Before.right + wider);
    for (const Child& c : children) {
        if (EqualRect(&c.Before, &c.After)) continue;
        SetWindowPos(c.Window, nullptr, c.After.left, c.After.top, c.After.right - c.After.left,
                     c.After.bottom - c.After.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (wider > 0 || taller > 0) {
        RECT outer;
        GetWindowRect(dialog, &outer);
        SetWindowPos(dialog, nullptr, 0, 0, outer.right - outer.left + wider, outer.bottom - outer.top + taller,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(dialog, DM_REPOSITION, 0, 0);
    }
}

}  // namespace

void FitEventsBox(HWND dialog) {
    RECT gap = {0, 0, KeptGap, KeptGap}, reach = {0, 0, 0, LabelReach}, unit = {0, 0, 1, 1};
    MapDialogRect(dialog, &gap);
    MapDialogRect(dialog, &reach);
    MapDialogRect(dialog, &unit);
    SeparateTouchingControls(dialog, {unit.right, unit.bottom});
    std::vector<Child> children = ReadChildren(dialog, reach.bottom);
    if (!GrowToNeeds(children)) return;
    for (int round = 0; round < 64 && Settle(children, true, gap.right); ++round) {}
    for (int round = 0; round < 64 && Settle(children, false, gap.bottom); ++round) {}
    ApplyFit(dialog, children, gap);
}
