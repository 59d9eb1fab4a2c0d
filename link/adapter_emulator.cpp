#include "link/adapter_emulator.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "link/Uusb.h"

namespace zmu {

namespace {

struct Device {
    std::uint16_t vendorId;
    std::uint16_t productId;
    std::string path;
    bool isAdapter() const {
        return vendorId == kAdapterVendorId && productId == kAdapterProductId;
    }
};

struct OpenHandle {
    std::string path;
    bool adapter = false;
    int plugGeneration = 0;  // an unplug makes handles of an earlier generation stale
};

// What the next receive carries.
enum class PendingReply { None, Status, Chunk };

std::uint16_t readLe16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

AdapterEmulator::LogEntry logEntry(AdapterEmulator::LogEntry::Kind kind) {
    AdapterEmulator::LogEntry entry;
    entry.kind = kind;
    return entry;
}

}  // namespace

struct AdapterEmulator::Impl {
    // The cassette.
    std::unordered_map<std::uint16_t, Block> cassette;
    bool cassetteInserted = true;
    std::vector<std::uint16_t> committed;

    // The adapter.
    Block blockBuffer{};
    PendingReply pendingReply = PendingReply::None;
    std::uint8_t replyStatus = 0;
    std::uint16_t replyChunk = 0;
    bool lastCommitFailed = false;
    bool commitRunning = false;
    int busyPollsLeft = 0;
    std::uint16_t commitBlock = 0;
    Block commitBytes{};

    // The USB side.
    bool libraryMissing = false;
    bool entryPointMissing = false;
    bool loaded = false;
    bool plugged = true;
    int plugGeneration = 0;
    std::vector<Device> ahead;
    std::vector<Device> behind;
    std::vector<std::string> failingOpens;
    std::unordered_map<HidHandle, OpenHandle> handles;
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
    int busyPolls = 0;
    bool busyForever = false;
    std::vector<std::uint16_t> failingWriteBlocks;
    std::function<void(int)> hook;
    std::function<bool(std::uint16_t, const Block&)> commitHandler;
    std::function<bool()> writesEndedHandler;

    std::vector<LogEntry> log;
    bool logging = true;

    void record(const LogEntry& entry) {
        if (logging) {
            log.push_back(entry);
        }
    }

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
        if (plugged) {
            devices.push_back({kAdapterVendorId, kAdapterProductId, kAdapterPath});
        }
        devices.insert(devices.end(), behind.begin(), behind.end());
        return devices;
    }

    std::uint8_t statusByte() const {
        std::uint8_t status = 0;
        if (cassetteInserted) {
            status |= kStatusBitPresent;
        }
        if (commitRunning) {
            status |= kStatusBitBusy;
        }
        if (lastCommitFailed) {
            status |= kStatusBitWriteFailed;
        }
        return status;
    }

    // Numbers the exchange, fires the events armed for it and runs the test hook.
    void beginExchange() {
        const int number = ++exchanges;
        if (take(removeCassetteAt, number)) {
            cassetteInserted = false;
        }
        if (take(insertCassetteAt, number)) {
            cassetteInserted = true;
        }
        if (take(unplugAt, number)) {
            unplugNow();
        }
        if (hook) {
            hook(number);
        }
    }

    void unplugNow() {
        plugged = false;
        ++plugGeneration;
    }

    bool handleAnswers(HidHandle handle) const {
        auto it = handles.find(handle);
        return it != handles.end() && it->second.adapter && plugged &&
               it->second.plugGeneration == plugGeneration;
    }

    void finishCommit() {
        commitRunning = false;
        const bool fails =
            !cassetteInserted || std::find(failingWriteBlocks.begin(), failingWriteBlocks.end(),
                                           commitBlock) != failingWriteBlocks.end();
        lastCommitFailed = fails || (commitHandler && !commitHandler(commitBlock, commitBytes));
        if (!lastCommitFailed) {
            cassette[commitBlock] = commitBytes;
            if (logging) {
                committed.push_back(commitBlock);
            }
        }
    }

    void execute(std::uint16_t command, std::uint16_t parameter, const std::uint8_t* data) {
        pendingReply = PendingReply::None;
        switch (command) {
            case kCmdLoadChunk:
                if (parameter < 8) {
                    std::memcpy(blockBuffer.data() + kChunkBytes * parameter, data, kChunkBytes);
                }
                break;
            case kCmdReturnChunk:
                pendingReply = PendingReply::Chunk;
                replyChunk = parameter;
                break;
            case kCmdCommitBlock:
                // A commit that nobody polled to its end still finishes before the next begins.
                if (commitRunning && !busyForever) {
                    finishCommit();
                }
                commitRunning = true;
                lastCommitFailed = false;
                commitBlock = parameter;
                commitBytes = blockBuffer;
                busyPollsLeft = busyPolls;
                if (!busyForever && busyPollsLeft == 0) {
                    finishCommit();
                }
                break;
            case kCmdFetchBlock:
                if (cassetteInserted) {
                    auto it = cassette.find(parameter);
                    if (it != cassette.end()) {
                        blockBuffer = it->second;
                    } else {
                        blockBuffer.fill(0);
                    }
                } else {
                    blockBuffer.fill(0);
                }
                break;
            case kCmdStatus:
                pendingReply = PendingReply::Status;
                if (commitRunning && !busyForever) {
                    if (busyPollsLeft > 0) {
                        --busyPollsLeft;
                    } else {
                        finishCommit();
                    }
                }
                replyStatus = statusByte();
                break;
            default:
                break;
        }
    }
};

AdapterEmulator::AdapterEmulator() : impl_(std::make_shared<Impl>()) {}

HidLibraryBinding AdapterEmulator::load() {
    HidLibraryBinding binding;
    binding.moduleLoaded = !impl_->libraryMissing;
    binding.allBound = binding.moduleLoaded && !impl_->entryPointMissing;
    impl_->loaded = binding.moduleLoaded;
    LogEntry entry = logEntry(LogEntry::Kind::Load);
    entry.ok = binding.allBound;
    impl_->record(entry);
    return binding;
}

bool AdapterEmulator::moduleLoaded() const {
    return impl_->loaded && !impl_->libraryMissing;
}

std::vector<HidDeviceInfo> AdapterEmulator::enumerate(std::uint16_t vendorId,
                                                      std::uint16_t productId) {
    LogEntry entry = logEntry(LogEntry::Kind::Enumerate);
    entry.ok = moduleLoaded();
    impl_->record(entry);
    std::vector<HidDeviceInfo> found;
    if (!entry.ok) {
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
    const std::vector<Device> present = impl_->presentDevices();
    auto device = std::find_if(present.begin(), present.end(),
                               [&](const Device& d) { return d.path == path; });
    const bool refused = std::find(impl_->failingOpens.begin(), impl_->failingOpens.end(), path) !=
                         impl_->failingOpens.end();
    entry.ok = moduleLoaded() && device != present.end() && !refused;
    impl_->record(entry);
    if (!entry.ok) {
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
    s.beginExchange();
    LogEntry entry = logEntry(LogEntry::Kind::Send);
    if (report != nullptr && length >= 5) {
        entry.command = readLe16(report + kReportCommandOffset);
        entry.parameter = readLe16(report + kReportParameterOffset);
    }
    entry.ok = report != nullptr && length == static_cast<std::size_t>(kReportBytes) &&
               report[0] == 0 && s.handleAnswers(handle) && !Impl::take(s.failingSends, sendNumber);
    s.record(entry);
    if (entry.ok) {
        s.execute(entry.command, entry.parameter, report + kReportDataOffset);
    }
    return entry.ok;
}

bool AdapterEmulator::getFeatureReport(HidHandle handle, std::uint8_t* report, std::size_t length) {
    Impl& s = *impl_;
    const int receiveNumber = ++s.receives;
    s.beginExchange();
    LogEntry entry = logEntry(LogEntry::Kind::Receive);
    entry.ok = report != nullptr && length == static_cast<std::size_t>(kReportBytes) &&
               report[0] == 0 && s.handleAnswers(handle) &&
               !Impl::take(s.failingReceives, receiveNumber);
    if (entry.ok) {
        // The adapter answers every request with a whole report: the status byte and the chunk.
        std::memset(report, 0, length);
        if (s.pendingReply == PendingReply::Status) {
            report[kReportStatusOffset] = s.replyStatus;
            entry.status = s.replyStatus;
        } else {
            report[kReportStatusOffset] = s.statusByte();
        }
        if (s.pendingReply == PendingReply::Chunk && s.replyChunk < 8) {
            std::memcpy(report + kReportDataOffset,
                        s.blockBuffer.data() + kChunkBytes * s.replyChunk, kChunkBytes);
        }
        s.pendingReply = PendingReply::None;
    }
    s.record(entry);
    return entry.ok;
}

void AdapterEmulator::close(HidHandle handle) {
    LogEntry entry = logEntry(LogEntry::Kind::Close);
    auto it = impl_->handles.find(handle);
    entry.ok = it != impl_->handles.end();
    if (entry.ok) {
        entry.path = it->second.path;
        impl_->handles.erase(it);
    }
    impl_->record(entry);
}

bool AdapterEmulator::finishWrites(HidHandle /*handle*/) {
    // Not an exchange with the adapter, so not in the log: the wire is the same with or without it.
    return !impl_->writesEndedHandler || impl_->writesEndedHandler();
}

void AdapterEmulator::insertCassette() {
    impl_->cassetteInserted = true;
}
void AdapterEmulator::removeCassette() {
    impl_->cassetteInserted = false;
}
bool AdapterEmulator::cassetteInserted() const {
    return impl_->cassetteInserted;
}

AdapterEmulator::Block AdapterEmulator::readBlock(std::uint16_t block) const {
    auto it = impl_->cassette.find(block);
    return it == impl_->cassette.end() ? Block{} : it->second;
}

void AdapterEmulator::writeBlock(std::uint16_t block, const Block& bytes) {
    impl_->cassette[block] = bytes;
}

std::vector<std::uint8_t> AdapterEmulator::readBytes(int firstBlock, int count) const {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(std::max(count, 0)) * 256);
    for (int b = 0; b < count; ++b) {
        const Block block = readBlock(static_cast<std::uint16_t>(firstBlock + b));
        bytes.insert(bytes.end(), block.begin(), block.end());
    }
    return bytes;
}

void AdapterEmulator::writeBytes(int firstBlock, const std::vector<std::uint8_t>& bytes) {
    for (std::size_t offset = 0; offset < bytes.size(); offset += 256) {
        Block block{};
        const std::size_t n = std::min<std::size_t>(256, bytes.size() - offset);
        std::memcpy(block.data(), bytes.data() + offset, n);
        writeBlock(static_cast<std::uint16_t>(firstBlock + static_cast<int>(offset / 256)), block);
    }
}

const std::vector<std::uint16_t>& AdapterEmulator::committedBlocks() const {
    return impl_->committed;
}

void AdapterEmulator::setLibraryMissing(bool missing) {
    impl_->libraryMissing = missing;
}
void AdapterEmulator::setEntryPointMissing(bool missing) {
    impl_->entryPointMissing = missing;
}
void AdapterEmulator::plugIn() {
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
    impl_->busyPolls = std::max(polls, 0);
}
void AdapterEmulator::setBusyForever(bool neverDone) {
    impl_->busyForever = neverDone;
}
void AdapterEmulator::failWriteAtBlock(std::uint16_t block) {
    impl_->failingWriteBlocks.push_back(block);
}
void AdapterEmulator::setExchangeHook(std::function<void(int)> hook) {
    impl_->hook = std::move(hook);
}

void AdapterEmulator::setCommitHandler(
    std::function<bool(std::uint16_t block, const Block& bytes)> handler) {
    impl_->commitHandler = std::move(handler);
}

void AdapterEmulator::setWritesEndedHandler(std::function<bool()> handler) {
    impl_->writesEndedHandler = std::move(handler);
}

void AdapterEmulator::setLogging(bool on) {
    impl_->logging = on;
    if (!on) {
        impl_->log.clear();
        impl_->log.shrink_to_fit();
    }
}

const std::vector<AdapterEmulator::LogEntry>& AdapterEmulator::log() const {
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
    rebase(s.failingSends, s.sends);
    rebase(s.failingReceives, s.receives);
    rebase(s.unplugAt, s.exchanges);
    rebase(s.removeCassetteAt, s.exchanges);
    rebase(s.insertCassetteAt, s.exchanges);
    s.log.clear();
    s.committed.clear();
    s.exchanges = 0;
    s.sends = 0;
    s.receives = 0;
}

std::vector<std::pair<std::uint16_t, std::uint16_t>> AdapterEmulator::sentCommands() const {
    std::vector<std::pair<std::uint16_t, std::uint16_t>> commands;
    for (const LogEntry& entry : impl_->log) {
        if (entry.kind == LogEntry::Kind::Send) {
            commands.emplace_back(entry.command, entry.parameter);
        }
    }
    return commands;
}

}  // namespace zmu
