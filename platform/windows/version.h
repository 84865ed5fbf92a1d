// Version information of a module file.
//
// A module's version resource (type RT_VERSION, name VS_VERSION_INFO) is UTF-8 text, one
// statement a line, in the spirit of a resource script:
//     FILEVERSION 2,1,30,0
//     PRODUCTVERSION 2,1,30,0
//     TRANSLATION 0x0409 0x04B0
//     VALUE 040904B0 "FileVersion" "2.1.30"
// GetFileVersionInfoW compiles it into a block in the caller's buffer, which VerQueryValueW
// answers from ("\\", "\\VarFileInfo\\Translation", "\\StringFileInfo\\040904B0\\FileVersion").
// Only modules loaded in this process have their version read.
#pragma once

#include "windows/wintypes.h"

typedef UINT* PUINT;

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};

#define VS_FFI_SIGNATURE 0xFEEF04BDL
#define VS_FFI_STRUCVERSION 0x00010000L
#define VOS_NT_WINDOWS32 0x00040004L
#define VFT_DLL 0x00000002L

DWORD GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle);
BOOL GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
BOOL VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen);
