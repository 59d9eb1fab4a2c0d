// SPDX-License-Identifier: GPL-3.0-or-later
// The fault matrix's machinery: a fresh, quiet rig for each run, the faults the adapter emulator
// can inject, and the driver that runs a command once for each exchange with a fault armed there.
//
// A command of the matrix runs on a rig and checks every run itself against what it may leave
// behind; the driver learns the exchanges from a run without faults, then arms each fault at each
// exchange (or at a sample of them) and stops at the first run that breaks a rule.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "link/adapter_emulator.h"
#include "session/cassette_controller.h"
#include "session/cassette_session.h"
#include "tests/support/stepping_link_clock.h"

namespace zmu::test {

// The blocks compared after every run: the memory map and a margin after the catalog.
inline constexpr int kCheckedBlocks = 2048;

// Blocks 0 .. kCheckedBlocks - 1 as the emulated cassette holds them.
using Cassette = std::vector<std::uint8_t>;
Cassette cassetteOf(const AdapterEmulator& adapter);

enum class Fault {
    SendFails,       // the send of that exchange fails
    ReceiveFails,    // the receive of that exchange fails
    Unplug,          // that exchange and every later one fail
    CassettePulled,  // the cassette leaves just before that exchange
    CommitFails,     // the commit sent at that exchange reports a failed write
    BusyForever,     // from that exchange on, no commit ever finishes
};

std::string_view faultName(Fault fault);
// Whether a fault can change anything in a command that commits no block.
bool needsCommits(Fault fault);

// The lines and progress a command reports. Records the exchange count at each block done, so
// that the driver knows where the blocks of a run without faults begin and end.
class MatrixReporter final : public CommandReporter {
  public:
    explicit MatrixReporter(const AdapterEmulator& adapter) : adapter_(adapter) {}
    void clearText() override;
    void appendLines(std::vector<std::string> added) override;
    void progress(int blocksDone, int blocksTotal) override;

    std::vector<std::string> lines;
    int clears = 0;
    // blockEnds[i]: the exchanges made when block i + 1 of the command was done.
    std::vector<int> blockEnds;

  private:
    const AdapterEmulator& adapter_;
};

// A session on an emulated adapter holding the given cassette, found and ready, the log off.
struct FaultRig {
    explicit FaultRig(const Cassette& cassette);

    AdapterEmulator adapter;
    SteppingLinkClock clock;
    CassetteController controller{adapter, clock};
    CassetteSession& session = controller.session();
    MatrixReporter reporter{adapter};
};

class MatrixCommand {
  public:
    virtual ~MatrixCommand() = default;

    // The cassette every run starts from, and the cassette a run that did all its work leaves.
    const Cassette& before() const { return before_; }
    const Cassette& wanted() const { return wanted_; }
    bool mayWrite(int block) const { return mayWrite_.at(static_cast<std::size_t>(block)); }
    bool commits() const;

    // Sets up what the command needs outside the cassette (a file to replace), before each run.
    virtual void prepare() {}
    // Runs the command on the rig, checks the result, the lines, the cassette and the files
    // against each other, and returns whether the result claims that all the work was done.
    virtual bool runAndCheck(FaultRig& rig) = 0;

  protected:
    // Blocks [first, first + count) may be written.
    void allowWrites(int first, int count);
    void allowZonesAndCatalog();

    Cassette before_;
    Cassette wanted_;

    // Every block holds what it held before or, where the command may write, what it writes.
    void expectOnlyAllowedChanges(const AdapterEmulator& adapter) const;

  private:
    std::vector<bool> mayWrite_ = std::vector<bool>(kCheckedBlocks, false);
};

// Every exchange, or a sample: each exchange of the first and the last zone block and of the
// catalog, and every stride-th exchange in between, starting from an offset the seed gives.
struct Coverage {
    bool full = true;
    int stride = 1;
    int seed = 0;
};

// Runs the command without faults (it must do all its work and write only where it may), then
// once with the fault armed at each exchange that coverage takes.
void runFaultMatrix(MatrixCommand& command, Fault fault, const Coverage& coverage);

}  // namespace zmu::test
