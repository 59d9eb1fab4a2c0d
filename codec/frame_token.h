// SPDX-License-Identifier: GPL-3.0-or-later
// Encoding one frame token ("#Z17400", "G77*", "\"X4200") into a frame.
#pragma once

#include <cstddef>
#include <string_view>

#include "codec/frame.h"

namespace zmu {

// Why the reading of a token stopped early.
enum class TokenRejection {
    None,
    CharacterNotAllowed,  // a character the program text does not allow
    TooManyBcdDigits,     // a G, M, S or T number of more than six digits
};

struct EncodedToken {
    Frame frame;
    // When the reading stopped, the frame holds what the characters to the right of rejectedAt
    // set. rejectedAt is the index in the token of the character not allowed, or of the letter
    // whose number has too many digits.
    TokenRejection rejection = TokenRejection::None;
    std::size_t rejectedAt = 0;
    bool rejected() const { return rejection != TokenRejection::None; }
};

// Reads the token from its last character to its first, so that each digit weighs by its distance
// from the end and a letter stores what the digits to its right built. The frame starts as an empty
// frame that ends its sentence; chaining to the next token is the caller's business.
EncodedToken encodeFrameToken(std::string_view token);

}  // namespace zmu
