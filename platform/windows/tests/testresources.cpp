// The resource table of the test program: the dialog templates the tests open by id.
#include "res/resources.h"
#include "windows/resource.h"

#include <vector>

namespace {

// Templates are kept as script text. The number that opens the text is the id under which the
// table below lists it.
const char kModalDialog[] = R"(300 DIALOGEX 0, 0, 160, 60
STYLE DS_SETFONT | DS_MODALFRAME | DS_FIXEDSYS | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Modal"
FONT 10, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    LTEXT           "Status:", 1234, 6, 5, 98, 9
    EDITTEXT        1300, 6, 20, 60, 12, ES_AUTOHSCROLL
    DEFPUSHBUTTON   "OK", IDOK, 50, 40, 50, 14
    PUSHBUTTON      "Cancel", IDCANCEL, 104, 40, 50, 14
END
)";

// The label's quote is not closed, so the control line cannot be read as a complete statement.
const char kBrokenDialog[] = R"(301 DIALOGEX 0, 0, 160, 60
STYLE WS_POPUP
BEGIN
    LTEXT "unterminated, 1, 2, 3, 4, 5
END
)";

// The MENU line refers to kMenu by its id, 500, so both entries have to be in the table.
const char kResizableDialog[] = R"(302 DIALOGEX 0, 0, 100, 80
STYLE DS_SETFONT | DS_FIXEDSYS | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME
CAPTION "Resizable"
MENU 500
FONT 10, "MS Shell Dlg"
BEGIN
    CONTROL         "", 1301, "Static", SS_BLACKFRAME, 0, 0, 100, 60
    LTEXT           "label", 1302, 2, 62, 60, 8
END
)";

// CPage1 names this template in its IDD. The sheet's SetTitle replaces the caption "General" on
// the tab.
const char kPage1[] = R"(303 DIALOGEX 0, 0, 150, 80
STYLE DS_SETFONT | WS_CHILD | WS_CAPTION
CAPTION "General"
FONT 8, "MS Shell Dlg"
BEGIN
    EDITTEXT        1500, 10, 10, 60, 12, ES_AUTOHSCROLL
    AUTOCHECKBOX    "Islands", 1501, 10, 30, 60, 10
END
)";

// CPage2's template, whose caption becomes the tab text. The image strip also uses 304, which does
// not clash because ids are looked up within a resource type.
const char kPage2[] = R"(304 DIALOGEX 0, 0, 160, 90
STYLE DS_SETFONT | WS_CHILD | WS_CAPTION
CAPTION "Accuracy and Boundary"
FONT 8, "MS Shell Dlg"
BEGIN
    EDITTEXT        1600, 10, 10, 60, 12, ES_NUMBER
END
)";

// In a raw string, \t stays a backslash and a letter, to be interpreted by whoever reads the
// script.
const char kMenu[] = R"(500 MENU
BEGIN
    POPUP "&Edit"
    BEGIN
        MENUITEM "Add all to the list", 32777
        MENUITEM SEPARATOR
        MENUITEM "Select all\tCtrl+A", 1325
        MENUITEM "Remove from the list", 1310, GRAYED
    END
    POPUP "E&xport"
    BEGIN
        MENUITEM "Copy to the clipboard", 32795
    END
END
)";

// These keys send the same command ids as the menu items: Ctrl+A gives 1325, just as "Select all"
// does.
const char kAccelerators[] = R"(501 ACCELERATORS
BEGIN
    "C", 32795, VIRTKEY, CONTROL
    VK_DELETE, 1310, VIRTKEY
    "A", 1325, VIRTKEY, CONTROL
END
)";

// A cursor without its hot-spot line's end, and a bitmap that is not a PNG.
const char kBrokenCursor[] = "PLVCURSOR 1 1";
const char kNotAPicture[] = "GIF89a";

}  // namespace

// The test program's own entries, then the module's windowing resources as the module has them.
extern "C" __attribute__((visibility("default"))) const PlvResourceTable* PlvGetResources()
{
    // The lambda runs on the first call only; later calls return the same table.
    static const PlvResourceTable* table = [] {
        // Kept for the life of the program, since the returned table points into this vector. Each
        // size leaves out the closing zero of its text.
        auto* entries = new std::vector<PlvResource>{
            {RT_DIALOG, MAKEINTRESOURCEW(300), 0, kModalDialog, sizeof kModalDialog - 1},
            {RT_DIALOG, MAKEINTRESOURCEW(301), 0, kBrokenDialog, sizeof kBrokenDialog - 1},
            {RT_GROUP_CURSOR, MAKEINTRESOURCEW(390), 0, kBrokenCursor, sizeof kBrokenCursor - 1},
            {RT_BITMAP, MAKEINTRESOURCEW(391), 0, kNotAPicture, sizeof kNotAPicture - 1},
            {RT_MENU, MAKEINTRESOURCEW(500), 0, kMenu, sizeof kMenu - 1},
            {RT_DIALOG, MAKEINTRESOURCEW(302), 0, kResizableDialog, sizeof kResizableDialog - 1},
            {RT_DIALOG, MAKEINTRESOURCEW(303), 0, kPage1, sizeof kPage1 - 1},
            {RT_DIALOG, MAKEINTRESOURCEW(304), 0, kPage2, sizeof kPage2 - 1},
            {RT_ACCELERATOR, MAKEINTRESOURCEW(501), 0, kAccelerators, sizeof kAccelerators - 1},
        };
        // Must come before size and data are taken, because growing the vector can move its
        // elements.
        AddWindowResources(*entries);
        return new PlvResourceTable{(DWORD)entries->size(), entries->data()};
    }();
    return table;
}
