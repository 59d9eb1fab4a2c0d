// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/adapter_protocol.h"

#include <algorithm>
#include <cstring>

#include "link/Uusb.h"

namespace zmu {

namespace {

// Turns adapter reports into work on one block buffer and the cassette behind it. receive()
// decodes a command and execute() carries it out, leaving at most one pending reply, which
// answer() hands out and clears. Chunks are loaded into the buffer before a commit and read from
// it after a fetch. Status requests also act as the clock that brings a running commit to its end.
std::uint16_t readLe16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

}  // namespace

bool AdapterProtocol::wellFormed(const std::uint8_t* report, std::size_t length) {
    return report != nullptr && length == static_cast<std::size_t>(kReportBytes) && report[0] == 0;
}

std::uint16_t AdapterProtocol::commandOf(const std::uint8_t* report) {
    return readLe16(report + kReportCommandOffset);
}

std::uint16_t AdapterProtocol::parameterOf(const std::uint8_t* report) {
    return readLe16(report + kReportParameterOffset);
}

void AdapterProtocol::receive(const std::uint8_t* report) {
    execute(commandOf(report), parameterOf(report), report + kReportDataOffset);
}

std::uint8_t AdapterProtocol::answer(std::uint8_t* report) {
    // The adapter answers every request with a whole report: the status byte and the chunk.
    std::memset(report, 0, kReportBytes);
    // A status reply was fixed when the request came in, so a receive repeated after a loss gets
    // the same byte and costs no further poll.
    const std::uint8_t status = pendingReply_ == PendingReply::Status ? replyStatus_ : statusByte();
    report[kReportStatusOffset] = status;
    // A chunk number past the block leaves the data zero, as cleared above.
    if (pendingReply_ == PendingReply::Chunk && replyChunk_ < kChunksPerBlock) {
        std::memcpy(report + kReportDataOffset, blockBuffer_.data() + kChunkBytes * replyChunk_,
                    kChunkBytes);
    }
    pendingReply_ = PendingReply::None;
    return status;
}

std::uint8_t AdapterProtocol::statusByte() const {
    std::uint8_t status = 0;
    if (cassette_.inserted()) {
        status |= kStatusBitPresent;
    }
    if (commitRunning_) {
        status |= kStatusBitBusy;
    }
    if (lastCommitFailed_) {
        status |= kStatusBitWriteFailed;
    }
    return status;
}

void AdapterProtocol::setBusyPolls(int polls) {
    busyPolls_ = std::max(polls, 0);
}

void AdapterProtocol::finishCommit() {
    commitRunning_ = false;
    // Presence counts at the end of the commit, so a cassette removed while it runs makes it fail,
    // and commit() is then not called.
    lastCommitFailed_ = !cassette_.inserted() || !cassette_.commit(commitBlock_, commitBytes_);
}

void AdapterProtocol::execute(std::uint16_t command, std::uint16_t parameter,
                              const std::uint8_t* data) {
    // Any new command drops a reply that was not collected.
    pendingReply_ = PendingReply::None;
    switch (command) {
        case kCmdLoadChunk:
            if (parameter < kChunksPerBlock) {
                std::memcpy(blockBuffer_.data() + kChunkBytes * parameter, data, kChunkBytes);
            }
            break;
        case kCmdReturnChunk:
            pendingReply_ = PendingReply::Chunk;
            replyChunk_ = parameter;
            break;
        case kCmdCommitBlock:
            // A commit that nobody polled to its end still finishes before the next begins.
            if (commitRunning_ && !busyForever_) {
                finishCommit();
            }
            commitRunning_ = true;
            lastCommitFailed_ = false;
            commitBlock_ = parameter;
            // The commit gets its own copy, as chunk loads and fetches may change the buffer while
            // it runs.
            commitBytes_ = blockBuffer_;
            busyPollsLeft_ = busyPolls_;
            if (!busyForever_ && busyPollsLeft_ == 0) {
                finishCommit();
            }
            break;
        case kCmdFetchBlock:
            if (cassette_.inserted()) {
                blockBuffer_ = cassette_.fetch(parameter);
            } else {
                blockBuffer_.fill(0);
            }
            break;
        case kCmdStatus:
            pendingReply_ = PendingReply::Status;
            if (commitRunning_ && !busyForever_) {
                // With 2 busy polls, the first two requests count down to 0 and report busy; the
                // third finishes the commit and reports its result.
                if (busyPollsLeft_ > 0) {
                    --busyPollsLeft_;
                } else {
                    finishCommit();
                }
            }
            // Taken after the step above, so the request that ends a commit already shows bit 1
            // clear.
            replyStatus_ = statusByte();
            break;
        default:
            break;
    }
}

}  // namespace zmu
