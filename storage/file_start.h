// Reading no more of a file than a command can use.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace zmu {

// The file's first maxBytes bytes, or all of it when it is shorter; nullopt when it cannot be
// opened or read. A file chosen by mistake (a video, a disk image) is never loaded whole.
std::optional<std::string> readFileStart(const std::string& path, std::size_t maxBytes);

}  // namespace zmu
