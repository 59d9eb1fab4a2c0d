// SPDX-License-Identifier: GPL-3.0-or-later
// Text at the Windows API (Windows only): the program keeps UTF-8, Windows takes and gives
// UTF-16. The one converter for every layer that calls Windows.
#pragma once

#include <optional>
#include <string>

namespace zmu {

// nullopt for text that is not valid in its encoding: it would name something else once replaced.
std::optional<std::wstring> wideFromUtf8(const std::string& text);
std::optional<std::string> utf8FromWide(const std::wstring& text);

}  // namespace zmu
