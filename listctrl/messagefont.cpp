#include "listctrl/messagefont.h"

HFONT CreateMessageFont(bool underline)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0)) {
        // Systems without the padded border width know the shorter structure only.
        metrics.cbSize = PLV_NONCLIENTMETRICS_OLD_SIZE;
        if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0))
            return nullptr;
    }
    LOGFONTW font = metrics.lfMessageFont;
    font.lfUnderline = underline ? 1 : 0;
    return CreateFontIndirectW(&font);
}
