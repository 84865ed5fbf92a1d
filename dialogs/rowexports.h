// The three exports of the results dialog's rows: the clipboard (rows aligned with tabs), a
// text file (the same) and a CSV file, each file chosen in a save dialog that asks before it
// replaces one.
#pragma once

#include "dialogs/resultrows.h"

#include "windows/wintypes.h"

#include <string>

enum ExportFormat {
    EXPORT_TXT = 0,
    EXPORT_CSV = 1,
};

// What goes on the clipboard: the aligned rows, CR LF between them.
std::wstring ClipboardText(const RowTable& table);

// What a file of the format holds, as UTF-8 without a byte-order mark, CR LF between the
// lines and none after the last.
std::string ExportFileBytes(const RowTable& table, ExportFormat format);

// Puts the rows on the clipboard and says so; a clipboard that refuses them is reported.
void ExportRowsToClipboard(const RowTable& table, HWND owner);

// Asks for a file of the format (a cancel ends the export) and writes the rows into it whole;
// a file that cannot be written is reported and an older file of that name stays as it was.
// True when the file was written.
bool ExportRowsToFile(const RowTable& table, ExportFormat format, HWND owner);
