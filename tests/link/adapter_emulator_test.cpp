// SPDX-License-Identifier: GPL-3.0-or-later
// The emulator's own promises, which the window tests and the demo program rely on.
#include "link/adapter_emulator.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/link/link_rig.h"

namespace zmu::test {
namespace {

// Talks to the emulator directly, one report at a time.
struct Wire {
    // load() has to come before open(), which gives kNoHidHandle when the library could not be
    // loaded.
    Wire() {
        adapter.load();
        handle = adapter.open(AdapterEmulator::kAdapterPath);
    }
    // Byte 0 stays 0, as the emulator refuses anything else there. The parameter goes low byte
    // first, so block 300 (0x012C) is sent as 0x2C, 0x01. The fill covers the 32 payload bytes 5
    // to 36, one chunk of a block.
    bool send(std::uint16_t command, std::uint16_t parameter, std::uint8_t fill = 0) {
        Uusb::Report r{};
        r[1] = static_cast<std::uint8_t>(command);
        r[3] = static_cast<std::uint8_t>(parameter & 0xFF);
        r[4] = static_cast<std::uint8_t>(parameter >> 8);
        std::fill(r.begin() + 5, r.begin() + 37, fill);
        return adapter.sendFeatureReport(handle, r.data(), r.size());
    }
    std::optional<Uusb::Report> receive() {
        Uusb::Report r{};
        if (!adapter.getFeatureReport(handle, r.data(), r.size())) {
            return std::nullopt;
        }
        return r;
    }
    // Takes two exchanges, a send and a receive, which matters to the tests that arm faults by
    // exchange number. A failure of either half gives -1, which no status byte can be.
    int status() {
        if (!send(kCmdStatus, 0)) {
            return -1;
        }
        auto r = receive();
        return r ? (*r)[3] : -1;
    }
    AdapterEmulator adapter;
    HidHandle handle = kNoHidHandle;
};

TEST(AdapterEmulator, EnumeratesInOrderAndHonoursTheIdFilter) {
    AdapterEmulator adapter;
    adapter.load();
    // Devices added ahead keep the order of their calls, so "mouse" comes before "other" and both
    // before the built-in adapter.
    adapter.addDeviceAhead(0x046D, 0xC52B, "mouse");
    adapter.addDeviceAhead(0x0483, 0x5712, "other");
    adapter.addDeviceBehind(0x0483, 0x5711, "second");
    std::vector<std::string> all;
    for (const HidDeviceInfo& d : adapter.enumerate(0, 0)) {
        all.push_back(d.path);
    }
    EXPECT_EQ(
        all, (std::vector<std::string>{"mouse", "other", AdapterEmulator::kAdapterPath, "second"}));
    std::vector<std::string> adapters;
    for (const HidDeviceInfo& d : adapter.enumerate(0x0483, 0x5711)) {
        adapters.push_back(d.path);
        EXPECT_EQ(d.vendorId, 0x0483);
        EXPECT_EQ(d.productId, 0x5711);
    }
    EXPECT_EQ(adapters, (std::vector<std::string>{AdapterEmulator::kAdapterPath, "second"}));
    // A product id of 0 matches every product of the vendor: "other", the built-in adapter and
    // "second" make 3, and the mouse is left out by its vendor id.
    EXPECT_EQ(adapter.enumerate(0x0483, 0).size(), 3u);
}

TEST(AdapterEmulator, NothingIsFoundBeforeTheLibraryIsLoadedOrWhenItIsMissing) {
    AdapterEmulator adapter;
    EXPECT_FALSE(adapter.moduleLoaded());
    EXPECT_TRUE(adapter.enumerate(0, 0).empty());
    adapter.setLibraryMissing(true);
    EXPECT_FALSE(adapter.load().moduleLoaded);
    EXPECT_TRUE(adapter.enumerate(0, 0).empty());
    EXPECT_EQ(adapter.open(AdapterEmulator::kAdapterPath), kNoHidHandle);
}

TEST(AdapterEmulator, UnplugLeavesTheEnumerationAndKillsOpenHandlesForGood) {
    Wire w;
    ASSERT_EQ(w.status(), 1);
    w.adapter.unplug();
    EXPECT_FALSE(w.adapter.pluggedIn());
    EXPECT_TRUE(w.adapter.enumerate(0x0483, 0x5711).empty());
    EXPECT_EQ(w.status(), -1);
    w.adapter.plugIn();
    // The old handle belongs to the unplugged device; a fresh one answers.
    EXPECT_EQ(w.status(), -1);
    const HidHandle stale = w.handle;
    w.handle = w.adapter.open(AdapterEmulator::kAdapterPath);
    ASSERT_NE(w.handle, kNoHidHandle);
    EXPECT_EQ(w.status(), 1);
    // Unplugging kills a handle but does not close it. The stale handle and the fresh one both
    // count until close() is called, so a handle that is never closed shows up in this number.
    EXPECT_EQ(w.adapter.openHandleCount(), 2);
    w.adapter.close(stale);
    EXPECT_EQ(w.adapter.openHandleCount(), 1);
}

// The status is a set of bits: 1 for a cassette in place, 2 for a commit still running, 4 for a
// failed write. Busy with a cassette is therefore 1 + 2 = 3, and a failed write with a cassette is
// 1 + 4 = 5, which later status requests do not clear.
TEST(AdapterEmulator, StatusBitsFollowTheCommit) {
    struct Case {
        const char* name;
        int busyPolls;
        bool failWrite;
        std::vector<int> statuses;  // the replies to status requests after one commit
    };
    for (const Case& c : {Case{"Quick", 0, false, {1, 1}}, Case{"BusyTwice", 2, false, {3, 3, 1}},
                          Case{"Failing", 1, true, {3, 5, 5}}}) {
        SCOPED_TRACE(c.name);
        Wire w;
        w.adapter.setBusyPolls(c.busyPolls);
        if (c.failWrite) {
            w.adapter.failWriteAtBlock(300);
        }
        // Eight chunks of 32 bytes make up the 256-byte block. Chunk k is filled with k + 1, so
        // after a good commit byte 0 is 1 and byte 255 is 8; after a failed one both are still 0.
        for (std::uint16_t k = 0; k < 8; ++k) {
            ASSERT_TRUE(w.send(kCmdLoadChunk, k, static_cast<std::uint8_t>(k + 1)));
        }
        ASSERT_TRUE(w.send(kCmdCommitBlock, 300));
        std::vector<int> statuses;
        // Each status request uses up one busy poll, so two busy polls give 3, 3 and then 1.
        for (std::size_t i = 0; i < c.statuses.size(); ++i) {
            statuses.push_back(w.status());
        }
        EXPECT_EQ(statuses, c.statuses);
        const AdapterEmulator::Block block = w.adapter.readBlock(300);
        EXPECT_EQ(block[255], c.failWrite ? 0 : 8);
        EXPECT_EQ(block[0], c.failWrite ? 0 : 1);
    }
}

TEST(AdapterEmulator, BusyForeverNeverWritesAndNoCassetteReadsAbsent) {
    Wire w;
    w.adapter.setBusyForever(true);
    ASSERT_TRUE(w.send(kCmdLoadChunk, 0, 0xAB));
    ASSERT_TRUE(w.send(kCmdCommitBlock, 7));
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(w.status(), 3);
    }
    EXPECT_TRUE(w.adapter.committedBlocks().empty());
    // The commit is still pending at this point and is only settled by the next status request.
    // The cassette must be gone before that request, or block 7 would be written.
    w.adapter.setBusyForever(false);
    w.adapter.removeCassette();
    // Without a cassette the running commit cannot land.
    EXPECT_EQ(w.status(), 4);
    EXPECT_EQ(w.adapter.readBlock(7), AdapterEmulator::Block{});
}

TEST(AdapterEmulator, FetchAndReturnChunkHandBackTheBlock) {
    Wire w;
    AdapterEmulator::Block block{};
    for (int i = 0; i < 256; ++i) {
        block[i] = static_cast<std::uint8_t>(255 - i);
    }
    // 65535 is the highest block number the 16-bit parameter can carry, so both of its bytes are
    // in use. The falling byte values make the chunks differ: chunk 0 starts with 255, chunk 3
    // with 159 and chunk 7 with 31.
    w.adapter.writeBlock(65535, block);
    ASSERT_TRUE(w.send(kCmdFetchBlock, 65535));
    // The chunks are asked for out of order, since one fetch must serve any chunk number and not
    // just the next one.
    for (std::uint16_t k : {7, 0, 3}) {
        ASSERT_TRUE(w.send(kCmdReturnChunk, k));
        auto r = w.receive();
        ASSERT_TRUE(r);
        EXPECT_EQ((*r)[0], 0);
        EXPECT_TRUE(std::equal(r->begin() + 5, r->begin() + 37, block.begin() + 32 * k)) << k;
    }
}

TEST(AdapterEmulator, ReportsOfTheWrongShapeAreRefused) {
    Wire w;
    Uusb::Report r{};
    r[1] = kCmdStatus;
    EXPECT_FALSE(w.adapter.sendFeatureReport(w.handle, r.data(), 64));
    r[0] = 1;
    EXPECT_FALSE(w.adapter.sendFeatureReport(w.handle, r.data(), r.size()));
    r[0] = 0;
    // The same buffer passes once byte 0 is back to 0, which shows that the refusal before it came
    // from that byte alone.
    EXPECT_TRUE(w.adapter.sendFeatureReport(w.handle, r.data(), r.size()));
    EXPECT_FALSE(w.adapter.sendFeatureReport(w.handle + 100, r.data(), r.size()));
}

TEST(AdapterEmulator, FaultsCountFromNowAndTheHookSeesEveryExchange) {
    Wire w;
    ASSERT_EQ(w.status(), 1);
    // Both faults count from here, although the status() above has already used exchanges 1 and 2.
    // The first receive and the second send fail, and failed exchanges are numbered like the
    // others, so the hook sees 3 to 6.
    w.adapter.failSendNumber(2);
    w.adapter.failReceiveNumber(1);
    std::vector<int> seen;
    w.adapter.setExchangeHook([&](int n) { seen.push_back(n); });
    EXPECT_TRUE(w.send(kCmdStatus, 0));
    EXPECT_FALSE(w.receive());
    EXPECT_FALSE(w.send(kCmdStatus, 0));
    EXPECT_TRUE(w.send(kCmdStatus, 0));
    EXPECT_EQ(seen, (std::vector<int>{3, 4, 5, 6}));
    EXPECT_EQ(w.adapter.exchangeCount(), 6);

    // Clearing the log also restarts the exchange numbers, so the next send is exchange 1.
    w.adapter.clearLog();
    seen.clear();
    w.adapter.removeCassetteAtExchange(2);
    w.adapter.insertCassetteAtExchange(4);
    w.adapter.unplugAtExchange(6);
    // The reply carries the status as it was when the request (the send) arrived.
    EXPECT_EQ(w.status(), 1);   // exchanges 1 and 2: the cassette leaves after the request
    EXPECT_EQ(w.status(), 0);   // 3 and 4: it is back only for the reply
    EXPECT_EQ(w.status(), -1);  // 5 and 6: the reply never comes
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(w.adapter.pluggedIn());
}

TEST(AdapterEmulator, LoggingOffKeepsNoLogButTheCassetteAndTheFaultsWork) {
    Wire w;
    ASSERT_FALSE(w.adapter.log().empty());
    // Drops what is already logged as well, here the entries left by the Wire constructor.
    w.adapter.setLogging(false);
    EXPECT_TRUE(w.adapter.log().empty());

    w.adapter.failSendNumber(2);
    ASSERT_TRUE(w.send(kCmdLoadChunk, 0, 0x5A));
    EXPECT_FALSE(w.send(kCmdCommitBlock, 12));
    // The failed send did not disturb the loaded chunk, so repeating the commit alone is enough.
    // Byte 31 of the block is the last byte of chunk 0.
    ASSERT_TRUE(w.send(kCmdCommitBlock, 12));
    EXPECT_EQ(w.status(), 1);
    EXPECT_EQ(w.adapter.readBlock(12)[31], 0x5A);
    EXPECT_TRUE(w.adapter.log().empty());
    EXPECT_TRUE(w.adapter.committedBlocks().empty());
    EXPECT_TRUE(w.adapter.sentCommands().empty());
    // The exchanges are still counted, for the faults armed by number.
    EXPECT_EQ(w.adapter.exchangeCount(), 5);

    w.adapter.setLogging(true);
    ASSERT_TRUE(w.send(kCmdCommitBlock, 13));
    EXPECT_EQ(describe(w.adapter.log()), std::vector<std::string>{"S 3 13"});
    EXPECT_EQ(w.adapter.committedBlocks(), std::vector<std::uint16_t>{13});
}

}  // namespace
}  // namespace zmu::test
