// The dialog templates of the two settings pages. Their texts are placeholders: the pages put
// the texts of the run's language on every control when they are made.
#include "res/resources.h"

namespace {

// "General Settings": area, index, text, table and layer settings.
const char kGeneralSettingsPage[] = R"plv(215 DIALOGEX 0, 0, 340, 165
STYLE WS_CHILD | WS_CAPTION | DS_SETFONT | DS_FIXEDSYS
CAPTION "Area and text"
FONT 10, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    GROUPBOX        "Area", 1164, 4, 3, 163, 111, WS_GROUP
    EDITTEXT        1110, 11, 50, 60, 12, ES_CENTER | ES_AUTOHSCROLL
    LTEXT           "Unit name (area)", 1060, 76, 52, 88, 8
    EDITTEXT        1020, 11, 80, 60, 12, ES_CENTER | ES_AUTOHSCROLL
    LTEXT           "Decimal places", 1064, 76, 82, 88, 8
    AUTOCHECKBOX    "Suppress zeros", 1168, 11, 97, 152, 8
    GROUPBOX        "Index", 1144, 4, 115, 163, 46
    EDITTEXT        1250, 11, 127, 60, 12, ES_CENTER | ES_AUTOHSCROLL | WS_GROUP
    LTEXT           "Prefix", 1068, 76, 129, 88, 8
    EDITTEXT        1026, 11, 142, 60, 12, ES_CENTER | ES_AUTOHSCROLL
    LTEXT           "Initial value", 1072, 76, 144, 88, 8
    GROUPBOX        "Text", 1150, 172, 3, 163, 51
    AUTORADIOBUTTON "Current text style", 1172, 179, 14, 152, 8, WS_GROUP | WS_TABSTOP
    AUTORADIOBUTTON "Custom text height", 1254, 179, 24, 152, 8
    EDITTEXT        1030, 187, 35, 60, 12, ES_CENTER | ES_AUTOHSCROLL
    GROUPBOX        "Table", 1154, 172, 56, 163, 51
    AUTORADIOBUTTON "Current table style", 1130, 179, 67, 152, 8, WS_GROUP | WS_TABSTOP
    AUTORADIOBUTTON "Custom text height", 1136, 179, 77, 152, 8
    EDITTEXT        1252, 187, 88, 60, 12, ES_CENTER | ES_AUTOHSCROLL
    GROUPBOX        "Layer", 1128, 172, 109, 163, 52
    AUTORADIOBUTTON "Current layer", 1194, 179, 121, 152, 8, WS_GROUP | WS_TABSTOP
    AUTORADIOBUTTON "Custom layer", 1198, 179, 131, 152, 8
    EDITTEXT        1102, 187, 142, 108, 12, ES_CENTER | ES_AUTOHSCROLL
    EDITTEXT        1111, 11, 65, 60, 12, ES_CENTER | ES_AUTOHSCROLL
    LTEXT           "Unit name (perimeter)", 1061, 76, 67, 88, 8
    AUTOCHECKBOX    "Drawing units", 1169, 11, 14, 152, 8
    COMBOBOX        1069, 20, 34, 115, 128, CBS_DROPDOWNLIST | CBS_DISABLENOSCROLL | WS_VSCROLL
    LTEXT           "Units:", 1062, 20, 24, 142, 8
END
)plv";

// "Accuracy and Boundary": tolerance, boundary, spline and colour settings.
const char kAccuracyPage[] = R"plv(204 DIALOGEX 0, 0, 340, 165
STYLE WS_CHILD | WS_CAPTION | DS_SETFONT | DS_FIXEDSYS
CAPTION "Processing and boundary"
FONT 10, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    GROUPBOX        "Tolerance", 1140, 4, 3, 163, 54
    AUTORADIOBUTTON "Automatic", 1122, 11, 15, 152, 8, WS_GROUP | WS_TABSTOP
    AUTORADIOBUTTON "Custom", 1124, 11, 25, 152, 8
    EDITTEXT        1015, 18, 37, 60, 12, ES_CENTER | ES_AUTOHSCROLL
    GROUPBOX        "Boundary", 1118, 4, 58, 163, 54
    AUTOCHECKBOX    "Islands", 1158, 11, 70, 152, 8, WS_GROUP
    LTEXT           "Width", 1052, 11, 80, 152, 8
    EDITTEXT        1048, 18, 92, 60, 12, ES_CENTER | ES_AUTOHSCROLL
    GROUPBOX        "Splines", 1134, 4, 113, 163, 48
    AUTORADIOBUTTON "Standard", 1220, 11, 125, 152, 8, WS_GROUP | WS_TABSTOP
    AUTORADIOBUTTON "Accelerated", 1226, 11, 135, 152, 8
    GROUPBOX        "Color", 1148, 172, 3, 163, 63
    AUTORADIOBUTTON "Current", 1142, 180, 14, 152, 8, WS_GROUP | WS_TABSTOP
    AUTORADIOBUTTON "Random", 1190, 180, 24, 152, 8
    AUTORADIOBUTTON "Favorite", 1174, 180, 34, 152, 8
    PUSHBUTTON      "", 1058, 190, 45, 60, 12
END
)plv";

}  // namespace

// The ids given here repeat the numbers that open the two script texts, 215 and 204, so a page is
// renumbered in both places. TextResource measures the text with strlen and keeps the pointer it
// is given, which works because both arrays have static storage.
void AddSettingsResources(std::vector<PlvResource>& table)
{
    // Order matters in this template as much as position. Radio buttons exclude one another from
    // one WS_GROUP to the next: 1172 and 1254 form the text choice, which ends where 1130 starts
    // the table choice, and 1194 ends that one in turn. The perimeter unit field 1111 stands at y
    // = 65, between 1110 at 50 and 1020 at 80, but comes late in the list, so in tab order it
    // follows the layer field 1102.
    table.push_back(TextResource(RT_DIALOG, 215, kGeneralSettingsPage));
    // This page has the same 340 by 165 size as the other. Its three choices are 1122 and 1124,
    // ended by the WS_GROUP of checkbox 1158, then 1220 and 1226, then 1142, 1190 and 1174.
    // Without the WS_GROUP on 1142, picking a colour would clear the spline choice, since
    // automatic radio buttons clear the others of their group.
    table.push_back(TextResource(RT_DIALOG, 204, kAccuracyPage));
}
