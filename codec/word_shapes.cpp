// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/word_shapes.h"

#include <algorithm>
#include <limits>

#include "codec/cp1251.h"

namespace zmu::word_shapes {

namespace {

// Tells what a token looks like by peeling it: flags come off the front, stars off the end, and
// what remains is tested as a letter, an optional minus and digits. The tests know upper-case
// letters only, so text must be upper-cased before it gets here; spacedWords alone folds case as
// it looks and keeps the caller's spelling. Nothing is stored between calls.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view withoutLeadingFlags(std::string_view token) {
    while (!token.empty() && isFlag(token.front())) {
        token.remove_prefix(1);
    }
    return token;
}

std::string_view withoutTrailingStars(std::string_view token) {
    while (!token.empty() && token.back() == '*') {
        token.remove_suffix(1);
    }
    return token;
}

}  // namespace

// Every token of every line passes here, on every edit.
bool isAddressLetter(char c) {
    switch (c) {
        case 'X':
        case 'U':
        case 'Z':
        case 'W':
        case 'P':
        case 'F':
        case 'G':
        case 'M':
        case 'S':
        case 'T':
            return true;
        default:
            return false;
    }
}

bool isFlag(char c) {
    return c == '#' || c == '"' || c == '<' || c == '>';
}

bool isOnlyStars(std::string_view token) {
    return !token.empty() && token.find_first_not_of('*') == std::string_view::npos;
}

// Needs at least one flag, so "#*" passes while "*" and an empty token do not.
bool isOnlyFlags(std::string_view token) {
    return std::any_of(token.begin(), token.end(), isFlag) &&
           std::all_of(token.begin(), token.end(), [](char c) { return isFlag(c) || c == '*'; });
}

// For "#X-120*" the flag goes, X is accepted, and isBareNumber reduces "-120*" to "120". A letter
// with no digits, such as "X", fails.
bool isFrameWord(std::string_view token) {
    token = withoutLeadingFlags(token);
    if (token.empty() || !isAddressLetter(token.front())) {
        return false;
    }
    return isBareNumber(token.substr(1));
}

// Stars are taken from the end only, so "12**" is a number and "1*2" is not; a lone "-" fails for
// want of digits.
bool isBareNumber(std::string_view token) {
    token = withoutTrailingStars(token);
    if (!token.empty() && token.front() == '-') {
        token.remove_prefix(1);
    }
    return isDigitsOnly(token);
}

bool isDigitsOnly(std::string_view token) {
    // all_of is true for an empty range, hence the separate test for empty.
    return !token.empty() && std::all_of(token.begin(), token.end(), isDigit);
}

bool endsWithDigit(std::string_view token) {
    token = withoutTrailingStars(token);
    return !token.empty() && isDigit(token.back());
}

// Counts occurrences, not different letters: "X1X2" holds several.
bool holdsSeveralLetters(std::string_view token) {
    bool letterSeen = false;
    for (char c : token) {
        if (isAddressLetter(c)) {
            if (letterSeen) {
                return true;
            }
            letterSeen = true;
        }
    }
    return false;
}

// Puts a space before each address letter after the first: "g1#x5" becomes "g1 #x5".
std::string spacedWords(std::string_view token) {
    std::string spaced;
    spaced.reserve(token.size() + 4);
    bool letterSeen = false;
    std::size_t copied = 0;
    for (std::size_t i = 0; i < token.size(); ++i) {
        if (!isAddressLetter(cp1251::toUpper(token[i]))) {
            continue;
        }
        if (letterSeen) {
            // Flags belong to the word after them, so the cut moves back to stand before them.
            std::size_t wordStart = i;
            while (wordStart > copied && isFlag(token[wordStart - 1])) {
                --wordStart;
            }
            if (wordStart > copied) {
                spaced.append(token.substr(copied, wordStart - copied));
                spaced += ' ';
                copied = wordStart;
            }
        }
        letterSeen = true;
    }
    spaced.append(token.substr(copied));
    return spaced;
}

// Looser than isFrameWord: stars are passed over wherever they stand, so "X-1*2" gives -12. Only
// the letters listed here have a value; G, M, S and T give nullopt.
std::optional<std::int64_t> writtenBinaryValue(std::string_view token) {
    token = withoutLeadingFlags(token);
    if (token.empty() || std::string_view("XUZWPF").find(token.front()) == std::string_view::npos) {
        return std::nullopt;
    }
    token.remove_prefix(1);
    bool negative = false;
    if (!token.empty() && token.front() == '-') {
        negative = true;
        token.remove_prefix(1);
    }
    // Low enough that one more step of value * 10 + 9 still fits in 64 bits. A longer number stays
    // at this limit instead of overflowing, and negating it is in range too.
    constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max() / 10 - 9;
    std::int64_t value = 0;
    bool digits = false;
    for (char c : token) {
        if (c == '*') {
            continue;
        }
        if (!isDigit(c)) {
            return std::nullopt;
        }
        digits = true;
        value = std::min(kLargest, value * 10 + (c - '0'));
    }
    // "X", "X-" and "X*" have no digit and so no value, which differs from a written 0.
    if (!digits) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

}  // namespace zmu::word_shapes
