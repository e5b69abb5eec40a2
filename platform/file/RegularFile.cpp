#include "platform/file/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace velloran::file {

bool isRegularFile(const std::filesystem::path& path, std::string& why, bool& missing) {
    missing = false;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        missing = errno == ENOENT || errno == ENOTDIR;
        why = path.string() + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISREG(st.st_mode))
        return true;
    const char* kind = S_ISFIFO(st.st_mode)   ? "a named pipe"
                       : S_ISDIR(st.st_mode)  ? "a folder"
                       : S_ISSOCK(st.st_mode) ? "a socket"
                       : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                                                                    : "of another kind";
    why = path.string() + " is " + kind + ", not a file";
    return false;
}

} // namespace velloran::file
