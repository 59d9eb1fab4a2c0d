// SPDX-License-Identifier: GPL-3.0-or-later
// Record times in UTC, whatever the PC's time zone, and the dates `log --since` takes.
#include <gtest/gtest.h>

#include "archive/archive_time.h"

namespace zmu::archive {
namespace {

// Checks that UTC seconds survive the way into either text form and back, and that parseUtc takes
// the forms a user may type while giving nullopt for impossible or incomplete ones. Both tests run
// through a table and print the text that failed.
TEST(ArchiveTime, WritesAndReadsBackTimesAcrossLeapDaysAndCenturies) {
    const std::int64_t times[] = {0, 951782400 /* 2000-02-29 */, 1709164800 + 86399,
                                  4107542399 /* 2100-02-28T23:59:59 */, 1797546714};
    for (const std::int64_t time : times) {
        EXPECT_EQ(parseUtc(isoUtc(time)), time) << isoUtc(time);
        EXPECT_EQ(parseUtc(compactUtc(time)), time) << compactUtc(time);
    }
    EXPECT_EQ(isoUtc(951782400), "2000-02-29T00:00:00Z");
    EXPECT_EQ(compactUtc(1797546714), "20261217T223154Z");
    // 2100 divides by 100 but not by 400, so it has no 29 February and the next second is already
    // in March.
    EXPECT_EQ(isoUtc(4107542399 + 1), "2100-03-01T00:00:00Z");
}

TEST(ArchiveTime, ReadsTheFormsADateIsTypedIn) {
    // A date alone means its midnight: 1797465600 plus 22:31:54, which is 81114 seconds, gives the
    // 1797546714 of the full forms.
    const struct {
        const char* text;
        std::optional<std::int64_t> time;
    } cases[] = {
        {"2026-12-17", 1797465600},
        {"2026-12-17T22:31:54", 1797546714},
        {"2026-12-17 22:31:54", 1797546714},
        {"2026-12-17T22:31:54Z", 1797546714},
        {"20261217T223154Z", 1797546714},
        {"20261217", 1797465600},
        {"2024-02-29", 1709164800},
        {"2023-02-29", std::nullopt},
        {"2026-00-10", std::nullopt},
        {"2026-12-32", std::nullopt},
        {"2026-12-17T24:00:00", std::nullopt},
        {"2026-12-17T22:31", std::nullopt},
        {"17.12.2026", std::nullopt},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseUtc(c.text), c.time) << c.text;
    }
}

}  // namespace
}  // namespace zmu::archive
