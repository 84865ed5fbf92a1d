// The Win32 stand-in in one include. Each concern has its own header; add new ones here.
#pragma once

#include "windows/wintypes.h"
#include "windows/clipboard.h"
#include "windows/debugout.h"
#include "windows/msgbox.h"
#include "windows/resource.h"
#include "windows/shellsvc.h"
#include "windows/sysinfo.h"
#include "windows/taskdialog.h"
#include "windows/version.h"
