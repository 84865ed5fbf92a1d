#include "dialogs/rowexports.h"

#include "shell/appdata.h"
#include "shell/messageboxes.h"
#include "shell/shellservices.h"

#include "runtime/rxdynlinker.h"
#include "windows/commdlg.h"
#include "windows/debugout.h"
#include "windows/fileservices.h"
#include "windows/wtlwnd.h"

#include <boost/locale/encoding_utf.hpp>

#include <sstream>

namespace {

const int kCopiedTextId = 10560;
const int kNotCopiedTextId = 10565;
const int kNotSavedTextId = 16010;
const int kRussianLocale = 1049;
const wchar_t kLineEnd[] = L"\r\n";

// The save dialog of one format: its title and the filter pairs of either language, which
// belong to the export and not to the text table.
struct SaveDialogLook {
    const wchar_t* extension;
    int titleTextId;
    // Descriptions and patterns separated by zeros, ended by two.
    const wchar_t* englishFilter;
    const wchar_t* russianFilter;
};

// The literals end in "\0", so that the filters end with two zeros.
const SaveDialogLook kSaveDialogs[] = {
    {L"txt", 16000, L"Normal text file (*.txt)\0*.txt\0All files (*.*)\0*.*\0",
     L"Текстовый файл (*.txt)\0*.txt\0Все файлы (*.*)\0*.*\0"},
    {L"csv", 16005, L"Spreadsheet (*.csv)\0*.csv\0All files (*.*)\0*.*\0",
     L"Электронная таблица (*.csv)\0*.csv\0Все файлы (*.*)\0*.*\0"},
};

std::wstring Text(int id)
{
    return g_AppData ? g_AppData->GetText(id) : std::wstring();
}

// The chosen file's name; empty when the user cancelled.
std::wstring AskForFile(ExportFormat format, HWND owner)
{
    const SaveDialogLook& look = kSaveDialogs[format];
    const bool russian = acrxProductLocale() == kRussianLocale;
    const std::wstring title = Text(look.titleTextId);
    // Replacing a file asks first; the path must exist, the file need not.
    CFileDialog dialog(FALSE, look.extension, nullptr,
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                       russian ? look.russianFilter : look.englishFilter, owner);
    dialog.m_ofn.lpstrTitle = title.c_str();
    if (dialog.DoModal(owner) != IDOK)
        return std::wstring();
    return dialog.m_szFileName;
}

}  // namespace

std::wstring ClipboardText(const RowTable& table)
{
    std::wostringstream text;
    WriteAlignedRows(text, table, kLineEnd);
    return text.str();
}

std::string ExportFileBytes(const RowTable& table, ExportFormat format)
{
    std::wostringstream text;
    if (format == EXPORT_CSV)
        WriteCsvRows(text, table, kLineEnd);
    else
        WriteAlignedRows(text, table, kLineEnd);
    return boost::locale::conv::utf_to_utf<char>(text.str());
}

void ExportRowsToClipboard(const RowTable& table, HWND owner)
{
    if (CopyToClipboard(ClipboardText(table)) == 100)
        ShowInfoTaskDialog(kCopiedTextId, boost::any(), owner);
    else
        ShowWarningBox(Text(kNotCopiedTextId));
}

bool ExportRowsToFile(const RowTable& table, ExportFormat format, HWND owner)
{
    const std::wstring path = AskForFile(format, owner);
    if (path.empty())
        return false;
    std::wstring problem;
    if (PlvReplaceFileContents(boost::locale::conv::utf_to_utf<char>(path),
                               ExportFileBytes(table, format), problem))
        return true;
    OutputDebugStringW((L"Export not saved: " + problem).c_str());
    ShowWarningBox(ReplaceAll(Text(kNotSavedTextId), L"$d1", path));
    return false;
}
