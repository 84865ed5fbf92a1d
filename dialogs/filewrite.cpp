#include "dialogs/filewrite.h"

#include <boost/filesystem.hpp>
#include <boost/locale/encoding_utf.hpp>

#include <fstream>

namespace fs = boost::filesystem;

namespace {

// The file the name stands for: a symbolic link is followed, so that the link stays.
fs::path ResolveTarget(const std::wstring& path)
{
    const fs::path given(boost::locale::conv::utf_to_utf<char>(path));
    boost::system::error_code error;
    if (fs::is_symlink(given, error)) {
        const fs::path resolved = fs::canonical(given, error);
        if (!error)
            return resolved;
    }
    return given;
}

}  // namespace

bool ReplaceFileContents(const std::wstring& path, const std::string& bytes)
{
    const fs::path target = ResolveTarget(path);
    boost::system::error_code error;
    // Beside the target, so that the final rename stays on one volume and replaces it whole.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const fs::path partial =
        folder / fs::unique_path(target.filename().string() + ".%%%%-%%%%-%%%%.part", error);
    if (error)
        return false;
    {
        std::ofstream out(partial.string(), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            fs::remove(partial, error);
            return false;
        }
    }
    // A replaced file keeps who may read and write it.
    const fs::file_status old = fs::status(target, error);
    if (!error && fs::is_regular_file(old))
        fs::permissions(partial, old.permissions(), error);
    error.clear();
    fs::rename(partial, target, error);
    if (error) {
        fs::remove(partial, error);
        return false;
    }
    return true;
}
