/*
 * Turns requests to open something into log lines and records, and answers folder queries from
 * environment variables. ShellExecuteW packs its arguments into a structure for ShellExecuteExW,
 * which checks them, stores a record and writes the line to the command line and debug output. The
 * records and the settings folder override sit in one shared state behind a mutex. An override
 * must be set before folders are asked for, since each query reads it afresh.
 */
#include "windows/shellsvc.h"

#include "editor/cmdline.h"
#include "runtime/wformat.h"
#include "windows/debugout.h"
#include "windows/sysinfo.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// The mutex guards both the records and settingsFolder. It is not recursive, so code holding it
// must not call another function here that locks it.
struct ShellState {
    std::mutex mutex;
    std::vector<PlvShellExecuteRecord> records;
    std::wstring settingsFolder;
};

ShellState& state()
{
    // The state is allocated once and never destroyed, so it can still be used while other static
    // objects are torn down at exit.
    static ShellState* s_state = new ShellState;
    return *s_state;
}

std::wstring str(LPCWSTR s)
{
    return s ? std::wstring(s) : std::wstring();
}

// A variable that is set but empty counts as unset. HOME=/home/u gives /home/u/.config, and with
// neither variable the answer is /tmp/.config.
std::wstring configHome()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg)
        return PlvFromUtf8(xdg);
    const char* home = std::getenv("HOME");
    return PlvFromUtf8(home && *home ? home : "/tmp") + L"/.config";
}

void makeFolders(const std::wstring& path)
{
    std::string p = PlvToUtf8(path);
    // Creates each parent before its child: "/a/b" makes "/a", then "/a/b". Starting at 1 skips
    // the root slash. The result of mkdir is ignored, so folders that already exist do no harm.
    for (size_t pos = 1; pos <= p.size(); ++pos) {
        if (pos == p.size() || p[pos] == '/') {
            const std::string part = p.substr(0, pos);
            mkdir(part.c_str(), 0700);
        }
    }
}

}  // namespace

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* pExecInfo)
{
    if (!pExecInfo || pExecInfo->cbSize != sizeof(SHELLEXECUTEINFOW) || !pExecInfo->lpFile ||
        !*pExecInfo->lpFile) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PlvShellExecuteRecord record{str(pExecInfo->lpVerb), str(pExecInfo->lpFile),
                                 str(pExecInfo->lpParameters), pExecInfo->nShow};
    if (record.verb.empty())
        record.verb = L"open";
    {
        ShellState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.records.push_back(record);
    }
    std::wstring line = L"[Shell] " + record.verb + L" " + record.file;
    if (!record.parameters.empty())
        line += L" " + record.parameters;
    PlvCmdLineEndLine();
    PlvCmdLineWrite(line + L"\n");
    OutputDebugStringW((L"\n" + line).c_str());
    // By Win32 convention an instance value above 32 means success.
    pExecInfo->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(42));
    if (pExecInfo->fMask & SEE_MASK_NOCLOSEPROCESS)
        pExecInfo->hProcess = nullptr;
    return TRUE;
}

HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters,
                        LPCWSTR lpDirectory, INT nShowCmd)
{
    SHELLEXECUTEINFOW info;
    // Clearing the structure leaves fMask at 0, so no process handle is asked for.
    std::memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    info.hwnd = hwnd;
    info.lpVerb = lpOperation;
    info.lpFile = lpFile;
    info.lpParameters = lpParameters;
    info.lpDirectory = lpDirectory;
    info.nShow = nShowCmd;
    if (!ShellExecuteExW(&info))
        return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(SE_ERR_FNF));
    return info.hInstApp;
}

std::vector<PlvShellExecuteRecord> PlvShellExecuteRecords()
{
    ShellState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.records;
}

void PlvClearShellExecuteRecords()
{
    ShellState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.records.clear();
}

HRESULT SHGetFolderPathW(HWND /*hwnd*/, int csidl, HANDLE /*hToken*/, DWORD /*dwFlags*/,
                         LPWSTR pszPath)
{
    if (!pszPath)
        return E_INVALIDARG;
    // Emptied first, so a failure further on leaves an empty string and not old contents.
    pszPath[0] = 0;
    std::wstring folder;
    // The mask strips flags such as CSIDL_FLAG_CREATE: 0x801a is looked up as 0x1a.
    switch (csidl & 0xFF) {
    case CSIDL_APPDATA: {
        ShellState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        folder = s.settingsFolder.empty() ? configHome() : s.settingsFolder;
        break;
    }
    case CSIDL_LOCAL_APPDATA: {
        const char* data = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        folder = data && *data ? PlvFromUtf8(data)
                               : PlvFromUtf8(home && *home ? home : "/tmp") + L"/.local/share";
        break;
    }
    case CSIDL_PERSONAL: {
        const char* home = std::getenv("HOME");
        folder = PlvFromUtf8(home && *home ? home : "/tmp");
        break;
    }
    default:
        return E_INVALIDARG;
    }
    // The caller's buffer must hold MAX_PATH characters, and the terminating zero takes one of
    // them.
    if (folder.size() >= MAX_PATH)
        return E_FAIL;
    if (csidl & CSIDL_FLAG_CREATE)
        makeFolders(folder);
    std::wmemcpy(pszPath, folder.c_str(), folder.size() + 1);
    return S_OK;
}

std::wstring PlvSettingsFolder(const std::wstring& applicationFolder)
{
    ShellState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // An override is returned as it stands, without the application folder; otherwise "App" gives,
    // say, /home/u/.config/App.
    if (!s.settingsFolder.empty())
        return s.settingsFolder;
    return configHome() + L"/" + applicationFolder;
}

void PlvSetSettingsFolder(const std::wstring& folder)
{
    ShellState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.settingsFolder = folder;
}
