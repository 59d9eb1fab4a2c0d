// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/archive_time.h"

#include <cstdio>

namespace zmu::archive {

namespace {

// Days since 1970-01-01 of a civil date, and back (Howard Hinnant's algorithms).
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    // Years are counted from March, which puts the leap day last: January and February belong to
    // the year before. 2024-02-29 becomes year 2023 with dayOfYear 337 + 28 = 365.
    year -= month <= 2 ? 1 : 0;
    // Division rounds toward zero, so negative years are shifted to round down: year -1 gives era
    // -1 and yearOfEra 399, never a negative remainder for the unsigned cast.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    // (153 * m + 2) / 5 is the number of days before month m counted from March: 0 for March, 31
    // for April, 61 for May.
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 146097 is the days in 400 years; 719468 is the days from 0000-03-01 to 1970-01-01, so that
    // date itself comes out as 0.
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month must be 1 to 12, as it indexes the table; parseUtc tests it before calling.
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Wants exactly count ASCII digits, so a sign or a space fails. On failure value may hold part of
// a number, which the caller must not use.
bool digitsAt(std::string_view text, std::size_t at, std::size_t count, int& value) {
    if (at + count > text.size()) {
        return false;
    }
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

std::string formatted(const char* pattern, std::int64_t secondsUtc) {
    const CivilTime t = civilFromUtc(secondsUtc);
    char text[40];
    // The pattern must take six ints in this order.
    std::snprintf(text, sizeof text, pattern, t.year, t.month, t.day, t.hour, t.minute, t.second);
    return text;
}

}  // namespace

CivilTime civilFromUtc(std::int64_t secondsUtc) {
    std::int64_t days = secondsUtc / 86400;
    std::int64_t rest = secondsUtc % 86400;
    // A time before 1970 leaves a negative remainder, so one day is borrowed: -1 becomes day -1
    // and second 86399, which is 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(z - era * 146097);
    // The corrections take out the leap days before dividing by 365. The last one matters on the
    // era's final day: 146096 gives year 399, where without it the result would be 400.
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    CivilTime time;
    time.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    // mp counts months from March, so 10 and 11 are January and February, which belong to the next
    // civil year; the year below adds 1 for them.
    time.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    time.year = static_cast<int>(static_cast<std::int64_t>(yearOfEra) + era * 400 +
                                 (time.month <= 2 ? 1 : 0));
    time.hour = static_cast<int>(rest / 3600);
    time.minute = static_cast<int>(rest / 60 % 60);
    time.second = static_cast<int>(rest % 60);
    return time;
}

// Checks no ranges: parseUtc does that before it calls.
std::int64_t utcFromCivil(const CivilTime& time) {
    return daysFromCivil(time.year, static_cast<unsigned>(time.month),
                         static_cast<unsigned>(time.day)) *
               86400 +
           time.hour * 3600 + time.minute * 60 + time.second;
}

std::string isoUtc(std::int64_t secondsUtc) {
    return formatted("%04d-%02d-%02dT%02d:%02d:%02dZ", secondsUtc);
}

std::string compactUtc(std::int64_t secondsUtc) {
    return formatted("%04d%02d%02dT%02d%02d%02dZ", secondsUtc);
}

std::optional<std::int64_t> parseUtc(std::string_view text) {
    if (!text.empty() && text.back() == 'Z') {
        text.remove_suffix(1);
    }
    CivilTime t;
    // The fifth character decides the form: a dash in "2026-12-17", a digit in "20261217". The
    // length test comes first so that text[4] exists; anything shorter than 8 goes to the dashed
    // branch and is refused there.
    const bool compact = text.size() >= 8 && text[4] != '-';
    const std::size_t dateLength = compact ? 8 : 10;
    if (compact) {
        if (!digitsAt(text, 0, 4, t.year) || !digitsAt(text, 4, 2, t.month) ||
            !digitsAt(text, 6, 2, t.day)) {
            return std::nullopt;
        }
    } else if (text.size() < 10 || text[4] != '-' || text[7] != '-' ||
               !digitsAt(text, 0, 4, t.year) || !digitsAt(text, 5, 2, t.month) ||
               !digitsAt(text, 8, 2, t.day)) {
        return std::nullopt;
    }
    if (text.size() > dateLength) {
        // The clock keeps its separator: "T223154" is 7 characters and "T22:31:54" is 9. Without a
        // clock the fields stay 0, which is midnight.
        const std::string_view clock = text.substr(dateLength);
        const bool ok =
            compact ? clock.size() == 7 && clock[0] == 'T' && digitsAt(clock, 1, 2, t.hour) &&
                          digitsAt(clock, 3, 2, t.minute) && digitsAt(clock, 5, 2, t.second)
                    : clock.size() == 9 && (clock[0] == 'T' || clock[0] == ' ') &&
                          clock[3] == ':' && clock[6] == ':' && digitsAt(clock, 1, 2, t.hour) &&
                          digitsAt(clock, 4, 2, t.minute) && digitsAt(clock, 7, 2, t.second);
        if (!ok) {
            return std::nullopt;
        }
    }
    // The month is tested before daysInMonth uses it as an index. A leap second, :60, is refused.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > daysInMonth(t.year, t.month) ||
        t.hour > 23 || t.minute > 59 || t.second > 59) {
        return std::nullopt;
    }
    return utcFromCivil(t);
}

}  // namespace zmu::archive
