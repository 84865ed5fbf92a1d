// Module files of other machines made byte by byte: the header and one note segment, which is
// all the host reads of a file before it decides to load it.
#pragma once

#include "runtime/rxmodulefile.h"

#include <elf.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace moduleimage {

template <class Ehdr, class Phdr>
std::string Image(unsigned char elfClass, std::uint16_t machine, std::uint32_t release,
                  std::uint64_t noteAlignment)
{
    Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = elfClass;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_DYN;
    header.e_machine = machine;
    header.e_version = EV_CURRENT;
    header.e_phoff = sizeof(Ehdr);
    header.e_ehsize = sizeof(Ehdr);
    header.e_phentsize = sizeof(Phdr);
    header.e_phnum = 1;

    // A foreign note first, then the release note; names and descriptions are padded to the
    // segment's alignment.
    std::string notes;
    const auto append = [&notes, noteAlignment](const void* data, std::size_t size) {
        notes.append(static_cast<const char*>(data), size);
        notes.append((noteAlignment - size % noteAlignment) % noteAlignment, '\0');
    };
    const std::uint32_t otherHeader[3] = {4, 4, 1};
    const std::uint32_t otherDescription = 0x11111111;
    notes.append(reinterpret_cast<const char*>(otherHeader), sizeof otherHeader);
    append("GNU", 4);
    append(&otherDescription, sizeof otherDescription);
    if (release) {
        const PlvReleaseNote note = PlvMakeReleaseNote(release);
        notes.append(reinterpret_cast<const char*>(&note), 3 * sizeof(std::uint32_t));
        append(note.owner, sizeof(PLV_RELEASE_NOTE_OWNER));
        append(&note.release, sizeof note.release);
    }

    Phdr segment{};
    segment.p_type = PT_NOTE;
    segment.p_offset = sizeof(Ehdr) + sizeof(Phdr);
    segment.p_filesz = notes.size();
    segment.p_memsz = notes.size();
    segment.p_align = noteAlignment;

    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    bytes.append(reinterpret_cast<const char*>(&segment), sizeof segment);
    return bytes + notes;
}

// A 32-bit module of the 32-bit x86 machine, of the given release.
inline std::string X86Module(std::uint32_t release)
{
    return Image<Elf32_Ehdr, Elf32_Phdr>(ELFCLASS32, EM_386, release, 4);
}

// A 64-bit module of the given machine and release, its notes padded to the given alignment.
inline std::string Wide(std::uint16_t machine, std::uint32_t release, std::uint64_t alignment = 4)
{
    return Image<Elf64_Ehdr, Elf64_Phdr>(ELFCLASS64, machine, release, alignment);
}

}  // namespace moduleimage
