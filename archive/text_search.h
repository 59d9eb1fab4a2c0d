// SPDX-License-Identifier: GPL-3.0-or-later
// One text looked for in many: a search reads every program text an archive holds, hundreds of
// megabytes in a workshop's archive, so it compares 16 places at once where the processor can.
#pragma once

#include <string>
#include <string_view>

namespace zmu::archive {

class TextSearch {
  public:
    explicit TextSearch(std::string wanted) : wanted_(std::move(wanted)) {}

    // True when text holds the wanted bytes as they are (an empty one is in every text).
    bool foundIn(std::string_view text) const;

  private:
    std::string wanted_;
};

}  // namespace zmu::archive
