// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/win_utf8.h"

#include <windows.h>

#include <climits>

namespace zmu {

// Converts between UTF-8 and UTF-16 with two calls each way: the first, given no buffer, returns
// the length needed, and the second fills a string of that length. The error flags make ill-formed
// text fail instead of being replaced, and a failure of either call becomes nullopt. The two
// functions mirror each other and share no state.
std::optional<std::wstring> wideFromUtf8(const std::string& text) {
    // Windows reports a length of zero as an error, so without this an empty text would come back
    // as nullopt.
    if (text.empty()) {
        return std::wstring();
    }
    if (text.size() > INT_MAX) {
        return std::nullopt;
    }
    const int length = static_cast<int>(text.size());
    const int wideLength =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (wideLength <= 0) {
        return std::nullopt;
    }
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(),
                            wideLength) != wideLength) {
        return std::nullopt;
    }
    return wide;
}

std::optional<std::string> utf8FromWide(const std::wstring& text) {
    if (text.empty()) {
        return std::string();
    }
    // The API takes an int length; a larger size would be cut by the cast below.
    if (text.size() > INT_MAX) {
        return std::nullopt;
    }
    const int length = static_cast<int>(text.size());
    const int utf8Length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length,
                                               nullptr, 0, nullptr, nullptr);
    if (utf8Length <= 0) {
        return std::nullopt;
    }
    std::string utf8(static_cast<std::size_t>(utf8Length), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, utf8.data(),
                            utf8Length, nullptr, nullptr) != utf8Length) {
        return std::nullopt;
    }
    return utf8;
}

}  // namespace zmu
