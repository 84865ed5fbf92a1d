// The user's system parameters: wheel scroll lines and the non-client fonts.
#include "windows/sysparams.h"

#include "windows/wndapi.h"

#include <cstring>
#include <cwchar>
#include <mutex>

namespace {

// Builds a default non-client font. A negative height asks for the character height without
// internal leading, so -12 is a 12-pixel em, which is 9 points at 96 dpi.
LOGFONTW DefaultFont(LONG height, LONG weight)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    // At most 31 characters are copied, so the last element of the zeroed name stays as its
    // terminator.
    std::wcsncpy(lf.lfFaceName, L"Segoe UI", 31);
    return lf;
}

struct UserParameters {
    UINT wheelLines = 3;
    NONCLIENTMETRICSW metrics = Defaults();

    static NONCLIENTMETRICSW Defaults()
    {
        NONCLIENTMETRICSW m{};
        m.cbSize = sizeof m;
        m.iBorderWidth = 1;
        m.iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
        m.iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
        m.iCaptionWidth = m.iCaptionHeight = GetSystemMetrics(SM_CYCAPTION);
        m.iSmCaptionWidth = m.iSmCaptionHeight = GetSystemMetrics(SM_CYCAPTION) - 4;
        m.iMenuWidth = m.iMenuHeight = GetSystemMetrics(SM_CYMENU);
        m.lfCaptionFont = DefaultFont(-12, FW_NORMAL);
        m.lfSmCaptionFont = DefaultFont(-12, FW_NORMAL);
        m.lfMenuFont = DefaultFont(-12, FW_NORMAL);
        m.lfStatusFont = DefaultFont(-12, FW_NORMAL);
        m.lfMessageFont = DefaultFont(-12, FW_NORMAL);
        return m;
    }
};

std::mutex g_mutex;

// Built on the first call, so GetSystemMetrics is not called during static initialization. Both
// callers hold g_mutex while they use the reference.
UserParameters& Current()
{
    static UserParameters p;
    return p;
}

bool KnownSize(UINT size)
{
    return size == sizeof(NONCLIENTMETRICSW) || size == PLV_NONCLIENTMETRICS_OLD_SIZE;
}

}  // namespace

BOOL PlvUserParametersInfo(UINT action, UINT param, PVOID data, UINT)
{
    std::lock_guard<std::mutex> g(g_mutex);
    UserParameters& p = Current();
    switch (action) {
    case SPI_GETWHEELSCROLLLINES:
        if (!data)
            return FALSE;
        *(UINT*)data = p.wheelLines;
        return TRUE;
    // The value travels in param, not in data, and is stored as given, WHEEL_PAGESCROLL included.
    case SPI_SETWHEELSCROLLLINES:
        p.wheelLines = param;
        return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
        auto* out = (NONCLIENTMETRICSW*)data;
        if (!out || !KnownSize(out->cbSize))
            return FALSE;
        UINT size = out->cbSize;
        // An old-size caller's buffer lacks the last int, so no more than its own size is copied.
        // The copy also overwrites cbSize with the full size, which the next line puts back.
        std::memcpy(out, &p.metrics, size);
        out->cbSize = size;
        return TRUE;
    }
    case SPI_SETNONCLIENTMETRICS: {
        auto* in = (const NONCLIENTMETRICSW*)data;
        if (!in || !KnownSize(in->cbSize))
            return FALSE;
        // An old-size structure leaves the stored iPaddedBorderWidth as it was.
        std::memcpy(&p.metrics, in, in->cbSize);
        p.metrics.cbSize = sizeof p.metrics;
        return TRUE;
    }
    default:
        return FALSE;
    }
}

void PlvResetUserParameters()
{
    std::lock_guard<std::mutex> g(g_mutex);
    Current() = UserParameters{};
}
