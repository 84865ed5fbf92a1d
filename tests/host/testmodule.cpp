// A small module that exercises the stand-in platform through the host the way the product
// does: entry points, commands, prompts, boxes from worker threads, task-dialog links, the
// clipboard, version information from its own resources, system variables.
#include "editor/aced.h"
#include "runtime/acrx.h"
#include "runtime/wformat.h"
#include "windows/win.h"
#include "windows/wndapi.h"

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

HINSTANCE g_instance = nullptr;
const ACHAR* const kGroup = L"PLV_HOST_TEST";

const char kVersionText[] = "FILEVERSION 9,8,7,0\n"
                            "TRANSLATION 0x0409 0x04B0\n"
                            "VALUE 040904B0 \"FileVersion\" \"9.8.7\"\n";

std::wstring moduleVersion()
{
    WCHAR path[MAX_PATH];
    if (GetModuleFileNameW(g_instance, path, MAX_PATH) == 0)
        return std::wstring();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    if (size == 0)
        return std::wstring();
    std::vector<BYTE> data(size);
    if (!GetFileVersionInfoW(path, handle, size, data.data()))
        return std::wstring();
    struct Translation {
        WORD language;
        WORD codePage;
    }* translation = nullptr;
    UINT len = 0;
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<LPVOID*>(&translation), &len) ||
        len < sizeof(Translation))
        return std::wstring();
    const std::wstring key = PlvFormat(L"\\StringFileInfo\\%04X%04X\\FileVersion",
                                       translation->language, translation->codePage);
    LPVOID value = nullptr;
    if (!VerQueryValueW(data.data(), key.c_str(), &value, &len) || !value)
        return std::wstring();
    return static_cast<const wchar_t*>(value);
}

void hello()
{
    acutPrintf(L"\n%s v. %s started...", L"Tester", moduleVersion().c_str());
    acutPrintf(L"\n[%5d|%-4s|%.2f|%%|%c]", 42, L"ab", 3.14159, L'Ж');
}

resbuf* onKeyword(const ACHAR* keyword)
{
    acutPrintf(L"\n<keyword %s>", keyword);
    return nullptr;
}

void select()
{
    PlvKwordCallback previous = nullptr;
    acedSSGetKwordCallbackPtr(&previous);
    acedSSSetKwordCallbackPtr(onKeyword);
    const ACHAR* prompts[2] = {L"Select objects or [SEttings/ABout]:", L""};
    ads_name ss = {0, 0};
    const int rc = acedSSGet(L"_:$:K", prompts, L"SEttings ABout _ SEttings ABout", nullptr, ss);
    acedSSSetKwordCallbackPtr(previous);
    Adesk::Int32 length = 0;
    acedSSLength(ss, &length);
    acutPrintf(L"\n<ssget %d, %d objects>", rc, length);
    if (rc == RTNORM)
        acedSSFree(ss);
}

void pickfirst()
{
    ads_name ss = {0, 0};
    const int rc = acedSSGet(L"_I", nullptr, nullptr, nullptr, ss);
    Adesk::Int32 length = 0;
    acedSSLength(ss, &length);
    acutPrintf(L"\n<pickfirst %d, %d objects>", rc == RTNORM ? 1 : 0, length);
    if (rc == RTNORM)
        acedSSFree(ss);
    acedSSSetFirst(nullptr, nullptr);
}

// A worker shows a box while the main thread polls the input for "tick" lines, as a modal
// message loop does; the pump is registered before the worker starts.
void workerBox()
{
    std::atomic<int> answer{0};
    {
        PlvInputPump pump([](const std::wstring& line) { return PlvFirstWord(line) == L"tick"; });
        std::thread worker([&] {
            answer = MessageBoxW(adsw_acadMainWnd(), L"Keep the result?", L"Tester Message",
                                 MB_YESNO | MB_ICONQUESTION);
        });
        while (answer.load() == 0) {
            std::wstring line;
            if (pump.tryTake(line))
                acutPrintf(L"\n<main took %s>", line.c_str());
            else
                Sleep(1);
        }
        worker.join();
    }
    acutPrintf(L"\n<box answered %d>", answer.load());
}

HRESULT onTaskNotify(HWND, UINT msg, WPARAM, LPARAM lParam, LONG_PTR)
{
    if (msg == TDN_HYPERLINK_CLICKED) {
        const std::wstring target = reinterpret_cast<const wchar_t*>(lParam);
        acutPrintf(L"\n<clicked %s>", target.c_str());
        SHELLEXECUTEINFOW info;
        std::memset(&info, 0, sizeof info);
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_FLAG_NO_UI;
        info.lpVerb = L"open";
        info.lpFile = target.c_str();
        info.nShow = SW_SHOWMAXIMIZED;
        ShellExecuteExW(&info);
    }
    return S_OK;
}

void task()
{
    TASKDIALOGCONFIG config;
    std::memset(&config, 0, sizeof config);
    config.cbSize = sizeof config;
    config.hInstance = g_instance;
    config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
    config.dwCommonButtons = TDCBF_CLOSE_BUTTON;
    config.pszWindowTitle = L"About Tester";
    config.pszMainIcon = TD_INFORMATION_ICON;
    config.pszMainInstruction = L"Tester for the host";
    config.pszContent = L"Website: <a href=\"https://example.com/tester\">example.com</a>\nMail: "
                        L"<a href=\"mailto:x@example.com\">write</a>";
    config.pfCallback = onTaskNotify;
    int button = 0;
    const HRESULT hr = TaskDialogIndirect(&config, &button, nullptr, nullptr);
    acutPrintf(L"\n<task %d, button %d>", hr == S_OK ? 1 : 0, button);
}

void clip()
{
    const std::wstring text = L"Copied\ttext";
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(mem), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(mem);
    if (!OpenClipboard(nullptr)) {
        GlobalFree(mem);
        return;
    }
    EmptyClipboard();
    const bool set = SetClipboardData(CF_UNICODETEXT, mem) != nullptr;
    CloseClipboard();
    acutPrintf(L"\n<clipboard %d>", set ? 1 : 0);
}

void point()
{
    ads_point pt;
    acedInitGet(0, L"Undo");
    const int rc = acedGetPoint(nullptr, L"\nPick internal point:", pt);
    if (rc == RTNORM)
        acutPrintf(L"\n<point %g,%g,%g>", pt[0], pt[1], pt[2]);
    else
        acutPrintf(L"\n<point rc %d>", rc);
}

void vars()
{
    resbuf rb;
    acedGetVar(L"INSUNITS", &rb);
    acutPrintf(L"\n<INSUNITS %d>", rb.resval.rint);
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    OutputDebugStringA(
        PlvToUtf8(PlvFormat(L"\nNum Threads: %d", info.dwNumberOfProcessors)).c_str());
    acutPrintf(L"\n<locale %d>", static_cast<int>(acrxProductLocale()));
}

// A window of the module's own: what is posted to it arrives while the command line waits.
const UINT kTestMessage = WM_USER + 7;

LRESULT testWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kTestMessage) {
        acutPrintf(L"\n<posted %d>", static_cast<int>(wParam));
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND g_testWindow = nullptr;

void post()
{
    if (!g_testWindow) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = testWindowProc;
        wc.hInstance = g_instance;
        wc.lpszClassName = L"PlvHostTestWindow";
        RegisterClassExW(&wc);
        g_testWindow = CreateWindowExW(0, L"PlvHostTestWindow", L"", 0, 0, 0, 10, 10,
                                       adsw_acadMainWnd(), nullptr, g_instance, nullptr);
    }
    HWND main = adsw_acadMainWnd();
    acutPrintf(L"\n<main window %d, view %d>", main && IsWindow(main) ? 1 : 0,
               adsw_acadDocWnd() && GetParent(adsw_acadDocWnd()) == main ? 1 : 0);
    PostMessageW(g_testWindow, kTestMessage, 42, 0);
}

void fail()
{
    throw std::runtime_error("deliberate failure");
}

void addCommand(const ACHAR* global, const ACHAR* local, AcRxFunctionPtr fn)
{
    acedRegCmds->addCommand(kGroup, global, local,
                            ACRX_CMD_MODAL | ACRX_CMD_USEPICKSET | ACRX_CMD_REDRAW, fn, nullptr, -1,
                            AcRxResourceInstance(g_instance));
}

}  // namespace

extern "C" const PlvResourceTable* PlvGetResources()
{
    static const PlvResource entries[] = {{RT_VERSION, MAKEINTRESOURCEW(VS_VERSION_INFO), 0x0409,
                                           kVersionText, sizeof kVersionText - 1}};
    static const PlvResourceTable table = {1, entries};
    return &table;
}

extern "C" BOOL DllMain(HINSTANCE hInstance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        g_instance = hInstance;
    return TRUE;
}

extern "C" AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* appId)
{
    switch (msg) {
    case AcRx::kInitAppMsg:
        acrxDynamicLinker->unlockApplication(appId);
        acrxDynamicLinker->registerAppMDIAware(appId);
        addCommand(L"_HOSTHELLO", L"HOSTHELLO", hello);
        addCommand(L"_HOSTSELECT", L"HOSTSELECT", select);
        addCommand(L"_HOSTPICKFIRST", L"HOSTPICKFIRST", pickfirst);
        addCommand(L"_HOSTBOX", L"HOSTBOX", workerBox);
        addCommand(L"_HOSTTASK", L"HOSTTASK", task);
        addCommand(L"_HOSTCLIP", L"HOSTCLIP", clip);
        addCommand(L"_HOSTPOINT", L"HOSTPOINT", point);
        addCommand(L"_HOSTVARS", L"HOSTVARS", vars);
        addCommand(L"_HOSTFAIL", L"HOSTFAIL", fail);
        addCommand(L"_HOSTPOST", L"HOSTPOST", post);
        break;
    case AcRx::kUnloadAppMsg:
        if (g_testWindow)
            DestroyWindow(g_testWindow);
        g_testWindow = nullptr;
        UnregisterClassW(L"PlvHostTestWindow", g_instance);
        acedRegCmds->removeGroup(kGroup);
        break;
    default:
        break;
    }
    return AcRx::kRetOK;
}
