#include "session/file_target.h"

#include <sys/stat.h>
#include <unistd.h>

namespace zmu {

namespace {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool canCreateFileAt(const std::string& path) {
    // A file is replaced by renaming a new one over it: that would put a plain file in place of a
    // device, a pipe or a folder, so only a plain file may stand there.
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        return false;
    }
    return ::access(folderOf(path).c_str(), W_OK | X_OK) == 0;
}

}  // namespace zmu
