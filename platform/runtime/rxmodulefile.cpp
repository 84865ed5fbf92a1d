/*
 * Reads a module's architecture and release with ordinary file reads, so none of its code is
 * mapped or run. The identification bytes select the 32-bit or 64-bit ELF structures, whose fields
 * are copied into common ones that the rest of the code works on. Program headers then lead to
 * note segments, which are searched for the platform's release note. Once the file header has been
 * read, damage further on is no failure: the answer is still true, with release 0.
 */
#include "runtime/rxmodulefile.h"

#include "runtime/wformat.h"

#include <elf.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

namespace {
// Far above the notes a module carries (a build id, a few properties); a damaged header must
// not make the host read a whole file.
const std::uint64_t kMaxNoteSegmentSize = 64 * 1024;
// The count field can reach 65535. A table above this limit is not walked, and the release stays
// 0.
const std::uint32_t kMaxProgramHeaders = 4096;

// Class and machine must both agree for a short name: EM_X86_64 (62) in a 32-bit file gives
// "machine 62, 32-bit". The loader compares this text with the host's own, so the spelling
// matters.
std::wstring ArchitectureName(unsigned char elfClass, std::uint16_t machine)
{
    if (elfClass == ELFCLASS64 && machine == EM_X86_64)
        return L"X64";
    if (elfClass == ELFCLASS32 && machine == EM_386)
        return L"X86";
    return L"machine " + std::to_wstring(machine) +
           (elfClass == ELFCLASS64 ? L", 64-bit" : L", 32-bit");
}

// The parts of the file header and of a program header the reader needs, whatever the class.
struct FileHeader {
    std::uint16_t machine = 0;
    std::uint64_t programHeaderOffset = 0;
    std::uint16_t programHeaderSize = 0;
    std::uint16_t programHeaderCount = 0;
};

struct Segment {
    std::uint32_t type = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t alignment = 0;
};

template <class T>
bool ReadAt(std::ifstream& in, std::uint64_t offset, T& out)
{
    // An earlier short read leaves the stream in a failed state, in which seeking and reading
    // would do nothing.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(&out), sizeof out);
    return static_cast<bool>(in);
}

template <class Ehdr>
bool ReadFileHeader(std::ifstream& in, FileHeader& header)
{
    Ehdr raw;
    if (!ReadAt(in, 0, raw))
        return false;
    header.machine = raw.e_machine;
    header.programHeaderOffset = raw.e_phoff;
    header.programHeaderSize = raw.e_phentsize;
    header.programHeaderCount = raw.e_phnum;
    return true;
}

template <class Phdr>
bool ReadSegment(std::ifstream& in, std::uint64_t offset, Segment& segment)
{
    Phdr raw;
    if (!ReadAt(in, offset, raw))
        return false;
    segment.type = raw.p_type;
    segment.offset = raw.p_offset;
    segment.size = raw.p_filesz;
    segment.alignment = raw.p_align;
    return true;
}

// Copies the bytes because a note field need not be aligned in the buffer. The caller ensures that
// four bytes remain at that position.
std::uint32_t Word(const std::vector<char>& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// Rounds up to a multiple of a non-zero alignment: 6 becomes 8 for an alignment of 4, and 0 stays
// 0.
std::uint64_t Padded(std::uint64_t size, std::uint64_t alignment)
{
    return (size + alignment - 1) / alignment * alignment;
}

// The release of the first release note in a note segment; 0 when it holds none.
int ReleaseInNotes(const std::vector<char>& notes, std::uint64_t alignment)
{
    const std::size_t headerSize = 3 * sizeof(std::uint32_t);
    const std::size_t ownerSize = sizeof(PLV_RELEASE_NOTE_OWNER);
    std::uint64_t at = 0;
    while (at + headerSize <= notes.size()) {
        const std::uint64_t nameSize = Word(notes, at);
        const std::uint64_t descriptionSize = Word(notes, at + 4);
        const std::uint32_t type = Word(notes, at + 8);
        const std::uint64_t name = at + headerSize;
        const std::uint64_t description = name + Padded(nameSize, alignment);
        if (description + descriptionSize > notes.size())
            return 0;
        if (type == kPlvReleaseNoteType && nameSize == ownerSize &&
            std::memcmp(notes.data() + name, PLV_RELEASE_NOTE_OWNER, ownerSize) == 0 &&
            descriptionSize >= sizeof(std::uint32_t))
            return static_cast<int>(Word(notes, description));
        at = description + Padded(descriptionSize, alignment);
    }
    return 0;
}
}  // namespace

bool PlvReadModuleFile(const std::wstring& path, PlvModuleFileInfo& info, std::wstring& problem)
{
    info = PlvModuleFileInfo();
    std::ifstream in(PlvToUtf8(path), std::ios::binary);
    if (!in) {
        problem = PlvFromUtf8(std::strerror(errno));
        return false;
    }
    unsigned char ident[EI_NIDENT] = {};
    if (!ReadAt(in, 0, ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0 ||
        (ident[EI_CLASS] != ELFCLASS32 && ident[EI_CLASS] != ELFCLASS64)) {
        problem = L"it is not a module";
        return false;
    }
    const bool wide = ident[EI_CLASS] == ELFCLASS64;
    if (ident[EI_DATA] != ELFDATA2LSB) {
        info.architecture = L"big-endian machine";
        return true;
    }
    FileHeader header;
    if (!(wide ? ReadFileHeader<Elf64_Ehdr>(in, header) : ReadFileHeader<Elf32_Ehdr>(in, header))) {
        problem = L"it is not a module: its header is cut short";
        return false;
    }
    info.architecture = ArchitectureName(ident[EI_CLASS], header.machine);

    const std::size_t segmentHeaderSize = wide ? sizeof(Elf64_Phdr) : sizeof(Elf32_Phdr);
    if (header.programHeaderSize < segmentHeaderSize ||
        header.programHeaderCount > kMaxProgramHeaders)
        return true;
    for (std::uint32_t i = 0; i < header.programHeaderCount && info.release == 0; ++i) {
        Segment segment;
        const std::uint64_t at =
            header.programHeaderOffset + std::uint64_t(i) * header.programHeaderSize;
        if (!(wide ? ReadSegment<Elf64_Phdr>(in, at, segment)
                   : ReadSegment<Elf32_Phdr>(in, at, segment)))
            break;
        if (segment.type != PT_NOTE || segment.size > kMaxNoteSegmentSize)
            continue;
        std::vector<char> notes(static_cast<std::size_t>(segment.size));
        in.clear();
        in.seekg(static_cast<std::streamoff>(segment.offset));
        if (!in.read(notes.data(), static_cast<std::streamsize>(notes.size())))
            continue;
        // Notes are padded to four bytes, or to eight in a segment aligned so.
        info.release = ReleaseInNotes(notes, segment.alignment == 8 ? 8 : 4);
    }
    return true;
}
