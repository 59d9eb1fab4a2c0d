// SPDX-License-Identifier: GPL-3.0-or-later
// The cassette adapter as its reports describe it: the 256-byte block buffer, commands 1 to 5 and
// the status byte whose bit 0 says a cassette is present, bit 1 that a commit is running and bit 2
// that the last commit failed. The cassette itself is kept by whoever answers for the adapter: the
// emulator's blocks in memory, or an image file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "layout/block.h"

namespace zmu {

// The cassette behind the adapter.
class CassetteBlocks {
  public:
    using Block = std::array<std::uint8_t, kBlockBytes>;

    virtual ~CassetteBlocks() = default;

    virtual bool inserted() const = 0;
    // The block as the cassette holds it.
    virtual Block read(std::uint16_t block) const = 0;
    // The block as the adapter's fetch gets it: as read, unless the cassette misreads.
    virtual Block fetch(std::uint16_t block) { return read(block); }
    // Stores a block the adapter commits. False fails the commit (status bit 2), and the cassette
    // keeps what the block held.
    virtual bool commit(std::uint16_t block, const Block& bytes) = 0;
};

class AdapterProtocol {
  public:
    explicit AdapterProtocol(CassetteBlocks& cassette) : cassette_(cassette) {}

    // Whether a report has the adapter's form: 65 bytes, report ID 0 in byte 0.
    static bool wellFormed(const std::uint8_t* report, std::size_t length);
    // The command and parameter fields of a report of at least 5 bytes.
    static std::uint16_t commandOf(const std::uint8_t* report);
    static std::uint16_t parameterOf(const std::uint8_t* report);

    // Carries out the command of a well-formed report that the adapter received.
    void receive(const std::uint8_t* report);
    // Fills a well-formed report with the adapter's answer: the status byte, and the chunk asked
    // for by the command before. Returns the status byte.
    std::uint8_t answer(std::uint8_t* report);
    // Whether the next answer is the reply to a status request (command 5).
    bool statusRequested() const { return pendingReply_ == PendingReply::Status; }

    std::uint8_t statusByte() const;

    // How long a commit runs: it keeps bit 1 set for this many status requests (0: it is done by
    // the first), or for ever.
    void setBusyPolls(int polls);
    void setBusyForever(bool neverDone) { busyForever_ = neverDone; }

  private:
    enum class PendingReply { None, Status, Chunk };

    void execute(std::uint16_t command, std::uint16_t parameter, const std::uint8_t* data);
    void finishCommit();

    CassetteBlocks& cassette_;
    CassetteBlocks::Block blockBuffer_{};
    PendingReply pendingReply_ = PendingReply::None;
    std::uint8_t replyStatus_ = 0;
    std::uint16_t replyChunk_ = 0;
    bool lastCommitFailed_ = false;
    bool commitRunning_ = false;
    int busyPolls_ = 0;
    int busyPollsLeft_ = 0;
    bool busyForever_ = false;
    std::uint16_t commitBlock_ = 0;
    CassetteBlocks::Block commitBytes_{};
};

}  // namespace zmu
