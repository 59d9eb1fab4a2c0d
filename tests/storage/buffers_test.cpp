// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/buffers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zmu {
namespace {

// Checks the checksum test on a zone held in memory and the way the transfer and parse buffers
// share one run of 8192 words, with the parse buffer at word 4096. This helper lays down 1000
// empty frames from a given start, whose checksum is 0xAAAA, and leaves the word after them to the
// caller.
void fillEmptyFrames(std::span<std::uint16_t> words, int start) {
    for (int i = 0; i < 2000; i += 2) {
        words[static_cast<std::size_t>(start + i)] = 0x8000;
        words[static_cast<std::size_t>(start + i + 1)] = 0x0000;
    }
}

TEST(ZoneChecksum, ComparesWithTheWordAfterTheFramesAndKeepsTheSumEitherWay) {
    Buffers buffers;
    fillEmptyFrames(buffers.run(), 0);
    buffers.run()[2000] = 0x8000;  // what a format leaves there
    // A mismatch still records the computed sum, so a caller can read the right value after a
    // false result.
    EXPECT_FALSE(buffers.ZoneChecksum(0));
    EXPECT_EQ(buffers.lastChecksum(), 0xAAAA);

    buffers.run()[2000] = 0xAAAA;
    EXPECT_TRUE(buffers.ZoneChecksum(0));
    EXPECT_EQ(buffers.lastChecksum(), 0xAAAA);
}

TEST(ZoneChecksum, ReadsTheParseBufferThroughTheRun) {
    Buffers buffers;
    fillEmptyFrames(buffers.run(), 4096);
    buffers.run()[4096 + 2000] = 0xAAAA;
    EXPECT_TRUE(buffers.ZoneChecksum(4096));
    EXPECT_EQ(buffers.lastChecksum(), 0xAAAA);
    // The transfer buffer is all zero: its checksum is 0 and matches its zero word 2000.
    EXPECT_TRUE(buffers.ZoneChecksum(0));
    EXPECT_EQ(buffers.lastChecksum(), 0x0000);
}

TEST(ZoneChecksum, LastStartThatFitsTheRunIsSummedAndLaterStartsAreRefused) {
    Buffers buffers;
    // Start 6191 puts the compared word at 8191, the last of the run; one further would read past
    // it.
    constexpr int kLastStart = 8192 - 2001;
    buffers.run()[kLastStart + 1999] = 0x0001;
    buffers.run()[kLastStart + 2000] = 0x0001;
    EXPECT_TRUE(buffers.ZoneChecksum(kLastStart));
    EXPECT_EQ(buffers.lastChecksum(), 0x0001);

    std::fill(buffers.run().begin(), buffers.run().end(), std::uint16_t{0x1234});
    // Refused starts return false and leave the previous sum, 0x0001, in place.
    for (int start : {kLastStart + 1, 8191, 8192, -1, -2000}) {
        EXPECT_FALSE(buffers.ZoneChecksum(start)) << start;
        EXPECT_EQ(buffers.lastChecksum(), 0x0001) << start;
    }
}

TEST(Buffers, TransferBytesAreTheTransferWordsLowByteFirst) {
    Buffers buffers;
    // Word 1 occupies bytes 2 and 3.
    buffers.transfer()[1] = 0xA1B2;
    EXPECT_EQ(buffers.transferBytes()[2], 0xB2);
    EXPECT_EQ(buffers.transferBytes()[3], 0xA1);
    buffers.parse()[0] = 0x0102;
    EXPECT_EQ(buffers.run()[4096], 0x0102);
}

}  // namespace
}  // namespace zmu
