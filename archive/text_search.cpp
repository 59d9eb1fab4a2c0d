// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/text_search.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zmu::archive {

bool TextSearch::foundIn(std::string_view text) const {
    const std::size_t length = wanted_.size();
    if (length < 2 || text.size() < length) {
        return text.find(wanted_) != std::string_view::npos;
    }
    std::size_t at = 0;
#if defined(__SSE2__)
    // The places where the first, the middle and the last wanted byte all stand, 16 at a time;
    // only those are compared whole. Program text repeats its shapes ("X1234 Z-1" and "X4567 Z-1"
    // share the first and last byte at one distance), so a third byte passes most blocks at once.
    const std::size_t middle = length / 2;
    const __m128i first = _mm_set1_epi8(wanted_.front());
    const __m128i centre = _mm_set1_epi8(wanted_[middle]);
    const __m128i last = _mm_set1_epi8(wanted_.back());
    const char* bytes = text.data();
    for (; at + 16 + length - 1 <= text.size(); at += 16) {
        const auto load = [bytes, at](std::size_t offset) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + offset));
        };
        const __m128i matches = _mm_and_si128(
            _mm_and_si128(_mm_cmpeq_epi8(load(0), first), _mm_cmpeq_epi8(load(middle), centre)),
            _mm_cmpeq_epi8(load(length - 1), last));
        auto places = static_cast<unsigned>(_mm_movemask_epi8(matches));
        while (places != 0) {
            const auto place = static_cast<std::size_t>(std::countr_zero(places));
            if (std::memcmp(bytes + at + place + 1, wanted_.data() + 1, length - 2) == 0) {
                return true;
            }
            places &= places - 1;
        }
    }
#endif
    return text.substr(at).find(wanted_) != std::string_view::npos;
}

}  // namespace zmu::archive
