/*
 * Formats command-line output and handles result buffers and strings from the C heap. A buffer's
 * restype alone decides which union member a release frees, so it has to match the value stored in
 * it.
 */
#include "editor/adsdefs.h"
#include "editor/cmdline.h"
#include "runtime/wformat.h"

#include <cstdarg>
#include <cstdlib>
#include <cwchar>

int acutPrintf(const ACHAR* format, ...)
{
    if (!format)
        return 0;
    va_list args;
    va_start(args, format);
    const std::wstring text = PlvFormatV(format, args);
    va_end(args);
    PlvCmdLineWrite(text);
    return static_cast<int>(text.size());
}

struct resbuf* acutNewRb(int type)
{
    // Zeroed memory leaves the link and value pointers null, so a new buffer can be released
    // before it gets a value.
    auto* rb = static_cast<resbuf*>(std::calloc(1, sizeof(resbuf)));
    if (rb)
        rb->restype = static_cast<short>(type);
    return rb;
}

namespace {
bool ownsString(short type)
{
    return type == RTSTR || (type >= 1 && type <= 9) || (type >= 300 && type <= 309) ||
           (type >= 1000 && type <= 1003) || type == 1005;
}
}  // namespace

int acutRelRb(struct resbuf* rb)
{
    // The link and the owned data are read before the node is freed; a null head releases nothing.
    while (rb) {
        resbuf* next = rb->rbnext;
        if (ownsString(rb->restype))
            std::free(rb->resval.rstring);
        else if (rb->restype == 1004 || (rb->restype >= 310 && rb->restype <= 319))
            std::free(rb->resval.rbinary.buf);
        std::free(rb);
        rb = next;
    }
    return RTNORM;
}

void acutDelString(ACHAR*& string)
{
    std::free(string);
    string = nullptr;
}
