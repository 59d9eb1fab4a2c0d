// SPDX-License-Identifier: GPL-3.0-or-later
// Times as the archive writes them: UTC, in the proleptic Gregorian calendar, independent of the
// PC's time zone and C library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zmu::archive {

struct CivilTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

CivilTime civilFromUtc(std::int64_t secondsUtc);
std::int64_t utcFromCivil(const CivilTime& time);

// "2026-12-17T22:31:54Z": the record's time.
std::string isoUtc(std::int64_t secondsUtc);
// "20261217T223154Z": the time in a record's file name, sorting as the times do.
std::string compactUtc(std::int64_t secondsUtc);
// "YYYY-MM-DD", "YYYY-MM-DDTHH:MM:SS" or with a trailing "Z", and the compact form; read as UTC.
// nullopt for anything else or a date that does not exist.
std::optional<std::int64_t> parseUtc(std::string_view text);

}  // namespace zmu::archive
