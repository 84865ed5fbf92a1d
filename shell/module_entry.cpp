// The module's entry points: what the system and the host call when they load and unload it.
#include "shell/commandregistration.h"
#include "engine/hullregistry.h"
#include "shell/globals.h"
#include "shell/releasethread.h"

#include "runtime/rxdefs.h"
#include "runtime/rxdynlinker.h"
#include "runtime/rxregistry.h"
#include "windows/atlwnd.h"
#include "windows/comctl.h"
#include "windows/gdipapi.h"
#include "windows/resource.h"
#include "windows/wndapi.h"

#define PLANIVO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
const DWORD kProcessAttach = 1;
const DWORD kProcessDetach = 0;

ULONG_PTR g_GdiplusToken = 0;

AcRxDynamicLinker* DynamicLinker()
{
    return AcRxDynamicLinker::cast(acrxSysRegistry()->at(ACRX_DYNAMIC_LINKER));
}
}  // namespace

PLANIVO_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
{
    if (reason == kProcessAttach) {
        // Touches the window manager first, so that it is loaded and set up for the module
        // before the common controls register their classes with it; the call does nothing else.
        DefWindowProcW(nullptr, 0, 0, 0);
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
        g_ModuleInstance = instance;
        // Dialogs, pages and pictures are loaded from the module's own resources.
        ATL::_AtlBaseModule.SetResourceInstance(instance);
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&g_GdiplusToken, &input, nullptr);
    } else if (reason == kProcessDetach) {
        Gdiplus::GdiplusShutdown(g_GdiplusToken);
        g_GdiplusToken = 0;
    }
    return TRUE;
}

PLANIVO_EXPORT AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* appId)
{
    switch (msg) {
    case AcRx::kInitAppMsg:
        if (AcRxDynamicLinker* linker = DynamicLinker()) {
            linker->unlockApplication(appId);
            linker->registerAppMDIAware(appId);
        }
        RegisterCommands();
        break;
    case AcRx::kUnloadAppMsg:
        UnregisterCommands();
        // The release thread runs the module's code: it ends before the module goes.
        JoinReleaseThread();
        // Worker threads leave their (emptied) hull maps behind; nothing may outlive the module.
        DestroyHullRegistry();
        break;
    default:
        break;
    }
    return AcRx::kRetOK;
}
