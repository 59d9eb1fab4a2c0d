// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/adapter_emulator.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "link/Uusb.h"
#include "link/adapter_protocol.h"

namespace zmu {

namespace {

// Plays a USB HID library with a cassette adapter attached, all in memory. A send or receive is
// first numbered by beginExchange, which fires the events armed for that number, then checked for
// form, handle and armed failure, and only then passed to the AdapterProtocol, which works on the
// EmulatedCassette. Impl holds the state that the HID calls and the test controls share. A caller
// has to load, then open a path, before an exchange can succeed, and an unplug makes the open
// handles stale for good.
struct Device {
    std::uint16_t vendorId;
    std::uint16_t productId;
    std::string path;
    // Goes by the ids alone, so an added device with the adapter's ids counts as an adapter
    // whatever its path.
    bool isAdapter() const {
        return vendorId == kAdapterVendorId && productId == kAdapterProductId;
    }
};

struct OpenHandle {
    std::string path;
    // Fixed at open from the device's ids. A foreign device can be opened, but handleAnswers turns
    // down its exchanges.
    bool adapter = false;
    int plugGeneration = 0;  // an unplug makes handles of an earlier generation stale
};

// The emulated cassette: blocks in memory, never-written ones reading as zero, with the faults
// that make a commit fail.
class EmulatedCassette final : public CassetteBlocks {
  public:
    std::unordered_map<std::uint16_t, Block> blocks;
    bool present = true;
    // Entries stay in force: unlike the faults armed by number, a hit does not use them up.
    std::vector<std::uint16_t> failingWriteBlocks;
    std::map<std::uint16_t, int> wrongByteBlocks;  // block -> offset of the byte stored inverted
    std::vector<std::uint16_t> committed;
    bool logging = true;
    // block -> (fetches still to come before the corrupt one, byte offset)
    std::multimap<std::uint16_t, std::pair<int, int>> corruptFetches;

    bool inserted() const override { return present; }
    Block read(std::uint16_t block) const override {
        auto it = blocks.find(block);
        return it == blocks.end() ? Block{} : it->second;
    }
    // The adapter's fetch: the block as read, unless a corrupt fetch was armed for it.
    Block fetch(std::uint16_t block) override {
        Block bytes = read(block);
        auto [first, last] = corruptFetches.equal_range(block);
        // The loop has no step of its own because erase already returns the next entry. Every
        // entry armed for the block counts down on each fetch, so with 1 and 3 armed the first
        // fetch fires one and leaves the other at 2, to fire on the third.
        for (auto it = first; it != last;) {
            if (--it->second.first == 0) {
                // Changes the local copy only, so the stored block stays intact and a repeated
                // fetch can succeed.
                bytes[static_cast<std::size_t>(it->second.second)] ^= 0xFF;
                it = corruptFetches.erase(it);
            } else {
                ++it;
            }
        }
        return bytes;
    }
    bool commit(std::uint16_t block, const Block& bytes) override {
        if (std::find(failingWriteBlocks.begin(), failingWriteBlocks.end(), block) !=
            failingWriteBlocks.end()) {
            return false;
        }
        // The reference points into the map, so the inversion below lands in the stored block
        // while the caller's bytes stay as they were.
        Block& stored = blocks[block] = bytes;
        if (const auto wrong = wrongByteBlocks.find(block); wrong != wrongByteBlocks.end()) {
            stored[static_cast<std::size_t>(wrong->second)] ^= 0xFF;
        }
        if (logging) {
            committed.push_back(block);
        }
        return true;
    }
};

AdapterEmulator::LogEntry logEntry(AdapterEmulator::LogEntry::Kind kind) {
    AdapterEmulator::LogEntry entry;
    entry.kind = kind;
    return entry;
}

}  // namespace

// The adapter member keeps a reference to the cassette member beside it, so an Impl must not be
// copied: the copy's adapter would still work on the first one's cassette.
struct AdapterEmulator::Impl {
    EmulatedCassette cassette;
    AdapterProtocol adapter{cassette};

    // The USB side.
    bool libraryMissing = false;
    bool entryPointMissing = false;
    bool loaded = false;
    bool plugged = true;
    // Grows with each unplug. A handle answers only while the value it was opened with is still
    // the current one.
    int plugGeneration = 0;
    std::vector<Device> ahead;
    std::vector<Device> behind;
    std::vector<std::string> failingOpens;
    std::unordered_map<HidHandle, OpenHandle> handles;
    // Starts at 1 because 0 is kNoHidHandle. Numbers are not reused, so a closed handle cannot
    // come to mean a later one.
    HidHandle nextHandle = 1;

    // Faults.
    int exchanges = 0;
    int sends = 0;
    int receives = 0;
    std::vector<int> failingSends;      // absolute send numbers
    std::vector<int> failingReceives;   // absolute receive numbers
    std::vector<int> unplugAt;          // absolute exchange numbers
    std::vector<int> removeCassetteAt;  // absolute exchange numbers
    std::vector<int> insertCassetteAt;  // absolute exchange numbers
    std::function<void(int)> hook;

    // Timing.
    LinkClock* clock = nullptr;
    Timing timing;

    HidError lastError;

    std::vector<LogEntry> log;

    // The cassette's logging flag governs this log and the list of committed blocks alike.
    void record(const LogEntry& entry) {
        if (cassette.logging) {
            log.push_back(entry);
        }
    }

    // Reports whether a fault is armed for this number and uses up one entry if so.
    static bool take(std::vector<int>& armed, int number) {
        auto it = std::find(armed.begin(), armed.end(), number);
        if (it == armed.end()) {
            return false;
        }
        armed.erase(it);
        return true;
    }

    std::vector<Device> presentDevices() const {
        std::vector<Device> devices = ahead;
        // Unplugging takes out only the built-in adapter; the added devices stay listed in their
        // order.
        if (plugged) {
            devices.push_back({kAdapterVendorId, kAdapterProductId, kAdapterPath});
        }
        devices.insert(devices.end(), behind.begin(), behind.end());
        return devices;
    }

    // Numbers the exchange, fires the events armed for it, runs the test hook and takes the
    // exchange's time. False when the exchange is lost on the way.
    bool beginExchange() {
        // Counts before anything can fail, so a lost or refused exchange uses up its number too.
        const int number = ++exchanges;
        if (take(removeCassetteAt, number)) {
            cassette.present = false;
        }
        if (take(insertCassetteAt, number)) {
            cassette.present = true;
        }
        if (take(unplugAt, number)) {
            unplugNow();
        }
        // Runs before the caller checks the handle, so a hook that unplugs the adapter makes this
        // same exchange fail.
        if (hook) {
            hook(number);
        }
        if (clock != nullptr) {
            clock->pause(timing.perExchange);
            // Losses need a clock, since they are tested only in this branch. With lostEvery 3,
            // exchanges 3, 6 and 9 are lost; the repeat of number 3 is number 4 and gets through.
            if (timing.lostEvery > 0 && number % timing.lostEvery == 0) {
                lastError = {ETIMEDOUT, "Connection timed out (emulated: the report was lost)"};
                return false;
            }
        }
        return true;
    }

    // Why an exchange through handle failed, for one that failed otherwise than lost.
    HidError exchangeFailure(HidHandle handle, bool wellFormed) const {
        if (!wellFormed) {
            return {EINVAL, "Invalid argument (emulated: not a 65-byte report with ID 0)"};
        }
        if (!handleAnswers(handle)) {
            return {ENODEV, "No such device (emulated: the adapter is unplugged)"};
        }
        return {EPIPE, "Broken pipe (emulated: the report did not go through)"};
    }

    void unplugNow() {
        plugged = false;
        // Without this step, handles from before the unplug would work again after plugIn().
        ++plugGeneration;
    }

    bool handleAnswers(HidHandle handle) const {
        auto it = handles.find(handle);
        return it != handles.end() && it->second.adapter && plugged &&
               it->second.plugGeneration == plugGeneration;
    }
};

// A copied AdapterEmulator shares this Impl, so both copies see the same cassette, handles and
// log.
AdapterEmulator::AdapterEmulator() : impl_(std::make_shared<Impl>()) {}

HidLibraryBinding AdapterEmulator::load() {
    HidLibraryBinding binding;
    binding.moduleLoaded = !impl_->libraryMissing;
    binding.allBound = binding.moduleLoaded && !impl_->entryPointMissing;
    // Follows the library alone, so a missing entry point still leaves moduleLoaded() true.
    impl_->loaded = binding.moduleLoaded;
    if (!binding.moduleLoaded) {
        impl_->lastError = {ENOENT, "No such file or directory (emulated: no HID library)"};
    } else if (!binding.allBound) {
        impl_->lastError = {0, "emulated: an entry point is missing from the HID library"};
    }
    LogEntry entry = logEntry(LogEntry::Kind::Load);
    entry.ok = binding.allBound;
    impl_->record(entry);
    return binding;
}

bool AdapterEmulator::moduleLoaded() const {
    // Tests both flags, so setLibraryMissing(true) takes effect even after a successful load().
    return impl_->loaded && !impl_->libraryMissing;
}

std::vector<HidDeviceInfo> AdapterEmulator::enumerate(std::uint16_t vendorId,
                                                      std::uint16_t productId) {
    LogEntry entry = logEntry(LogEntry::Kind::Enumerate);
    entry.ok = moduleLoaded();
    impl_->record(entry);
    std::vector<HidDeviceInfo> found;
    if (!entry.ok) {
        impl_->lastError = {ENOENT, "No such file or directory (emulated: no HID library)"};
        return found;
    }
    for (const Device& device : impl_->presentDevices()) {
        if ((vendorId == 0 || vendorId == device.vendorId) &&
            (productId == 0 || productId == device.productId)) {
            found.push_back({device.path, device.vendorId, device.productId});
        }
    }
    return found;
}

HidHandle AdapterEmulator::open(const std::string& path) {
    LogEntry entry = logEntry(LogEntry::Kind::Open);
    entry.path = path;
    // A copy that has to outlive the device iterator, which is still used when the handle is made.
    const std::vector<Device> present = impl_->presentDevices();
    auto device = std::find_if(present.begin(), present.end(),
                               [&](const Device& d) { return d.path == path; });
    const bool refused = std::find(impl_->failingOpens.begin(), impl_->failingOpens.end(), path) !=
                         impl_->failingOpens.end();
    entry.ok = moduleLoaded() && device != present.end() && !refused;
    impl_->record(entry);
    if (!entry.ok) {
        // An armed refusal decides the reason even when the path is not present or the library is
        // not loaded.
        impl_->lastError = refused ? HidError{EACCES, "Permission denied (emulated)"}
                                   : HidError{ENOENT, "No such file or directory (emulated)"};
        return kNoHidHandle;
    }
    const HidHandle handle = impl_->nextHandle++;
    impl_->handles[handle] = OpenHandle{path, device->isAdapter(), impl_->plugGeneration};
    return handle;
}

bool AdapterEmulator::sendFeatureReport(HidHandle handle, const std::uint8_t* report,
                                        std::size_t length) {
    Impl& s = *impl_;
    const int sendNumber = ++s.sends;
    // Has to run before the checks below, because an unplug armed for this exchange must already
    // show in handleAnswers.
    const bool arrived = s.beginExchange();
    LogEntry entry = logEntry(LogEntry::Kind::Send);
    // Five bytes are enough to hold both fields, so a report of the wrong length can still be
    // logged with its command.
    if (report != nullptr && length >= 5) {
        entry.command = AdapterProtocol::commandOf(report);
        entry.parameter = AdapterProtocol::parameterOf(report);
    }
    const bool wellFormed = AdapterProtocol::wellFormed(report, length);
    // The armed failure is tested last and is used up only if the report and the handle are good.
    // One that is skipped this way stays in the list, but its number has passed.
    entry.ok = wellFormed && s.handleAnswers(handle) && !Impl::take(s.failingSends, sendNumber);
    if (!entry.ok) {
        // Replaces the timeout that beginExchange may have set, so a lost exchange that would have
        // failed anyway reports the other reason.
        s.lastError = s.exchangeFailure(handle, wellFormed);
    }
    // Joined in only after the error is chosen, so an exchange that was merely lost keeps its
    // timeout as the last error.
    entry.ok = entry.ok && arrived;
    s.record(entry);
    if (entry.ok) {
        s.adapter.receive(report);
    }
    return entry.ok;
}

bool AdapterEmulator::getFeatureReport(HidHandle handle, std::uint8_t* report, std::size_t length) {
    Impl& s = *impl_;
    const int receiveNumber = ++s.receives;
    const bool arrived = s.beginExchange();
    LogEntry entry = logEntry(LogEntry::Kind::Receive);
    const bool wellFormed = AdapterProtocol::wellFormed(report, length);
    entry.ok =
        wellFormed && s.handleAnswers(handle) && !Impl::take(s.failingReceives, receiveNumber);
    if (!entry.ok) {
        s.lastError = s.exchangeFailure(handle, wellFormed);
    }
    // A lost reply stays with the adapter: the next receive gets it.
    entry.ok = entry.ok && arrived;
    if (entry.ok) {
        // Has to be asked before answer(), which clears the pending reply.
        const bool statusReply = s.adapter.statusRequested();
        const std::uint8_t status = s.adapter.answer(report);
        if (statusReply) {
            entry.status = status;
        }
    }
    s.record(entry);
    return entry.ok;
}

void AdapterEmulator::close(HidHandle handle) {
    LogEntry entry = logEntry(LogEntry::Kind::Close);
    auto it = impl_->handles.find(handle);
    // Closing an unknown handle is logged as not ok but leaves lastError as it was.
    entry.ok = it != impl_->handles.end();
    if (entry.ok) {
        entry.path = it->second.path;
        impl_->handles.erase(it);
    }
    impl_->record(entry);
}

HidError AdapterEmulator::lastError() const {
    return impl_->lastError;
}

void AdapterEmulator::insertCassette() {
    impl_->cassette.present = true;
}
void AdapterEmulator::removeCassette() {
    impl_->cassette.present = false;
}
bool AdapterEmulator::cassetteInserted() const {
    return impl_->cassette.present;
}

AdapterEmulator::Block AdapterEmulator::readBlock(std::uint16_t block) const {
    return impl_->cassette.read(block);
}

void AdapterEmulator::writeBlock(std::uint16_t block, const Block& bytes) {
    // Goes past commit(), so armed write faults do not apply, nothing is added to the committed
    // list and the cassette need not be inserted.
    impl_->cassette.blocks[block] = bytes;
}

std::vector<std::uint8_t> AdapterEmulator::readBytes(int firstBlock, int count) const {
    std::vector<std::uint8_t> bytes;
    // The clamp keeps a negative count from turning into a huge size; the result is then empty.
    bytes.reserve(static_cast<std::size_t>(std::max(count, 0)) * 256);
    for (int b = 0; b < count; ++b) {
        // Block numbers wrap at 16 bits: two blocks from 65535 on are 65535 and 0.
        const Block block = readBlock(static_cast<std::uint16_t>(firstBlock + b));
        bytes.insert(bytes.end(), block.begin(), block.end());
    }
    return bytes;
}

void AdapterEmulator::writeBytes(int firstBlock, const std::vector<std::uint8_t>& bytes) {
    for (std::size_t offset = 0; offset < bytes.size(); offset += 256) {
        // Starts zeroed, so a short last piece overwrites the rest of its block with zeros. 300
        // bytes at block 10 fill block 10, then put 44 bytes and 212 zeros in block 11.
        Block block{};
        const std::size_t n = std::min<std::size_t>(256, bytes.size() - offset);
        std::memcpy(block.data(), bytes.data() + offset, n);
        writeBlock(static_cast<std::uint16_t>(firstBlock + static_cast<int>(offset / 256)), block);
    }
}

const std::vector<std::uint16_t>& AdapterEmulator::committedBlocks() const {
    return impl_->cassette.committed;
}

void AdapterEmulator::setLibraryMissing(bool missing) {
    impl_->libraryMissing = missing;
}
void AdapterEmulator::setEntryPointMissing(bool missing) {
    impl_->entryPointMissing = missing;
}
void AdapterEmulator::plugIn() {
    // Leaves the generation alone: a handle opened at 0 stays stale once an unplug has made it 1,
    // and a new open() is needed.
    impl_->plugged = true;
}
void AdapterEmulator::unplug() {
    impl_->unplugNow();
}
bool AdapterEmulator::pluggedIn() const {
    return impl_->plugged;
}

void AdapterEmulator::addDeviceAhead(std::uint16_t vendorId, std::uint16_t productId,
                                     std::string path) {
    impl_->ahead.push_back({vendorId, productId, std::move(path)});
}

void AdapterEmulator::addDeviceBehind(std::uint16_t vendorId, std::uint16_t productId,
                                      std::string path) {
    impl_->behind.push_back({vendorId, productId, std::move(path)});
}

void AdapterEmulator::setOpenFails(const std::string& path, bool fails) {
    auto& list = impl_->failingOpens;
    // Dropping the path first keeps it in the list at most once, so a single call with false lifts
    // the refusal.
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
    if (fails) {
        list.push_back(path);
    }
}

int AdapterEmulator::openHandleCount() const {
    return static_cast<int>(impl_->handles.size());
}

int AdapterEmulator::exchangeCount() const {
    return impl_->exchanges;
}
void AdapterEmulator::failSendNumber(int n) {
    // Turns the distance into an absolute number: after 4 sends, n = 1 arms number 5, which the
    // next send gets.
    impl_->failingSends.push_back(impl_->sends + n);
}
void AdapterEmulator::failReceiveNumber(int n) {
    impl_->failingReceives.push_back(impl_->receives + n);
}
void AdapterEmulator::unplugAtExchange(int n) {
    impl_->unplugAt.push_back(impl_->exchanges + n);
}
void AdapterEmulator::removeCassetteAtExchange(int n) {
    impl_->removeCassetteAt.push_back(impl_->exchanges + n);
}
void AdapterEmulator::insertCassetteAtExchange(int n) {
    impl_->insertCassetteAt.push_back(impl_->exchanges + n);
}
void AdapterEmulator::setBusyPolls(int polls) {
    impl_->adapter.setBusyPolls(polls);
}
void AdapterEmulator::setBusyForever(bool neverDone) {
    impl_->adapter.setBusyForever(neverDone);
}
void AdapterEmulator::failWriteAtBlock(std::uint16_t block) {
    impl_->cassette.failingWriteBlocks.push_back(block);
}
void AdapterEmulator::storeWrongByteAtBlock(std::uint16_t block, int byteOffset) {
    // The remainder keeps the index inside the block, so 300 becomes 44. A second call for the
    // same block replaces the offset.
    impl_->cassette.wrongByteBlocks[block] = byteOffset % 256;
}
void AdapterEmulator::corruptFetch(std::uint16_t block, int fetchNumber, int byteOffset) {
    // Adds an entry and replaces none, so several fetches of one block can be armed. The number
    // counts fetches of this block only.
    impl_->cassette.corruptFetches.emplace(block, std::make_pair(fetchNumber, byteOffset % 256));
}
void AdapterEmulator::setTiming(LinkClock& clock, const Timing& timing) {
    impl_->clock = &clock;
    impl_->timing = timing;
    // Overrides an earlier setBusyPolls(); a later call to that one wins in turn.
    impl_->adapter.setBusyPolls(timing.busyPolls);
}
void AdapterEmulator::setExchangeHook(std::function<void(int)> hook) {
    impl_->hook = std::move(hook);
}

void AdapterEmulator::setLogging(bool on) {
    impl_->cassette.logging = on;
    if (!on) {
        impl_->log.clear();
        impl_->log.shrink_to_fit();
    }
}

const std::vector<AdapterEmulator::LogEntry>& AdapterEmulator::log() const {
    // Refers to the live log, so later calls can add to it and invalidate iterators held by the
    // caller.
    return impl_->log;
}

void AdapterEmulator::clearLog() {
    Impl& s = *impl_;
    // Armed faults keep their distance from the present moment.
    auto rebase = [](std::vector<int>& armed, int now) {
        for (int& n : armed) {
            n -= now;
        }
    };
    // Must come before the counters are reset. With 7 sends made and number 9 armed, the entry
    // becomes 2 and still fires on the second send from now. Numbers already passed drop to 0 or
    // below and cannot match.
    rebase(s.failingSends, s.sends);
    rebase(s.failingReceives, s.receives);
    rebase(s.unplugAt, s.exchanges);
    rebase(s.removeCassetteAt, s.exchanges);
    rebase(s.insertCassetteAt, s.exchanges);
    s.log.clear();
    s.cassette.committed.clear();
    // The loss rhythm of setTiming counts from here again, as it is taken from this number.
    s.exchanges = 0;
    s.sends = 0;
    s.receives = 0;
}

std::vector<std::pair<std::uint16_t, std::uint16_t>> AdapterEmulator::sentCommands() const {
    std::vector<std::pair<std::uint16_t, std::uint16_t>> commands;
    for (const LogEntry& entry : impl_->log) {
        // Failed sends are included, and one with under 5 bytes shows up as the pair (0, 0).
        if (entry.kind == LogEntry::Kind::Send) {
            commands.emplace_back(entry.command, entry.parameter);
        }
    }
    return commands;
}

}  // namespace zmu
