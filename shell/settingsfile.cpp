#include "shell/settingsfile.h"

#include "shell/debuglog.h"

#include "runtime/wformat.h"
#include "windows/shellsvc.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/basic_archive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/serialization/deque.hpp>
#include <boost/serialization/level.hpp>
#include <boost/serialization/tracking.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <limits>
#include <new>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace {
// Far above what a sound record needs (a few hundred bytes).
const std::uintmax_t kMaxFileSize = 64 * 1024;
const std::uint64_t kMaxTextLength = 1024;
const std::size_t kMaxColumnCount = 64;
const std::size_t kColumnCount = 6;
const int kMaxColumnWidth = 100000;
const int kMaxScreenCoordinate = 1000000;
const int kMaxUnitsCode = 24;
const int kMaxDecimalPlaces = 12;
const uint32_t kMaxColor = 0xFFFFFF;

// The column widths are read through this allocator: a damaged count then fails at once with
// std::length_error instead of allocating and zeroing gigabytes. The bytes are those of a
// plain std::deque<int>.
template <class T>
struct BoundedAllocator {
    typedef T value_type;

    BoundedAllocator() = default;
    template <class U>
    BoundedAllocator(const BoundedAllocator<U>&)
    {}

    T* allocate(std::size_t n)
    {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t) { ::operator delete(p); }
    std::size_t max_size() const { return kMaxColumnCount; }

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
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            cp = 0xFFFD;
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
    const std::size_t count = bytes.size() / 2;
    auto unitAt = [&bytes](std::size_t i) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[2 * i])) |
               (static_cast<uint32_t>(static_cast<unsigned char>(bytes[2 * i + 1])) << 8);
    };
    for (std::size_t i = 0; i < count; ++i) {
        const uint32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
            const uint32_t low = unitAt(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                text.push_back(
                    static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
                ++i;
                continue;
            }
        }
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
    const std::uint64_t length = units.size() / 2;
    ar << length;
    if (length > 0)
        ar.save_binary(units.data(), units.size());
}

void LoadText(boost::archive::binary_iarchive& ar, std::wstring& text)
{
    std::uint64_t length = 0;
    ar >> length;
    if (length > kMaxTextLength)
        throw std::length_error("text too long");
    std::string units(static_cast<std::size_t>(length * 2), '\0');
    if (length > 0)
        ar.load_binary(&units[0], units.size());
    text = DecodeUtf16(units);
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
    const std::size_t length = signature.size();
    std::string expected(reinterpret_cast<const char*>(&length), sizeof length);
    expected += signature;
    return bytes.compare(0, expected.size(), expected) == 0;
}

bool IsNonNegative(double value)
{
    return std::isfinite(value) && value >= 0.0;
}

// Values no dialog of the program would store: such a record is treated as damaged.
const wchar_t* FindOutOfRange(const CSettingsData& r)
{
    if (!std::isfinite(r.m_CustomTolerance) || r.m_CustomTolerance <= 0.0)
        return L"custom tolerance";
    if (!IsNonNegative(r.m_PolylineWidth))
        return L"polyline width";
    if (r.m_ColorMode < 0 || r.m_ColorMode > 2)
        return L"colour mode";
    if (r.m_UseCustomLayer < 0 || r.m_UseCustomLayer > 1)
        return L"layer mode";
    if (r.m_FavoriteColor > kMaxColor)
        return L"favourite colour";
    if (r.m_ToleranceMode != 1 && r.m_ToleranceMode != 10)
        return L"tolerance mode";
    if (r.m_SplineMode < 0 || r.m_SplineMode > 1)
        return L"spline mode";
    for (int value : r.m_DialogRect)
        if (value < -kMaxScreenCoordinate || value > kMaxScreenCoordinate)
            return L"dialog rectangle";
    // The results dialog reads exactly six widths.
    if (r.m_ColumnWidths.size() != kColumnCount)
        return L"column count";
    for (int width : r.m_ColumnWidths)
        if (width < 0 || width > kMaxColumnWidth)
            return L"column width";
    if (r.m_Units < 0 || r.m_Units > kMaxUnitsCode)
        return L"units";
    if (r.m_DecimalPlaces < 0 || r.m_DecimalPlaces > kMaxDecimalPlaces)
        return L"decimal places";
    if (r.m_LabelHeightMode != 10 && r.m_LabelHeightMode != 11)
        return L"label height mode";
    if (r.m_TableHeightMode != 10 && r.m_TableHeightMode != 11)
        return L"table height mode";
    if (!IsNonNegative(r.m_LabelHeight))
        return L"label height";
    if (!IsNonNegative(r.m_TableHeight))
        return L"table height";
    return nullptr;
}

std::wstring Widen(const char* text)
{
    std::wstring wide;
    for (; *text; ++text)
        wide.push_back(static_cast<unsigned char>(*text));
    return wide;
}

bool WriteWhole(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes a temporary file beside the target and renames it over the target, so that a crash or
// a full disk never leaves half a settings file.
bool ReplaceFileContents(const boost::filesystem::path& file, const std::string& bytes,
                         std::wstring& problem)
{
    boost::system::error_code ec;
    const boost::filesystem::path folder = file.parent_path();
    if (!folder.empty()) {
        boost::filesystem::create_directories(folder, ec);
        if (ec) {
            problem = L"cannot create the folder: " + Widen(ec.message().c_str());
            return false;
        }
    }
    const boost::filesystem::path temporary =
        file.string() + ".tmp-" + std::to_string(static_cast<long>(::getpid()));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        problem = L"cannot create " + temporary.wstring() + L": " + Widen(std::strerror(errno));
        return false;
    }
    const bool written = WriteWhole(fd, bytes) && ::fsync(fd) == 0;
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        problem = L"cannot write " + temporary.wstring() + L": " + Widen(std::strerror(writeError));
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        problem = L"cannot replace " + file.wstring() + L": " + Widen(std::strerror(errno));
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}
}  // namespace

std::string SerializeSettings(const CSettingsData& source)
{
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

bool DeserializeSettings(const std::string& bytes, CSettingsData& record, std::wstring& problem)
{
    CSettingsData loaded;
    if (!StartsWithArchiveSignature(bytes)) {
        problem = L"the archive is damaged: invalid signature";
        record = CSettingsData();
        return false;
    }
    try {
        std::istringstream stream(bytes, std::ios::binary);
        boost::archive::binary_iarchive ar(stream);
        ar >> loaded.m_Version;
        if (loaded.m_Version != CSettingsData::kVersion) {
            problem = L"the record has another version";
            record = CSettingsData();
            return false;
        }
        ColumnWidthDeque widths;
        VisitFieldsAfterVersion(
            ar, loaded, widths,
            [](boost::archive::binary_iarchive& a, std::wstring& t) { LoadText(a, t); });
        loaded.m_ColumnWidths.assign(widths.begin(), widths.end());
    } catch (const std::exception& e) {
        problem = L"the archive is damaged: " + Widen(e.what());
        record = CSettingsData();
        return false;
    }
    if (const wchar_t* field = FindOutOfRange(loaded)) {
        problem = std::wstring(L"a value is out of range: ") + field;
        record = CSettingsData();
        return false;
    }
    record = loaded;
    return true;
}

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
    return 100;
}

int LoadSettingsFile(CSettingsData& record, const boost::filesystem::path& file)
{
    boost::system::error_code ec;
    if (!boost::filesystem::is_regular_file(file, ec))
        return 100;
    const std::uintmax_t size = boost::filesystem::file_size(file, ec);
    if (ec || size == 0)
        return 100;
    if (size > kMaxFileSize) {
        DebugLog(L"\nSettings file too large, defaults used: " + file.wstring());
        record = CSettingsData();
        return 100;
    }

    std::ifstream stream(file.string(), std::ios::binary);
    if (!stream)
        return 100;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    stream.read(&bytes[0], static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(stream.gcount()));
    if (bytes.empty())
        return 100;

    std::wstring problem;
    if (!DeserializeSettings(bytes, record, problem))
        DebugLog(L"\nSettings file not used, defaults taken (" + problem + L"): " + file.wstring());
    return 100;
}

boost::filesystem::path GetSettingsFilePath()
{
    return boost::filesystem::path(PlvToUtf8(PlvSettingsFolder())) / "settings.dat";
}
