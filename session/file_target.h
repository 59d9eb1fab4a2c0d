// Whether a command may write a file at a path, asked before the command does any other work.
#pragma once

#include <string>

namespace zmu {

// True when the folder of path takes new files and path names a plain file or nothing yet (never
// a folder, a device or a pipe, which a replacement would destroy).
bool canCreateFileAt(const std::string& path);

}  // namespace zmu
