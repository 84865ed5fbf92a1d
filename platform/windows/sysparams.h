// System parameters that the user can change: the wheel's scroll lines and the fonts of the
// non-client metrics (the message font among them). SystemParametersInfoW reads and sets them;
// a change is not broadcast, so a test sends WM_SETTINGCHANGE itself, as the system would.
#pragma once

#include "windows/gdiapi.h"

#define SPI_GETNONCLIENTMETRICS 0x0029
#define SPI_SETNONCLIENTMETRICS 0x002A
#define SPI_SETWHEELSCROLLLINES 0x0069
#define SPIF_UPDATEINIFILE 0x0001
#define SPIF_SENDCHANGE 0x0002
// Wheel scroll lines meaning "one screen at a time".
#define WHEEL_PAGESCROLL 0xFFFFFFFFu

struct NONCLIENTMETRICSW {
    UINT cbSize;
    int iBorderWidth;
    int iScrollWidth;
    int iScrollHeight;
    int iCaptionWidth;
    int iCaptionHeight;
    LOGFONTW lfCaptionFont;
    int iSmCaptionWidth;
    int iSmCaptionHeight;
    LOGFONTW lfSmCaptionFont;
    int iMenuWidth;
    int iMenuHeight;
    LOGFONTW lfMenuFont;
    LOGFONTW lfStatusFont;
    LOGFONTW lfMessageFont;
    int iPaddedBorderWidth;
};
typedef NONCLIENTMETRICSW NONCLIENTMETRICS;
// The size of the structure on systems without the padded border width.
#define PLV_NONCLIENTMETRICS_OLD_SIZE (sizeof(NONCLIENTMETRICSW) - sizeof(int))

// The parameters above and their defaults again (for tests that changed them).
BOOL PlvUserParametersInfo(UINT action, UINT param, PVOID data, UINT winIni);
void PlvResetUserParameters();
