// SPDX-License-Identifier: GPL-3.0-or-later
// A count with its noun in the form the number takes: "1 warning", "2 warnings"; in Russian one
// form after 1, 21, 31..., another after 2-4, 22-24..., a third after 5-20, 25-30... and 11-14.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zmu {

enum class CountForm {
    One,   // 1, 21, 101 (Russian); 1 (English)
    Few,   // 2-4, 22-24 (Russian only)
    Many,  // 0, 5-20, 25-30, 111-114 (Russian); every count but 1 (English)
};

CountForm englishCountForm(std::size_t count);
CountForm russianCountForm(std::size_t count);

// "1 warning", "5 warnings".
std::string englishCount(std::size_t count, std::string_view one, std::string_view many);
// The nouns in the encoding the caller uses; Few falls back to many in English.
std::string russianCount(std::size_t count, std::string_view one, std::string_view few,
                         std::string_view many);

}  // namespace zmu
