// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/link_log.h"

#include <cstdio>
#include <ctime>
#include <utility>

namespace zmu {

namespace {

// Right-aligns the value in ten characters with three decimals, so 1234567 microseconds give "
// 1234.567". A longer value widens its column rather than being cut.
std::string milliseconds(std::chrono::steady_clock::duration duration) {
    const double ms =
        std::chrono::duration_cast<std::chrono::duration<double, std::milli>>(duration).count();
    char text[32];
    std::snprintf(text, sizeof text, "%10.3f", ms);
    return text;
}

// For 65 bytes the text is 194 characters: two for the first byte and three, with the leading
// space, for each of the other 64. The four-character buffer holds a space, two digits and the
// terminator.
std::string hexBytes(const std::array<std::uint8_t, 65>& bytes) {
    std::string text;
    text.reserve(bytes.size() * 3);
    char hex[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(hex, sizeof hex, i == 0 ? "%02X" : " %02X", bytes[i]);
        text += hex;
    }
    return text;
}

std::string utcTime(std::chrono::system_clock::time_point at) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    std::tm parts{};
#ifdef _WIN32
    // The two platforms' functions take their arguments in opposite order. Both fill the caller's
    // struct, not a static one that threads would share.
    gmtime_s(&parts, &seconds);
#else
    gmtime_r(&seconds, &parts);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
    return text;
}

// Times are relative to start, so an entry whose own time is earlier shows a negative number.
std::string entryLine(const LinkLogEntry& entry, std::chrono::steady_clock::time_point start) {
    std::string line = milliseconds(entry.at - start) + milliseconds(entry.took) + "  ";
    // Each label is padded to twelve characters, so that bytes and event texts begin in the same
    // column.
    switch (entry.kind) {
        case LinkLogEntry::Kind::Send:
            line += entry.ok ? "send ok     " : "send FAILED ";
            line += hexBytes(entry.bytes);
            break;
        case LinkLogEntry::Kind::Receive:
            line += entry.ok ? "recv ok     " : "recv FAILED ";
            line += hexBytes(entry.bytes);
            break;
        case LinkLogEntry::Kind::Event:
            line += "----        " + entry.text;
            // Status 0 is a real result and is printed; only negative values mean that there is
            // none.
            if (entry.status >= 0) {
                line += " -> status " + std::to_string(entry.status);
            }
            break;
    }
    if (!entry.error.empty()) {
        line += "  [" + hidErrorText(entry.error) + "]";
    }
    return line;
}

void appendSection(std::string& text, const char* title, const std::vector<LinkLogEntry>& entries,
                   std::size_t dropped, std::chrono::steady_clock::time_point start) {
    text += "\n";
    text += title;
    text += ": " + std::to_string(entries.size()) + " entries";
    if (dropped > 0) {
        text += " (" + std::to_string(dropped) + " older ones not kept)";
    }
    text += "\n";
    for (const LinkLogEntry& entry : entries) {
        text += entryLine(entry, start);
        text += '\n';
    }
}

}  // namespace

// A code without a text reads like "error (code 5)"; a code of 0 is left out.
std::string hidErrorText(const HidError& error) {
    if (error.empty()) {
        return "no reason given";
    }
    std::string text = error.text.empty() ? "error" : error.text;
    if (error.code != 0) {
        text += " (code " + std::to_string(error.code) + ")";
    }
    return text;
}

// While the ring fills, next stays 0. Once full, next marks the oldest entry, which is
// overwritten: with capacity 3 holding A B C, pushing D gives D B C, next 1, dropped 1. The
// capacity must not be 0, or the index and the remainder are invalid.
void LinkLog::Ring::push(LinkLogEntry entry) {
    if (entries.size() < capacity) {
        entries.push_back(std::move(entry));
        return;
    }
    entries[next] = std::move(entry);
    next = (next + 1) % capacity;
    ++dropped;
}

// Joins the part from next to the end with the part before it: D B C with next 1 becomes B C D.
// Before the ring is full next is 0, so the second part is empty.
std::vector<LinkLogEntry> LinkLog::Ring::inOrder() const {
    std::vector<LinkLogEntry> ordered(entries.begin() + static_cast<std::ptrdiff_t>(next),
                                      entries.end());
    ordered.insert(ordered.end(), entries.begin(),
                   entries.begin() + static_cast<std::ptrdiff_t>(next));
    return ordered;
}

// A capacity of 0 is raised to 1, which push relies on.
LinkLog::LinkLog(std::size_t commandCapacity, std::size_t monitorCapacity)
    : commands_(commandCapacity == 0 ? 1 : commandCapacity),
      monitor_(monitorCapacity == 0 ? 1 : monitorCapacity) {}

void LinkLog::setMonitoring(bool monitoring) {
    const std::lock_guard lock(mutex_);
    monitoring_ = monitoring;
}

// The first entry in either ring sets time zero, which stays even after that entry is overwritten.
// The ring is chosen by the flag at the moment of recording, under the same lock that guards its
// changes.
void LinkLog::record(LinkLogEntry entry) {
    const std::lock_guard lock(mutex_);
    if (!started_) {
        started_ = entry.at;
    }
    (monitoring_ ? monitor_ : commands_).push(std::move(entry));
}

void LinkLog::setAdapter(const HidDeviceInfo& adapter) {
    const std::lock_guard lock(mutex_);
    adapter_ = adapter;
}

// One lock covers both rings and their counters, so they agree with each other; the copies can
// then be formatted without holding up recording.
LinkLog::Snapshot LinkLog::snapshot() const {
    const std::lock_guard lock(mutex_);
    Snapshot snapshot;
    snapshot.commands = commands_.inOrder();
    snapshot.monitor = monitor_.inOrder();
    snapshot.commandsDropped = commands_.dropped;
    snapshot.monitorDropped = monitor_.dropped;
    snapshot.adapter = adapter_;
    snapshot.started = started_.value_or(std::chrono::steady_clock::time_point{});
    return snapshot;
}

std::size_t LinkLog::size() const {
    const std::lock_guard lock(mutex_);
    return commands_.entries.size() + monitor_.entries.size();
}

// Replacing the rings also resets next and dropped; emptying only the entries would leave next
// pointing past the end. The adapter and the monitoring flag are kept, and the next entry becomes
// time zero.
void LinkLog::clear() {
    const std::lock_guard lock(mutex_);
    commands_ = Ring(commands_.capacity);
    monitor_ = Ring(monitor_.capacity);
    started_.reset();
}

std::string linkLogText(const LinkLog::Snapshot& log, const LinkLogHeading& heading) {
    std::string text = "Link log of " + heading.program + " " + heading.version + "\n";
    text += "Written:  " + utcTime(heading.written) + "\n";
    text += "System:   " + heading.system + "\n";
    text += "Library:  " + heading.libraryName + "\n";
    if (log.adapter) {
        char ids[32];
        std::snprintf(ids, sizeof ids, "USB %04x:%04x", log.adapter->vendorId,
                      log.adapter->productId);
        text += "Adapter:  " + log.adapter->path + " (" + ids + ")\n";
    } else {
        text += "Adapter:  none was opened\n";
    }
    // This legend describes what entryLine writes, so the two must change together.
    text +=
        "\nColumns: time since the first entry (ms), time taken (ms), what, the 65 bytes of the"
        " report (report ID first), and the reason of a failure in brackets.\n";
    appendSection(text, "Link monitor", log.monitor, log.monitorDropped, log.started);
    appendSection(text, "Commands", log.commands, log.commandsDropped, log.started);
    return text;
}

}  // namespace zmu
