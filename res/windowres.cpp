// The module's windowing resources: dialog templates, the progress animation's ten PNG frames,
// the list control's image strip and cursors, and the results dialog's icon. The pictures are
// drawn by images/draw_images.py; the cursors carry their hot spots in front of the PNG.
#include "res/resources.h"

#ifndef PLANIVO_RES_IMAGES
#error "PLANIVO_RES_IMAGES must name the folder of the pictures"
#endif

// Two steps are needed because # does not expand its argument. With PLANIVO_RES_IMAGES defined as
// pics, PLV_RES_STR gives "pics", while PLV_RES_STR2 alone would give the macro's own name. The
// folder is therefore defined without quotes.
#define PLV_RES_STR2(x) #x
#define PLV_RES_STR(x) PLV_RES_STR2(x)
#define PLV_IMAGE(file) PLV_RES_STR(PLANIVO_RES_IMAGES) "/" file

// Lays one picture between two labels. The prefix comes after the _begin label, so it counts as
// part of the resource's bytes and size.
#define PLV_EMBED(symbol, prefix, file)                                                            \
    ".balign 16\n" #symbol "_begin:\n" prefix ".incbin \"" PLV_IMAGE(file) "\"\n" #symbol "_end:"  \
                                                                           "\n"

// The trailing .previous returns the assembler to the section it was in; without it, whatever the
// compiler emits next would land in .rodata. The cursor prefixes are escaped twice so that the
// assembler turns \n into one newline byte: "PLVCURSOR 15 15" and its newline make 16 bytes, and
// the PNG data starts right behind them.
asm(".section .rodata\n" PLV_EMBED(plv_png130, "", "progress130.png") PLV_EMBED(
    plv_png131, "", "progress131.png") PLV_EMBED(plv_png132, "", "progress132.png")
        PLV_EMBED(plv_png133, "", "progress133.png") PLV_EMBED(plv_png134, "", "progress134.png")
            PLV_EMBED(plv_png135, "", "progress135.png") PLV_EMBED(plv_png136, "",
                                                                   "progress136.png")
                PLV_EMBED(plv_png137, "", "progress137.png") PLV_EMBED(plv_png138, "",
                                                                       "progress138.png")
                    PLV_EMBED(plv_png139, "", "progress139.png") PLV_EMBED(plv_bmp304, "",
                                                                           "imagestrip304.png")
                        PLV_EMBED(plv_cur302, ".ascii \"PLVCURSOR 15 15\\n\"\n", "divider302.png")
                            PLV_EMBED(plv_cur303, ".ascii \"PLVCURSOR 6 0\\n\"\n", "hand303.png")
                                PLV_EMBED(plv_ico128, "", "results128.png") ".previous\n");

// The labels are declared as arrays so that their names stand for addresses. Declared as pointers,
// the first bytes of a picture would be read as an address. The C linkage keeps the names as the
// assembler text spells them.
#define PLV_DECLARE(symbol) extern "C" const unsigned char symbol##_begin[], symbol##_end[];
PLV_DECLARE(plv_png130)
PLV_DECLARE(plv_png131)
PLV_DECLARE(plv_png132)
PLV_DECLARE(plv_png133)
PLV_DECLARE(plv_png134)
PLV_DECLARE(plv_png135)
PLV_DECLARE(plv_png136)
PLV_DECLARE(plv_png137)
PLV_DECLARE(plv_png138)
PLV_DECLARE(plv_png139)
PLV_DECLARE(plv_bmp304)
PLV_DECLARE(plv_cur302)
PLV_DECLARE(plv_cur303)
PLV_DECLARE(plv_ico128)

namespace {

// The progress dialog: status caption, status text, elapsed time, and the hidden frame that
// marks where the animation is drawn.
const char kProgressDialog[] = R"(206 DIALOGEX 0, 0, 178, 35
STYLE DS_SETFONT | DS_MODALFRAME | DS_FIXEDSYS | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "PLANIVO"
FONT 10, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    CONTROL         "", 1232, "Static", SS_BLACKFRAME | NOT WS_VISIBLE, 116, 5, 51, 25
    LTEXT           "Status:", 1234, 6, 5, 98, 9
    LTEXT           "", 1236, 6, 13, 98, 9
    LTEXT           "", 1238, 6, 21, 98, 9
END
)";

// The results dialog: the area list, the summary label and the totals list.
const char kResultsDialog[] = R"(208 DIALOGEX 0, 0, 149, 193
STYLE DS_SETFONT | DS_FIXEDSYS | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME
CAPTION "PLANIVO"
FONT 10, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    CONTROL         "", 1248, "GeometryList", WS_TABSTOP, 0, 0, 149, 119
    LTEXT           "Summary info:", 1108, 3, 120, 129, 8
    CONTROL         "", 1249, "ReportList", WS_TABSTOP, 0, 129, 149, 50
END
)";

// The info window that follows the cursor.
const char kInfoWindow[] = R"(210 DIALOGEX 0, 0, 58, 33
STYLE DS_SETFONT | DS_FIXEDSYS | WS_CHILD | WS_VISIBLE | WS_BORDER
EXSTYLE WS_EX_TOOLWINDOW
FONT 10, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    CTEXT           "Current area:", 1066, 0, 0, 58, 8, SS_CENTERIMAGE, WS_EX_TRANSPARENT
    CTEXT           "Static", 1246, 0, 6, 58, 10, SS_CENTERIMAGE
    CTEXT           "Perimeter:", 1067, 0, 16, 58, 8, SS_CENTERIMAGE, WS_EX_TRANSPARENT
    CTEXT           "Static", 1247, 0, 22, 58, 10, SS_CENTERIMAGE
END
)";

// The size is the distance between the two labels, so a picture can be replaced by a larger or
// smaller one without a change here.
PlvResource Bytes(LPCWSTR type, WORD id, const unsigned char* begin, const unsigned char* end)
{
    return PlvResource{type, MAKEINTRESOURCEW(id), 0, begin, static_cast<DWORD>(end - begin)};
}

}  // namespace

void AddWindowResources(std::vector<PlvResource>& table)
{
    table.push_back(TextResource(RT_DIALOG, 206, kProgressDialog));
    table.push_back(TextResource(RT_DIALOG, 208, kResultsDialog));
    table.push_back(TextResource(RT_DIALOG, 210, kInfoWindow));
    // The rows must stay in id order, because the loop below derives the id from the row number:
    // row 3 becomes 130 + 3 = 133 and has to hold the bytes of progress133.png.
    const unsigned char* frames[10][2] = {
        {plv_png130_begin, plv_png130_end}, {plv_png131_begin, plv_png131_end},
        {plv_png132_begin, plv_png132_end}, {plv_png133_begin, plv_png133_end},
        {plv_png134_begin, plv_png134_end}, {plv_png135_begin, plv_png135_end},
        {plv_png136_begin, plv_png136_end}, {plv_png137_begin, plv_png137_end},
        {plv_png138_begin, plv_png138_end}, {plv_png139_begin, plv_png139_end}};
    for (int i = 0; i < 10; ++i)
        table.push_back(Bytes(L"PNG_DATA", static_cast<WORD>(130 + i), frames[i][0], frames[i][1]));
    // The strip is listed as a bitmap although its bytes are a PNG file, so whatever loads it has
    // to accept PNG data under this type.
    table.push_back(Bytes(RT_BITMAP, 304, plv_bmp304_begin, plv_bmp304_end));
    table.push_back(Bytes(RT_GROUP_CURSOR, 302, plv_cur302_begin, plv_cur302_end));
    table.push_back(Bytes(RT_GROUP_CURSOR, 303, plv_cur303_begin, plv_cur303_end));
    // Id 128 is also used by the accelerator table of AddResultsResources; the differing types
    // keep the two entries apart.
    table.push_back(Bytes(RT_GROUP_ICON, 128, plv_ico128_begin, plv_ico128_end));
}
