// The owner-drawn colour button: it shows a colour and, when clicked, drops down a picker with
// an "Automatic" entry, a grid of 40 named colours and a "More Colors..." entry that opens the
// system colour dialog. The button tells its parent about the picking by WM_NOTIFY.
#pragma once

#include "windows/win.h"
#include "windows/atlwnd.h"

// Notification codes, sent in this order: DROPDOWN, [SELCHANGE,] CLOSEUP, SELENDOK or
// SELENDCANCEL.
const UINT COLORBTN_SELCHANGE = 0x8000;
const UINT COLORBTN_DROPDOWN = 0x8001;
const UINT COLORBTN_CLOSEUP = 0x8002;
const UINT COLORBTN_SELENDOK = 0x8003;
const UINT COLORBTN_SELENDCANCEL = 0x8004;

struct ColorButtonNotify {
    NMHDR hdr;
    BOOL valid;
    COLORREF color;
};

// The colour that stands for "Automatic".
const COLORREF kAutomaticColor = 0xFF000000;

struct ColorPaletteEntry {
    COLORREF color;
    const wchar_t* name;  // the cell's tooltip
};
const int kPaletteColorCount = 40;
extern const ColorPaletteEntry g_ColorPalette[kPaletteColorCount];

// The custom colours of the colour dialog, shared by every button while the module is loaded.
extern COLORREF g_CustomColors[16];

// Entries of the picker: 0 to 39 the palette cells, and these three.
const int kPickerNoEntry = -1;
const int kPickerMoreColors = -2;
const int kPickerAutomatic = -3;

// The entry the arrow keys move to from `hot` (delta -1 Left, -8 Up, +1 Right, +8 Down),
// skipping a text entry that is hidden.
int NextPickerEntry(int hot, int delta, bool automaticShown, bool moreColorsShown);

class CColorButton : public CWindowImpl<CColorButton, CWindow, CWinTraits<0x56000000, 0>> {
public:
    CColorButton();
    ~CColorButton() override;
    CColorButton(const CColorButton&) = delete;
    CColorButton& operator=(const CColorButton&) = delete;

    COLORREF GetColor() const { return m_Color; }
    void SetColor(COLORREF color);

    // The entry under a point of the picker's client area.
    int HitTest(POINT point) const;
    // The picker's window while it is open.
    HWND GetPickerWindow() const { return m_Picker.m_hWnd; }
    int GetHotEntry() const { return m_HotEntry; }
    int GetChosenEntry() const { return m_ChosenEntry; }

    BEGIN_MSG_MAP(CColorButton)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    MESSAGE_HANDLER(OCM_DRAWITEM, OnDrawItem)
    MESSAGE_HANDLER(OCM_COMMAND, OnReflectedCommand)
    ALT_MSG_MAP(1)
    MESSAGE_HANDLER(WM_PAINT, OnPickerPaint)
    MESSAGE_HANDLER(WM_QUERYNEWPALETTE, OnPickerQueryNewPalette)
    MESSAGE_HANDLER(WM_PALETTECHANGED, OnPickerPaletteChanged)
    END_MSG_MAP()

private:
    LRESULT OnMouseMove(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnMouseLeave(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnDrawItem(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnReflectedCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnPickerPaint(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnPickerQueryNewPalette(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnPickerPaletteChanged(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);

    BOOL DrawButton(const DRAWITEMSTRUCT& item);
    void ShowPicker();
    bool RunPicker();
    void ReadPickerColors();
    bool CreatePickerResources();
    void FreePickerResources();
    HWND CreatePickerToolTip();
    void LayoutPicker();
    RECT PickerLimits() const;
    void RunPickerLoop(HWND toolTip);
    void HandlePickerKey(WPARAM key);
    void MoveHotEntry(int delta);
    void SelectEntry(int entry);
    void RedrawEntry(int entry);
    void DrawEntry(HDC dc, int entry);
    RECT EntryRect(int entry) const;
    bool ChooseMoreColors();
    void SendNotify(UINT code);
    bool HasAutomaticEntry() const { return m_AutomaticText != nullptr && *m_AutomaticText; }
    bool HasMoreColorsEntry() const { return m_MoreColorsText != nullptr && *m_MoreColorsText; }

    COLORREF m_Color;
    COLORREF m_AutomaticColor;
    wchar_t* m_AutomaticText;
    wchar_t* m_MoreColorsText;
    BOOL m_MouseOver = FALSE;
    CContainedWindow m_Picker;
    int m_Columns = 8;
    int m_Rows = 5;
    int m_ColorCount = kPaletteColorCount;
    HFONT m_PickerFont = nullptr;
    HPALETTE m_Palette = nullptr;
    COLORREF m_PickedColor = 0;
    int m_Margins[4] = {0, 0, 0, 0};
    RECT m_MoreColorsRect{};
    RECT m_AutomaticRect{};
    RECT m_GridRect{};
    BOOL m_FlatMenu = FALSE;
    SIZE m_BoxSize{18, 18};
    int m_HotEntry = kPickerNoEntry;
    int m_ChosenEntry = kPickerNoEntry;
    BOOL m_PickerResult = FALSE;
    COLORREF m_MenuColor = 0;
    COLORREF m_HighlightColor = 0;
    COLORREF m_HotFillColor = 0;
    COLORREF m_ChosenFillColor = 0;
    COLORREF m_HighlightTextColor = 0;
    COLORREF m_MenuTextColor = 0;
};
