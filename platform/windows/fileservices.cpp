#include "windows/fileservices.h"

#include "runtime/wformat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

std::wstring Reason(const wchar_t* what, const std::string& path, int error)
{
    return std::wstring(what) + L" " + PlvFromUtf8(path) + L": " +
           PlvFromUtf8(std::strerror(error));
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

// The file a name stands for: a symbolic link is followed, so that the link itself stays.
std::string ResolveLink(const std::string& path)
{
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
        return path;
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

}  // namespace

bool PlvReplaceFileContents(const std::string& name, const std::string& bytes,
                            std::wstring& problem)
{
    const std::string path = ResolveLink(name);
    // Named for the process, so that two programs saving the same file never share a new file.
    const std::string temporary = path + ".tmp-" + std::to_string(static_cast<long>(::getpid()));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        problem = Reason(L"cannot create", temporary, errno);
        return false;
    }
    // A replaced file keeps who may read and write it.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);
    const bool written = WriteWhole(fd, bytes) && ::fsync(fd) == 0;
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        problem = Reason(L"cannot write", temporary, written ? errno : writeError);
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        problem = Reason(L"cannot replace", path, errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}
