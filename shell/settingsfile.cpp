/*
 * Stores the settings record as a Boost binary archive and reads it back without letting a damaged
 * file stop the program. Saving serializes a copy to memory and then replaces the file; loading
 * checks size, signature and version before the fields, then resets values out of range. One field
 * visitor serves both directions, so the written and the read order cannot drift apart. Failures
 * end in the debug log and, on loading, in the report, while the status returned is RESULT_DONE
 * either way.
 */
#include "shell/settingsfile.h"

#include "shell/debuglog.h"
#include "shell/settingsranges.h"
#include "shell/mrvexception.h"

#include "runtime/wformat.h"
#include "windows/fileservices.h"
#include "windows/shellsvc.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/basic_archive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/serialization/deque.hpp>
#include <boost/serialization/level.hpp>
#include <boost/serialization/tracking.hpp>

#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <limits>
#include <new>
#include <sstream>
#include <stdexcept>

namespace {
// The folder of the program's own in the user's settings folder; lower-case, as such folders are
// on this system.
const wchar_t* const kSettingsFolderName = L"planivo";
// Far above what a sound record needs (a few hundred bytes).
const std::uintmax_t kMaxFileSize = 64 * 1024;
// Counted in UTF-16 code units, so a character outside the basic plane takes two.
const std::uint64_t kMaxTextLength = 1024;
const std::size_t kMaxColumnCount = 64;

// The column widths are read through this allocator: a damaged count then fails at once with
// std::length_error instead of allocating and zeroing gigabytes. The bytes are those of a
// plain std::deque<int>.
template <class T>
struct BoundedAllocator {
    typedef T value_type;

    // The deque rebinds its allocator to other types for its own bookkeeping, which needs this
    // default constructor and the converting one below.
    BoundedAllocator() = default;
    template <class U>
    BoundedAllocator(const BoundedAllocator<U>&)
    {}

    T* allocate(std::size_t n)
    {
        // Checked before the multiplication, which could otherwise wrap round to a small block.
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t) { ::operator delete(p); }
    // This is the limit the deque checks when it is resized to the count read from the archive.
    std::size_t max_size() const { return kMaxColumnCount; }

    // The allocator has no state, so memory taken through one instance may be freed through
    // another.
    template <class U>
    bool operator==(const BoundedAllocator<U>&) const
    {
        return true;
    }
    template <class U>
    bool operator!=(const BoundedAllocator<U>&) const
    {
        return false;
    }
};
typedef std::deque<int, BoundedAllocator<int>> ColumnWidthDeque;
}  // namespace

// Read in the collection form of a plain std::deque<int>, which has no class information.
BOOST_CLASS_IMPLEMENTATION(ColumnWidthDeque, boost::serialization::object_serializable)
BOOST_CLASS_TRACKING(ColumnWidthDeque, boost::serialization::track_never)

namespace {

// Wide strings go into the archive as their length and their UTF-16 code units, little-endian,
// whatever the width of wchar_t.
std::string EncodeUtf16(const std::wstring& text)
{
    std::string bytes;
    auto put = [&bytes](uint32_t unit) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>((unit >> 8) & 0xFF));
    };
    for (wchar_t ch : text) {
        uint32_t cp = static_cast<uint32_t>(ch);
        // A surrogate value or one beyond the Unicode range is no character by itself; the
        // replacement character keeps the output well-formed.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            cp = 0xFFFD;
        // A surrogate pair carries the 20 bits left after subtracting 0x10000. For 0x1F600 that
        // leaves 0xF600, giving 0xD83D and 0xDE00, stored as the bytes 3D D8 00 DE.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else
            put(cp);
    }
    return bytes;
}

std::wstring DecodeUtf16(const std::string& bytes)
{
    std::wstring text;
    // An odd last byte is ignored, as it makes no whole unit.
    const std::size_t count = bytes.size() / 2;
    // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended into the upper
    // bits.
    auto unitAt = [&bytes](std::size_t i) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[2 * i])) |
               (static_cast<uint32_t>(static_cast<unsigned char>(bytes[2 * i + 1])) << 8);
    };
    for (std::size_t i = 0; i < count; ++i) {
        const uint32_t unit = unitAt(i);
        // A high surrogate is joined only with a low one right behind it: 0xD83D and 0xDE00 give
        // 0x10000 + 0xF400 + 0x200 = 0x1F600. The second unit is then skipped.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
            const uint32_t low = unitAt(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                text.push_back(
                    static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
                ++i;
                continue;
            }
        }
        // A surrogate without its partner becomes the replacement character, and the unit after it
        // is still read on its own.
        if (unit >= 0xD800 && unit <= 0xDFFF)
            text.push_back(static_cast<wchar_t>(0xFFFD));
        else
            text.push_back(static_cast<wchar_t>(unit));
    }
    return text;
}

void SaveText(boost::archive::binary_oarchive& ar, const std::wstring& text)
{
    const std::string units = EncodeUtf16(text);
    // The count is in code units, not bytes, and has a fixed 64-bit type; LoadText doubles it
    // again.
    const std::uint64_t length = units.size() / 2;
    ar << length;
    if (length > 0)
        ar.save_binary(units.data(), units.size());
}

void LoadText(boost::archive::binary_iarchive& ar, std::wstring& text)
{
    std::uint64_t length = 0;
    ar >> length;
    // The length comes from the file and must be checked before it sizes the buffer, which thus
    // stays within 2048 bytes. The exceptions thrown here are caught in DeserializeSettings.
    if (length > kMaxTextLength)
        throw std::length_error("text too long");
    std::string units(static_cast<std::size_t>(length * 2), '\0');
    if (length > 0)
        ar.load_binary(&units[0], units.size());
    text = DecodeUtf16(units);
    // Checked after decoding, when a zero unit shows as a zero character.
    if (text.find(L'\0') != std::wstring::npos)
        throw std::domain_error("text holds a zero character");
}

// The fields after the version, in archive order.
template <class Archive, class Widths, class Text>
void VisitFieldsAfterVersion(Archive& ar, CSettingsData& r, Widths& widths, Text text)
{
    ar& r.m_CustomTolerance;
    ar& r.m_PolylineWidth;
    ar& r.m_ColorMode;
    ar& r.m_UseCustomLayer;
    ar& r.m_FavoriteColor;
    ar& r.m_ToleranceMode;
    ar& r.m_IslandDetection;
    ar& r.m_Reserved1;
    ar& r.m_Reserved2;
    ar& r.m_Reserved3;
    text(ar, r.m_CustomLayerName);
    ar& r.m_SplineMode;
    ar& r.m_DialogRect[0];
    ar& r.m_DialogRect[1];
    ar& r.m_DialogRect[2];
    ar& r.m_DialogRect[3];
    ar& widths;
    ar& r.m_IndexStart;
    ar& r.m_DecimalPlaces;
    ar& r.m_UseDrawingUnits;
    ar& r.m_Units;
    text(ar, r.m_IndexPrefix);
    text(ar, r.m_AreaUnitName);
    text(ar, r.m_PerimeterUnitName);
    ar& r.m_SuppressTrailingZeros;
    ar& r.m_LabelHeightMode;
    ar& r.m_TableHeightMode;
    ar& r.m_LabelHeight;
    ar& r.m_TableHeight;
}

// The archive starts with the length of its signature and the signature. A damaged length
// would have the archive allocate and zero up to gigabytes before it finds the signature wrong,
// so the two are checked here first, as the archive itself writes them.
bool StartsWithArchiveSignature(const std::string& bytes)
{
    const std::string signature = boost::archive::BOOST_ARCHIVE_SIGNATURE();
    // The length is laid out as the raw bytes of a std::size_t, so the expected prefix follows
    // this platform's width and byte order.
    const std::size_t length = signature.size();
    std::string expected(reinterpret_cast<const char*>(&length), sizeof length);
    expected += signature;
    // Input shorter than the prefix simply compares unequal, so empty bytes need no check of their
    // own.
    return bytes.compare(0, expected.size(), expected) == 0;
}

// Each byte becomes one character; going through unsigned char keeps values from 0x80 up from
// turning into huge or negative ones.
std::wstring Widen(const char* text)
{
    std::wstring wide;
    for (; *text; ++text)
        wide.push_back(static_cast<unsigned char>(*text));
    return wide;
}

// Writes the file whole or not at all, so that a crash or a full disk never leaves half a
// settings file.
bool ReplaceFileContents(const boost::filesystem::path& file, const std::string& bytes,
                         std::wstring& problem)
{
    boost::system::error_code ec;
    const boost::filesystem::path folder = file.parent_path();
    // A bare file name has no parent folder, so there is nothing to create.
    if (!folder.empty()) {
        // A folder that already exists is not an error here.
        boost::filesystem::create_directories(folder, ec);
        if (ec) {
            problem = L"cannot create the folder: " + Widen(ec.message().c_str());
            return false;
        }
    }
    return PlvReplaceFileContents(file.string(), bytes, problem);
}
}  // namespace

std::string SerializeSettings(const CSettingsData& source)
{
    // A copy is needed because the shared visitor takes a record it may change, while the source
    // is const.
    CSettingsData record(source);
    record.m_Version = CSettingsData::kVersion;
    const std::deque<int> widths(record.m_ColumnWidths.begin(), record.m_ColumnWidths.end());

    std::ostringstream stream(std::ios::binary);
    {
        boost::archive::binary_oarchive ar(stream);
        ar << record.m_Version;
        VisitFieldsAfterVersion(
            ar, record, widths,
            [](boost::archive::binary_oarchive& a, const std::wstring& t) { SaveText(a, t); });
    }
    return stream.str();
}

// Fills `record` with the values read or with the defaults, never with a half-read mixture, and
// returns true only for the former. The reason for a failure is left in `report`.
bool DeserializeSettings(const std::string& bytes, CSettingsData& record,
                         SettingsLoadReport& report)
{
    report = SettingsLoadReport();
    // Set before reading starts, so that a failure halfway already has its outcome; only another
    // version or a full read changes it.
    report.outcome = SettingsLoadReport::kUnusable;
    // The fields are read into this local record, and `record` is assigned only once all of them
    // have arrived.
    CSettingsData loaded;
    if (!StartsWithArchiveSignature(bytes)) {
        report.problem = L"the archive is damaged: invalid signature";
        record = CSettingsData();
        return false;
    }
    try {
        std::istringstream stream(bytes, std::ios::binary);
        boost::archive::binary_iarchive ar(stream);
        ar >> loaded.m_Version;
        // Exact comparison works because the double is stored in binary. The fields behind another
        // version may be laid out differently, so none of them is read.
        if (loaded.m_Version != CSettingsData::kVersion) {
            report.outcome = SettingsLoadReport::kOtherVersion;
            report.problem = L"the record has another version";
            record = CSettingsData();
            return false;
        }
        ColumnWidthDeque widths;
        VisitFieldsAfterVersion(
            ar, loaded, widths,
            [](boost::archive::binary_iarchive& a, std::wstring& t) { LoadText(a, t); });
        loaded.m_ColumnWidths.assign(widths.begin(), widths.end());
    } catch (const std::exception& e) {
        report.problem = L"the archive is damaged: " + Widen(e.what());
        record = CSettingsData();
        return false;
    }
    report.outcome = SettingsLoadReport::kRead;
    // A well-formed archive can still hold unusable values, so this runs before the record reaches
    // the caller.
    report.resetFields = ResetOutOfRangeFields(loaded);
    record = loaded;
    return true;
}

// The version is stamped into the caller's record as well. A failed save is only logged, and the
// caller cannot tell it from the status returned.
int SaveSettingsFile(CSettingsData& record, const boost::filesystem::path& file)
{
    record.m_Version = CSettingsData::kVersion;
    std::wstring problem;
    try {
        if (!ReplaceFileContents(file, SerializeSettings(record), problem))
            DebugLog(L"\nSettings were not saved: " + problem);
    } catch (const std::exception& e) {
        DebugLog(L"\nSettings were not saved: " + Widen(e.what()));
    }
    return RESULT_DONE;
}

int LoadSettingsFile(CSettingsData& record, const boost::filesystem::path& file)
{
    SettingsLoadReport report;
    return LoadSettingsFile(record, file, report);
}

// A missing, empty or unreadable file leaves `record` as the caller passed it, whereas one that is
// too large, damaged or of another version sets it to the defaults. Callers learn the difference
// from `report`, not from the status.
int LoadSettingsFile(CSettingsData& record, const boost::filesystem::path& file,
                     SettingsLoadReport& report)
{
    report = SettingsLoadReport();
    boost::system::error_code ec;
    // Having no file is the normal state before the first save: the report stays at its initial
    // state and nothing is logged.
    if (!boost::filesystem::is_regular_file(file, ec))
        return RESULT_DONE;
    // From here on there is a file: whatever keeps it from being read is worth telling.
    report.outcome = SettingsLoadReport::kUnusable;
    const std::uintmax_t size = boost::filesystem::file_size(file, ec);
    if (ec) {
        report.problem = L"cannot read its size";
    } else if (size == 0) {
        report.problem = L"the file is empty";
    } else if (size > kMaxFileSize) {
        report.problem = L"the file is too large";
        record = CSettingsData();
    } else {
        std::ifstream stream(file.string(), std::ios::binary);
        std::string bytes;
        if (stream) {
            // The size is between 1 and kMaxFileSize here, so the buffer is small and has a first
            // element to read into.
            bytes.resize(static_cast<std::size_t>(size));
            stream.read(&bytes[0], static_cast<std::streamsize>(bytes.size()));
            // Fewer bytes than announced may arrive, for instance when the file shrinks in
            // between; the zero padding must not pass for content.
            bytes.resize(static_cast<std::size_t>(stream.gcount()));
        }
        if (bytes.empty())
            report.problem = L"the file cannot be read";
        else
            DeserializeSettings(bytes, record, report);
    }
    if (report.outcome != SettingsLoadReport::kRead)
        DebugLog(L"\nSettings file not used, defaults taken (" + report.problem + L"): " +
                 file.wstring());
    else if (!report.resetFields.empty())
        DebugLog(L"\nSettings file held values out of range, reset to their defaults: " +
                 file.wstring());
    return RESULT_DONE;
}

// Only builds the path; the folder is created by the first save.
boost::filesystem::path GetSettingsFilePath()
{
    return boost::filesystem::path(PlvToUtf8(PlvSettingsFolder(kSettingsFolderName))) /
           "settings.dat";
}
