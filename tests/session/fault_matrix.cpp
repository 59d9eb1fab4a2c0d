// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/session/fault_matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "layout/memory_map.h"
#include "link/Uusb.h"
#include "tests/support/emulator_log.h"

namespace zmu::test {

namespace {

// A command that goes on long after its fault (a poll that never ends) is stopped by the
// exchange hook: more exchanges than this past those of a run without faults is no end.
constexpr int kRunawayExchanges = 4 * static_cast<int>(kWritePollLimit.count()) + 1000;

// Thrown by the hook set in arm and caught in runFaultMatrix. An exception is what gets control
// out of a polling loop that would not return by itself. It carries no data, as its type says
// enough.
struct RunawayCommand {};

// What a run without faults shows: what each exchange was, and where each block ended.
struct CleanRun {
    std::vector<AdapterEmulator::LogEntry> exchanges;  // exchange n at index n - 1
    // Entry i is the exchange count at the moment progress first reported more than i blocks done.
    std::vector<int> blockEnds;
};

// Other log entries must be left out, or exchange n would no longer stand at index n - 1.
bool isExchange(const AdapterEmulator::LogEntry& entry) {
    return entry.kind == LogKind::Send || entry.kind == LogKind::Receive;
}

// Gives the baseline from which the fault positions are chosen. It also proves that the command
// works undisturbed, since a fault run says nothing about a command that is broken anyway.
// Failures are only recorded here; runFaultMatrix stops on them.
CleanRun runWithoutFaults(MatrixCommand& command) {
    CleanRun clean;
    FaultRig rig(command.before());
    rig.adapter.setLogging(true);
    command.prepare();
    EXPECT_TRUE(command.runAndCheck(rig)) << "the command failed without a fault";
    EXPECT_TRUE(cassetteOf(rig.adapter) == command.wanted())
        << "the command did not do all its work without a fault";
    // A run with a fault commits a prefix of these, so this covers blocks past kCheckedBlocks.
    for (const std::uint16_t block : rig.adapter.committedBlocks()) {
        // The bound is tested first, so mayWrite is asked only about blocks in the checked range.
        // A write past that range would not show in the cassette comparison above.
        EXPECT_TRUE(block < kCheckedBlocks && command.mayWrite(block)) << "wrote block " << block;
    }
    std::copy_if(rig.adapter.log().begin(), rig.adapter.log().end(),
                 std::back_inserter(clean.exchanges), isExchange);
    clean.blockEnds = rig.reporter.blockEnds;
    return clean;
}

// Keeps a fault from being armed where it cannot strike: a failing send needs a send, and a
// failing commit needs the send that carries the commit command. The last three faults can begin
// at any exchange.
bool applies(Fault fault, const AdapterEmulator::LogEntry& exchange) {
    switch (fault) {
        case Fault::SendFails:
            return exchange.kind == LogKind::Send;
        case Fault::ReceiveFails:
            return exchange.kind == LogKind::Receive;
        case Fault::CommitFails:
            return exchange.kind == LogKind::Send && exchange.command == kCmdCommitBlock;
        case Fault::Unplug:
        case Fault::CassettePulled:
        case Fault::BusyForever:
            return true;
    }
    return false;
}

// Exchange numbers (1-based) at which the fault is armed.
std::vector<int> faultPositions(const CleanRun& clean, Fault fault, const Coverage& coverage) {
    const int count = static_cast<int>(clean.exchanges.size());
    // Outside the sample's stride: the first block with its opening status request, and
    // everything from the start of the last zone block on (the catalog and its read-back).
    const int lastZoneBlock = kZoneCount * kZoneBlocks - 1;
    // Sampling needs a run that reported at least kZoneCount * kZoneBlocks blocks, which also
    // keeps the index into blockEnds below in range. Shorter commands are tested at every exchange
    // the fault applies to.
    const bool sampled = !coverage.full && static_cast<int>(clean.blockEnds.size()) > lastZoneBlock;
    const int firstBlockEnd = sampled ? clean.blockEnds.front() : 0;
    // The end of the block before the last zone block, so the first exchange after it already
    // belongs to the last one.
    const int lastZoneBlockStart = sampled ? clean.blockEnds[lastZoneBlock - 1] : 0;
    std::vector<int> positions;
    for (int n = 1; n <= count; ++n) {
        // With a stride of 7 and a seed of 3, exchanges 4, 11, 18 and so on are taken; another
        // seed shifts the sample. The stride must not be zero when sampling.
        const bool taken = !sampled || n <= firstBlockEnd || n > lastZoneBlockStart ||
                           (n + coverage.seed) % coverage.stride == 0;
        if (taken && applies(fault, clean.exchanges[static_cast<std::size_t>(n - 1)])) {
            positions.push_back(n);
        }
    }
    return positions;
}

// The adapter numbers sends and receives separately, so the overall exchange number has to be
// converted. In send, receive, send, exchange 3 is the second send and gives 2. The range ends
// after exchange n, which makes the result count from 1.
int ordinalOfKind(const CleanRun& clean, int n) {
    const LogKind kind = clean.exchanges[static_cast<std::size_t>(n - 1)].kind;
    return static_cast<int>(
        std::count_if(clean.exchanges.begin(), clean.exchanges.begin() + n,
                      [&](const AdapterEmulator::LogEntry& entry) { return entry.kind == kind; }));
}

// Call it on a fresh rig before the command runs. Numbers from the clean run fit because the
// command should make the same exchanges until the fault strikes.
void arm(FaultRig& rig, Fault fault, int n, const CleanRun& clean) {
    const int limit = static_cast<int>(clean.exchanges.size()) + kRunawayExchanges;
    const bool busyFromHere = fault == Fault::BusyForever;
    AdapterEmulator& adapter = rig.adapter;
    // The hook outlives this call, so the numbers are captured by value. The adapter is captured
    // by reference, as it holds the hook itself.
    adapter.setExchangeHook([&adapter, n, limit, busyFromHere](int exchange) {
        if (busyFromHere && exchange == n) {
            adapter.setBusyForever(true);
        }
        // Checked for every kind of fault, since any of them might leave the command polling.
        if (exchange > limit) {
            throw RunawayCommand{};
        }
    });
    switch (fault) {
        case Fault::SendFails:
            adapter.failSendNumber(ordinalOfKind(clean, n));
            break;
        case Fault::ReceiveFails:
            adapter.failReceiveNumber(ordinalOfKind(clean, n));
            break;
        case Fault::Unplug:
            adapter.unplugAtExchange(n);
            break;
        case Fault::CassettePulled:
            adapter.removeCassetteAtExchange(n);
            break;
        case Fault::CommitFails:
            // This fault is set by block, not by exchange. The parameter is a block number only
            // because applies let through nothing but commits.
            adapter.failWriteAtBlock(clean.exchanges[static_cast<std::size_t>(n - 1)].parameter);
            break;
        // The hook above switches the adapter to busy when exchange n comes.
        case Fault::BusyForever:
            break;
    }
}

std::string describeExchange(const CleanRun& clean, int n) {
    return describe({clean.exchanges[static_cast<std::size_t>(n - 1)]}).front();
}

}  // namespace

Cassette cassetteOf(const AdapterEmulator& adapter) {
    return adapter.readBytes(0, kCheckedBlocks);
}

std::string_view faultName(Fault fault) {
    switch (fault) {
        case Fault::SendFails:
            return "SendFails";
        case Fault::ReceiveFails:
            return "ReceiveFails";
        case Fault::Unplug:
            return "Unplug";
        case Fault::CassettePulled:
            return "CassettePulled";
        case Fault::CommitFails:
            return "CommitFails";
        case Fault::BusyForever:
            return "BusyForever";
    }
    return "?";
}

// A command that commits nothing offers CommitFails no position, and runFaultMatrix would then
// fail its assertion that there is one.
bool needsCommits(Fault fault) {
    return fault == Fault::CommitFails || fault == Fault::BusyForever;
}

void MatrixReporter::clearText() {
    lines.clear();
    ++clears;
}

void MatrixReporter::appendLines(std::vector<std::string> added) {
    lines.insert(lines.end(), added.begin(), added.end());
}

void MatrixReporter::progress(int blocksDone, int /*blocksTotal*/) {
    // Only a growing count adds an entry, so the opening call with 0 and repeated calls leave the
    // list alone. Each call adds at most one entry, so the index matches the block only while
    // progress goes up in steps of one.
    if (blocksDone > static_cast<int>(blockEnds.size())) {
        blockEnds.push_back(adapter_.exchangeCount());
    }
}

// The cassette is filled before the session looks for the device, and the log is cleared last, so
// that a command's log begins with its own exchanges.
FaultRig::FaultRig(const Cassette& cassette) {
    adapter.setLogging(false);
    adapter.writeBytes(0, cassette);
    session.LoadHidLibrary();
    if (session.link().FindDevice() != LinkStatus::Ok) {
        // ASSERT macros cannot be used in a constructor, so the failure is recorded and the rig is
        // still built.
        ADD_FAILURE() << "the emulated adapter was not found";
    }
    adapter.clearLog();
}

bool MatrixCommand::commits() const {
    return std::find(mayWrite_.begin(), mayWrite_.end(), true) != mayWrite_.end();
}

void MatrixCommand::allowWrites(int first, int count) {
    // No bounds check: first + count must not go past the end of mayWrite_.
    std::fill_n(mayWrite_.begin() + first, count, true);
}

void MatrixCommand::allowZonesAndCatalog() {
    for (int zone = 0; zone < kZoneCount; ++zone) {
        allowWrites(zoneFirstBlock(zone), kZoneBlocks);
    }
    allowWrites(kCatalogFirstBlock, kCatalogBlocks);
}

// Accepts a command cut short at any point, as long as each block is wholly old or wholly new. A
// block with a new first half and an old second half matches neither image and fails.
void MatrixCommand::expectOnlyAllowedChanges(const AdapterEmulator& adapter) const {
    // Block by block, so that commands that write nothing need no copy of the cassette.
    for (int block = 0; block < kCheckedBlocks; ++block) {
        const AdapterEmulator::Block now = adapter.readBlock(static_cast<std::uint16_t>(block));
        const std::size_t offset = static_cast<std::size_t>(block) * kBlockBytes;
        const auto holds = [&](const Cassette& cassette) {
            return std::memcmp(now.data(), cassette.data() + offset, kBlockBytes) == 0;
        };
        // Old content is fine in any block, so the permission matters only for blocks that
        // changed.
        if (holds(before_)) {
            continue;
        }
        if (!mayWrite(block)) {
            ADD_FAILURE() << "block " << block << " changed; the command must not write it";
            return;
        }
        if (!holds(wanted_)) {
            ADD_FAILURE() << "block " << block << " holds neither its old nor its new content";
            return;
        }
    }
}

void runFaultMatrix(MatrixCommand& command, Fault fault, const Coverage& coverage) {
    const CleanRun clean = runWithoutFaults(command);
    // Positions taken from a failed baseline would mean nothing. This also stops on a failure
    // recorded earlier in the same test.
    if (::testing::Test::HasFailure()) {
        return;
    }
    const std::vector<int> positions = faultPositions(clean, fault, coverage);
    ASSERT_FALSE(positions.empty()) << "the fault has nowhere to strike";
    for (const int n : positions) {
        SCOPED_TRACE(std::string(faultName(fault)) + " at exchange " + std::to_string(n) + " (" +
                     describeExchange(clean, n) + ")");
        // On the heap: the session's buffers make a large object.
        const auto rig = std::make_unique<FaultRig>(command.before());
        // The command object is shared by all runs, so it is prepared again for each one, while
        // the rig and its cassette are new.
        command.prepare();
        arm(*rig, fault, n, clean);
        try {
            // The result is not judged here: only the run without faults has to return true.
            command.runAndCheck(*rig);
        } catch (const RunawayCommand&) {
            ADD_FAILURE() << "the command did not end: over " << kRunawayExchanges
                          << " exchanges more than without the fault";
        }
        // The first failing exchange tells the story; the ones after it would repeat it.
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

}  // namespace zmu::test
