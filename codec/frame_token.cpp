#include "codec/frame_token.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace zmu {

namespace {

// 10^q modulo 2^32. From q = 32 on it is 0, since 10^32 is a multiple of 2^32.
constexpr std::array<std::uint32_t, 32> kPowersOfTen = [] {
    std::array<std::uint32_t, 32> powers{};
    std::uint32_t power = 1;
    for (std::uint32_t& p : powers) {
        p = power;
        power *= 10u;
    }
    return powers;
}();

std::uint32_t powerOfTen(std::size_t q) {
    return q < kPowersOfTen.size() ? kPowersOfTen[q] : 0u;
}

// Only six BCD digits fit the value field; a seventh would spill into the address code.
constexpr std::size_t kBcdDigits = 6;

class TokenReader {
  public:
    EncodedToken read(std::string_view token) {
        for (std::size_t i = token.size(); i-- > 0;) {
            const char c = token[i];
            if (c == '*') {
                // Takes no digit position.
                frame_.control &= static_cast<std::uint16_t>(~kEndOfSentenceBit);
                continue;
            }
            if (!apply(c)) {
                const TokenRejection why = bcdOverflow_ && isBcdLetter(c)
                                               ? TokenRejection::TooManyBcdDigits
                                               : TokenRejection::CharacterNotAllowed;
                return {frame_, why, i};
            }
            ++position_;
        }
        return {frame_, TokenRejection::None, 0};
    }

  private:
    static bool isBcdLetter(char c) { return c == 'G' || c == 'M' || c == 'S' || c == 'T'; }

    bool apply(char c) {
        switch (c) {
            case '"':
                setBits(kRelativeBit);
                return true;
            case '#':
                setBits(kRapidTraverseBits);
                return true;
            case '<':
                setBits(kNegativeChamferBit);
                return true;
            case '>':
                setBits(kPositiveChamferBit);
                return true;
            case '-':
                binary_ = 0u - binary_;
                return true;
            case 'X':
                return storeBinary(1, false);
            case 'U':
                return storeBinary(1, true);
            case 'Z':
                return storeBinary(2, false);
            case 'W':
                return storeBinary(2, true);
            case 'P':
                return storeBinary(7, false);
            case 'F':
                return storeBinary(8, false);
            case 'G':
                return storeBcd(3);
            case 'M':
                return storeBcd(4);
            case 'S':
                return storeBcd(5);
            case 'T':
                return storeBcd(6);
            default:
                if (c >= '0' && c <= '9') {
                    addDigit(static_cast<std::uint32_t>(c - '0'));
                    return true;
                }
                return false;
        }
    }

    void setBits(std::uint16_t bits) { frame_.control |= bits; }

    void addDigit(std::uint32_t digit) {
        bcd_ |= digit << ((4 * position_) % 32);
        binary_ += digit * powerOfTen(position_);
        if (digit != 0 && position_ >= kBcdDigits) {
            bcdOverflow_ = true;
        }
    }

    bool storeBinary(int code, bool relative) {
        setBits(static_cast<std::uint16_t>(code << 8));
        frame_.value = static_cast<std::uint16_t>(binary_ & 0xFFFFu);
        setBits(static_cast<std::uint16_t>((binary_ >> 16) & kValueHighMask));
        if (relative) {
            setBits(kRelativeBit);
        }
        return true;
    }

    bool storeBcd(int code) {
        if (bcdOverflow_) {
            return false;
        }
        setBits(static_cast<std::uint16_t>(code << 8));
        frame_.value = static_cast<std::uint16_t>(bcd_ & 0xFFFFu);
        setBits(static_cast<std::uint16_t>(bcd_ >> 16));
        return true;
    }

    Frame frame_{kEmptyFrame};
    std::uint32_t bcd_ = 0;
    // Two's complement, wrapping: a long run of digits gives some value, never undefined behaviour.
    std::uint32_t binary_ = 0;
    std::size_t position_ = 0;
    bool bcdOverflow_ = false;
};

}  // namespace

EncodedToken encodeFrameToken(std::string_view token) {
    return TokenReader{}.read(token);
}

}  // namespace zmu
