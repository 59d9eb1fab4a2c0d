// SPDX-License-Identifier: GPL-3.0-or-later
// File names are UTF-8 everywhere inside the program. The Windows API wants them wide, and a
// std::filesystem::path built there from a plain std::string widens it byte by byte, which breaks
// every name outside ASCII; these two go through char8_t, which every platform reads as UTF-8.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zmu {

std::filesystem::path pathFromUtf8(std::string_view utf8);
std::string utf8FromPath(const std::filesystem::path& path);

}  // namespace zmu
