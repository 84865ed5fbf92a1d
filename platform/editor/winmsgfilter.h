// Filters of the host's message loop: an application sees every message of the main thread's
// loop before it is translated and dispatched, as a modeless dialog needs for its accelerators
// and dialog keys. A filter that answers true has consumed the message.
#pragma once

#include "windows/wndtypes.h"

typedef bool (*AcedFilterWinMsgFn)(MSG* pMsg);

// False when the filter is null or registered already.
bool acedRegisterFilterWinMsg(const AcedFilterWinMsgFn pfn);
// False when it was not registered.
bool acedRemoveFilterWinMsg(const AcedFilterWinMsgFn pfn);

// For the host's message loop: runs the filters, in the order they were registered, until one
// consumes the message.
bool PlvFilterWinMsg(MSG* pMsg);
