// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/counted_noun.h"

namespace zmu {

// Picks the noun's form from the count, then joins number, space and noun. The Russian rule looks
// only at the last two digits, so counts of any size work.
CountForm englishCountForm(std::size_t count) {
    return count == 1 ? CountForm::One : CountForm::Many;
}

CountForm russianCountForm(std::size_t count) {
    const std::size_t lastTwo = count % 100;
    const std::size_t last = count % 10;
    // Tested before the last digit, which would mislead here: 111 ends in 1 but takes Many, while
    // 121 passes on and takes One.
    if (lastTwo >= 11 && lastTwo <= 14) {
        return CountForm::Many;
    }
    if (last == 1) {
        return CountForm::One;
    }
    if (last >= 2 && last <= 4) {
        return CountForm::Few;
    }
    // Last digits 0 and 5 to 9 end up here, zero itself included.
    return CountForm::Many;
}

std::string englishCount(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + ' ' +
           std::string(englishCountForm(count) == CountForm::One ? one : many);
}

std::string russianCount(std::size_t count, std::string_view one, std::string_view few,
                         std::string_view many) {
    const CountForm form = russianCountForm(count);
    return std::to_string(count) + ' ' +
           std::string(form == CountForm::One   ? one
                       : form == CountForm::Few ? few
                                                : many);
}

}  // namespace zmu
