#include "windows/fileservices.h"

#include "runtime/wformat.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace

bool PlvReplaceFileContents(const std::string& path, const std::string& bytes,
                            std::wstring& problem)
{
    // Named for the process, so that two programs saving the same file never share a new file.
    const std::string temporary = path + ".tmp-" + std::to_string(static_cast<long>(::getpid()));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        problem = Reason(L"cannot create", temporary, errno);
        return false;
    }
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
