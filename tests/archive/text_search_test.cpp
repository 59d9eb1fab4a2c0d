// SPDX-License-Identifier: GPL-3.0-or-later
// The search's text finder against the plain one, at every place in texts longer and shorter than
// the 16 bytes it compares at once, and with the bytes of both halves of Windows-1251.
#include <gtest/gtest.h>

#include <random>

#include "archive/text_search.h"

namespace zmu::archive {
namespace {

TEST(TextSearch, FindsWhatAPlainSearchFindsAtEveryPlace) {
    std::mt19937 random(5);
    const std::string alphabet = "N0 G77X1Z-F\xc2\xc0\xcb\xff";
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 70, ' ');
        for (char& c : text) {
            c = alphabet[random() % alphabet.size()];
        }
        std::string wanted(1 + random() % 6, ' ');
        for (char& c : wanted) {
            c = alphabet[random() % alphabet.size()];
        }
        if (round % 3 == 0 && text.size() >= wanted.size()) {  // placed somewhere, the end too
            text.replace(random() % (text.size() - wanted.size() + 1), wanted.size(), wanted);
        }
        EXPECT_EQ(TextSearch(wanted).foundIn(text), text.find(wanted) != std::string::npos)
            << "'" << wanted << "' in '" << text << "'";
    }
}

TEST(TextSearch, EdgeCases) {
    struct Case {
        const char* wanted;
        const char* text;
        bool found;
    };
    const Case cases[] = {
        {"", "", true},
        {"", "N1", true},
        {"N1", "", false},
        {"G77", "G7", false},
        {"G77", "G77", true},
        {"G77", "0123456789abcdefG77", true},  // past the first block
        {"G77", "0123456789abcdeG77", true},   // across the first block's end
        {"G77", "0123456789abcdeG7", false},
        {"\xc2\xc0\xcb 5", "N1 \xc2\xc0\xcb 5", true},
        {"\xc2\xc0\xcb 5", "N1 \xc2\xc0\xcb 6", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextSearch(c.wanted).foundIn(c.text), c.found) << c.wanted << " in " << c.text;
    }
}

}  // namespace
}  // namespace zmu::archive
