// What a module file says about itself before it is loaded: the architecture of its code, from
// the file's header, and the host release it was built for, from the release note that every
// module built against the platform carries.
#pragma once

#include <cstdint>
#include <string>

// The release note: an ELF note of its own owner and type whose description is the release
// number, little-endian.
#define PLV_RELEASE_NOTE_OWNER "PlvRx"
const std::uint32_t kPlvReleaseNoteType = 1;

struct PlvReleaseNote {
    std::uint32_t ownerSize;
    std::uint32_t descriptionSize;
    std::uint32_t type;
    char owner[8];  // the owner and its terminating zero, padded to four bytes
    std::uint32_t release;
};

constexpr PlvReleaseNote PlvMakeReleaseNote(std::uint32_t release)
{
    return {sizeof(PLV_RELEASE_NOTE_OWNER), sizeof(std::uint32_t), kPlvReleaseNoteType,
            PLV_RELEASE_NOTE_OWNER, release};
}

struct PlvModuleFileInfo {
    std::wstring architecture;  // "X64", "X86", or the machine and word size of another one
    int release = 0;            // 0 when the file carries no release note
};

// False, with the reason for a person, when the file cannot be read or is not a module.
bool PlvReadModuleFile(const std::wstring& path, PlvModuleFileInfo& info, std::wstring& problem);
