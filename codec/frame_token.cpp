// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/frame_token.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace zmu {

namespace {

// What a character of a frame token does, looked up by its byte.
enum class Role : std::uint8_t {
    Rejected,      // not allowed in a frame token
    Digit,         // adds to both accumulators at its position
    Star,          // the sentence goes on; takes no digit position
    Minus,         // negates the binary accumulator
    Flag,          // ORs bits into the control word
    BinaryLetter,  // ORs bits into the control word and stores the binary accumulator
    BcdLetter,     // ORs bits into the control word and stores the BCD accumulator
};

struct CharRule {
    Role role = Role::Rejected;
    std::uint16_t bits = 0;  // control word bits of a flag or a letter
};

constexpr std::array<CharRule, 256> kRules = [] {
    std::array<CharRule, 256> rules{};
    const auto set = [&rules](char c, Role role, std::uint16_t bits) {
        rules[static_cast<unsigned char>(c)] = {role, bits};
    };
    for (char d = '0'; d <= '9'; ++d) {
        set(d, Role::Digit, 0);
    }
    set('*', Role::Star, 0);
    set('-', Role::Minus, 0);
    set('"', Role::Flag, kRelativeBit);
    set('#', Role::Flag, kRapidTraverseBits);
    set('<', Role::Flag, kNegativeChamferBit);
    set('>', Role::Flag, kPositiveChamferBit);
    set('X', Role::BinaryLetter, 0x0100);
    set('U', Role::BinaryLetter, 0x0100 | kRelativeBit);
    set('Z', Role::BinaryLetter, 0x0200);
    set('W', Role::BinaryLetter, 0x0200 | kRelativeBit);
    set('P', Role::BinaryLetter, 0x0700);
    set('F', Role::BinaryLetter, 0x0800);
    set('G', Role::BcdLetter, 0x0300);
    set('M', Role::BcdLetter, 0x0400);
    set('S', Role::BcdLetter, 0x0500);
    set('T', Role::BcdLetter, 0x0600);
    return rules;
}();

constexpr bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Only six BCD digits fit the value field; a seventh would spill into the address code.
constexpr std::uint32_t kBcdDigits = 6;

}  // namespace

EncodedToken encodeFrameToken(std::string_view token) {
    std::uint32_t control = kEmptyFrame.control;
    std::uint32_t value = kEmptyFrame.value;
    std::uint32_t bcd = 0;
    // Two's complement, wrapping: a long run of digits gives some value, never undefined behaviour.
    std::uint32_t binary = 0;
    // 10^position modulo 2^32; from position 32 on it is 0, as 10^32 is a multiple of 2^32.
    std::uint32_t weight = 1;
    std::uint32_t position = 0;
    bool bcdOverflow = false;
    const auto done = [&](TokenRejection why, std::size_t at) {
        return EncodedToken{
            Frame{static_cast<std::uint16_t>(control), static_cast<std::uint16_t>(value)}, why, at};
    };

    // Most tokens end in a short run of digits, perhaps followed by "*": that part is read in one
    // go, left to right, giving what the character-by-character reading below would give.
    std::size_t end = token.size();
    for (; end > 0 && token[end - 1] == '*'; --end) {
        control &= ~std::uint32_t{kEndOfSentenceBit};
    }
    std::size_t start = end;
    while (start > 0 && isDigit(token[start - 1])) {
        --start;
    }
    if (end - start <= kBcdDigits) {
        for (std::size_t k = start; k < end; ++k) {
            const auto digit = static_cast<std::uint32_t>(token[k] - '0');
            binary = binary * 10u + digit;
            bcd = (bcd << 4) | digit;
            weight *= 10u;
        }
        position = static_cast<std::uint32_t>(end - start);
    } else {
        start = end;
    }

    for (std::size_t i = start; i-- > 0;) {
        const CharRule rule = kRules[static_cast<unsigned char>(token[i])];
        switch (rule.role) {
            case Role::Digit: {
                const auto digit = static_cast<std::uint32_t>(token[i] - '0');
                bcd |= digit << ((4 * position) % 32);
                binary += digit * weight;
                bcdOverflow = bcdOverflow || (digit != 0 && position >= kBcdDigits);
                break;
            }
            case Role::Star:
                control &= ~std::uint32_t{kEndOfSentenceBit};
                continue;
            case Role::Minus:
                binary = 0u - binary;
                break;
            case Role::Flag:
                control |= rule.bits;
                break;
            case Role::BinaryLetter:
                value = binary & 0xFFFFu;
                control |= rule.bits | ((binary >> 16) & kValueHighMask);
                break;
            case Role::BcdLetter:
                if (bcdOverflow) {
                    return done(TokenRejection::TooManyBcdDigits, i);
                }
                value = bcd & 0xFFFFu;
                control |= rule.bits | (bcd >> 16);
                break;
            case Role::Rejected:
                return done(TokenRejection::CharacterNotAllowed, i);
        }
        ++position;
        weight *= 10u;
    }
    return done(TokenRejection::None, 0);
}

}  // namespace zmu
