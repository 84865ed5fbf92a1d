// The colour and file dialogs, answered by their handlers.
#include "windows/commdlg.h"

#include "runtime/wformat.h"
#include "windows/msgbox.h"

#include <sys/stat.h>

#include <mutex>
#include <string>

namespace {

// Answers the colour and file dialogs through handlers that the host or a test installs. The
// setters store a handler under g_mutex; a dialog call copies it out under that lock and runs it
// after the lock is released, so a handler may itself install another one. Open and save share
// FileDialog, which completes the name, checks its size and fills the caller's struct. Failures
// leave a per-thread code for CommDlgExtendedError.
std::mutex g_mutex;
std::function<bool(CHOOSECOLORW&)> g_color;
std::function<std::wstring(const OPENFILENAMEW&, bool)> g_file;
// Both dialog functions reset this to 0 on entry, so FALSE with 0 here means Cancel, and a nonzero
// code means a bad argument or a short buffer.
thread_local DWORD t_error = 0;

bool Exists(const std::wstring& path)
{
    struct stat info;
    return ::stat(PlvToUtf8(path).c_str(), &info) == 0;
}

BOOL FileDialog(LPOPENFILENAMEW ofn, bool save)
{
    t_error = 0;
    if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) {
        t_error = CDERR_GENERALCODES + 2;
        return FALSE;
    }
    std::function<std::wstring(const OPENFILENAMEW&, bool)> handler;
    {
        std::lock_guard<std::mutex> g(g_mutex);
        handler = g_file;
    }
    std::wstring path;
    size_t nameStart = 0, dot = std::wstring::npos;
    bool hasExtension = false;
    for (;;) {
        path = handler ? handler(*ofn, save) : std::wstring();
        if (path.empty())
            return FALSE;
        const size_t slash = path.find_last_of(L"/\\");
        nameStart = slash == std::wstring::npos ? 0 : slash + 1;
        dot = path.find_last_of(L'.');
        // The dot must lie after the first character of the name: in /tmp/.profile both nameStart
        // and dot are 5, so there is no extension. A dot in a directory name is ignored too.
        hasExtension = dot != std::wstring::npos && dot > nameStart;
        if (!hasExtension && ofn->lpstrDefExt && *ofn->lpstrDefExt) {
            path += L".";
            path += ofn->lpstrDefExt;
            dot = path.find_last_of(L'.');
            hasExtension = true;
        }
        if (!save || !(ofn->Flags & OFN_OVERWRITEPROMPT) || !Exists(path))
            break;
        // As the platform's save dialog asks; "No" keeps the dialog open for another name.
        const std::wstring text =
            path.substr(nameStart) + L" already exists.\nDo you want to replace it?";
        if (MessageBoxW(ofn->hwndOwner, text.c_str(), L"Confirm Save As",
                        MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES)
            break;
    }
    if (path.size() + 1 > ofn->nMaxFile) {
        // The caller learns how much room the name needs, as on the platform.
        t_error = FNERR_BUFFERTOOSMALL;
        if (ofn->nMaxFile >= 2)
            *(WORD*)ofn->lpstrFile = (WORD)(path.size() + 1);
        return FALSE;
    }
    std::copy(path.begin(), path.end(), ofn->lpstrFile);
    ofn->lpstrFile[path.size()] = 0;
    ofn->nFileOffset = (WORD)nameStart;
    // For /tmp/a.txt the offsets are 5 for the name and 7 for the extension; without an extension
    // the offset points at the terminating zero.
    ofn->nFileExtension = hasExtension ? (WORD)(dot + 1) : (WORD)path.size();
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle) {
        std::wstring title = path.substr(nameStart);
        size_t n = std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1);
        std::copy(title.begin(), title.begin() + n, ofn->lpstrFileTitle);
        ofn->lpstrFileTitle[n] = 0;
    }
    return TRUE;
}

}  // namespace

BOOL ChooseColorW(LPCHOOSECOLORW cc)
{
    t_error = 0;
    if (!cc || cc->lStructSize != sizeof(CHOOSECOLORW) || !cc->lpCustColors) {
        t_error = CDERR_GENERALCODES + 1;
        return FALSE;
    }
    std::function<bool(CHOOSECOLORW&)> handler;
    {
        std::lock_guard<std::mutex> g(g_mutex);
        handler = g_color;
    }
    if (!(cc->Flags & CC_RGBINIT))
        cc->rgbResult = 0;
    // The handler works on a copy, so a Cancel leaves the caller's struct as it was, apart from
    // rgbResult, which is cleared without CC_RGBINIT.
    CHOOSECOLORW answer = *cc;
    if (!handler || !handler(answer))
        return FALSE;
    cc->rgbResult = answer.rgbResult & 0x00FFFFFF;
    return TRUE;
}

BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn)
{
    return FileDialog(ofn, false);
}
BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn)
{
    return FileDialog(ofn, true);
}
DWORD CommDlgExtendedError()
{
    return t_error;
}

void PlvSetColorDialogHandler(std::function<bool(CHOOSECOLORW&)> handler)
{
    std::lock_guard<std::mutex> g(g_mutex);
    g_color = std::move(handler);
}

void PlvSetFileDialogHandler(std::function<std::wstring(const OPENFILENAMEW&, bool)> handler)
{
    std::lock_guard<std::mutex> g(g_mutex);
    g_file = std::move(handler);
}
