// SPDX-License-Identifier: GPL-3.0-or-later
// The adapter emulator in place of the adapter, for demonstrations of the device commands (the
// tests give the commands an emulator in-process). ZMU_EMULATED_ADAPTER says what its cassette
// starts from:
//   demo    the demo program's sample cassette; nothing of it is kept
//   IMAGE   a cassette image file; what the command changed on the cassette is written back to
//           the file when the command ends, so that a script of several commands sees one cassette;
//           the image is locked meanwhile, as the window locks an image it has open
// ZMU_EMULATED_ADAPTER_FAULT arms one fault:
//   unplugged                no adapter plugged in
//   no-cassette              the adapter without a cassette
//   unplug-at-exchange:N     the adapter leaves at the N-th exchange of reports
//   fail-write-at-block:N    the cassette refuses block N (a write error)
//   wrong-byte-at-block:N    the cassette takes block N but keeps one byte of it wrong
//   pause-at-exchange:N      the adapter stops at the N-th exchange, says so on standard error,
//                            and goes on once standard input ends: meanwhile the command holds
//                            the adapter lock, for a test or a demonstration of another program
//   fail-send:N              the N-th report sent fails, with the system's reason
//   fail-receive:N           the N-th report received fails, with the system's reason
//   misread-block-twice:N    the second fetch of block N reads one byte of it wrong
// The link's pause after every transfer is real, as with the adapter.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "link/adapter_emulator.h"
#include "storage/cassette_image.h"
#include "storage/image_lock.h"

namespace zmu::tool {

inline constexpr const char* kEmulatedAdapterVariable = "ZMU_EMULATED_ADAPTER";
inline constexpr const char* kEmulatedFaultVariable = "ZMU_EMULATED_ADAPTER_FAULT";

class EmulatedAdapter {
  public:
    // nullopt when the variable is not set. Otherwise the emulator, or nullptr with the reason in
    // problem (an image file that cannot be read, a fault not understood).
    static std::optional<std::unique_ptr<EmulatedAdapter>> fromEnvironment(std::string& problem);

    AdapterEmulator& emulator() { return *emulator_; }
    // Hands the emulator to the link's seam; the object keeps a pointer to it.
    std::unique_ptr<HidBackend> takeBackend();
    // Writes the cassette back to its image file when the command changed it. False, with the
    // reason in problem, when the file could not be written.
    bool keepChanges(std::string& problem) const;

  private:
    EmulatedAdapter() = default;
    bool armFault(const std::string& fault, std::string& problem);

    std::unique_ptr<AdapterEmulator> owned_;
    AdapterEmulator* emulator_ = nullptr;
    std::string imagePath_;  // empty for the demo cassette
    std::optional<CassetteImage> startedFrom_;
    std::optional<ImageFileLock> imageLock_;  // held while the image stands for the cassette
};

}  // namespace zmu::tool
