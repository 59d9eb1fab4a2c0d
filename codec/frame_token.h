// Encoding one frame token ("#Z17400", "G77*", "\"X4200") into a frame.
#pragma once

#include <string_view>

#include "codec/frame.h"

namespace zmu {

struct EncodedToken {
    Frame frame;
    // A character the program text does not allow, or a G, M, S or T number of more than six
    // digits, stopped the reading; the frame holds what the characters to its right set.
    bool rejected = false;
};

// Reads the token from its last character to its first, so that each digit weighs by its distance
// from the end and a letter stores what the digits to its right built. The frame starts as an empty
// frame that ends its sentence; chaining to the next token is the caller's business.
EncodedToken encodeFrameToken(std::string_view token);

}  // namespace zmu
