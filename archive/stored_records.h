// SPDX-License-Identifier: GPL-3.0-or-later
// The records of an archive as they are kept in memory: each string once in a table, each zone of
// a record as three small numbers. 100,000 saves of whole cassettes fit in about 100 MB this way.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "archive/hex_digits.h"
#include "archive/program_archive.h"

namespace zmu::archive {

// Strings kept once, numbered in order of arrival.
class StringTable {
  public:
    std::uint32_t add(std::string_view text) {
        const auto known = numbers_.find(text);
        if (known != numbers_.end()) {
            return known->second;
        }
        const auto number = static_cast<std::uint32_t>(texts_.size());
        // A deque never moves its strings, so the map's keys may point into them.
        numbers_.emplace(std::string_view(texts_.emplace_back(text)), number);
        return number;
    }
    const std::string& operator[](std::uint32_t number) const { return texts_[number]; }
    std::size_t size() const { return texts_.size(); }
    void clear() {
        numbers_.clear();
        texts_.clear();
    }

  private:
    std::deque<std::string> texts_;
    std::unordered_map<std::string_view, std::uint32_t> numbers_;
};

// Content names kept once, as the 32 bytes of their SHA-256 rather than 64 hex digits, numbered in
// order of arrival. A workshop's archive holds hundreds of thousands, and a start looks up each
// month's: an open-addressing table takes one or two memory reads for that, a table of nodes many.
class ContentTable {
  public:
    using Digest = std::array<char, 32>;

    // raw: the 32 bytes.
    std::uint32_t addDigest(std::string_view raw) {
        Digest digest{};
        std::memcpy(digest.data(), raw.data(), std::min(raw.size(), digest.size()));
        if ((digests_.size() + 1) * 2 > slots_.size()) {
            grow();
        }
        std::size_t slot = slotOf(digest);
        for (; slots_[slot] != kEmpty; slot = (slot + 1) & (slots_.size() - 1)) {
            if (digests_[slots_[slot]] == digest) {
                return slots_[slot];
            }
        }
        slots_[slot] = static_cast<std::uint32_t>(digests_.size());
        digests_.push_back(digest);
        return slots_[slot];
    }
    // hex: 64 hex digits, as records name contents.
    std::uint32_t add(std::string_view hex) { return addDigest(bytesFromHex(hex)); }
    std::string_view digest(std::uint32_t number) const {
        return {digests_[number].data(), digests_[number].size()};
    }
    std::string operator[](std::uint32_t number) const { return hexDigits(digest(number)); }
    std::size_t size() const { return digests_.size(); }
    void clear() {
        slots_.clear();
        digests_.clear();
    }

  private:
    static constexpr std::uint32_t kEmpty = 0xffffffff;

    // A SHA-256 is spread evenly already: its first bytes serve as the hash.
    std::size_t slotOf(const Digest& digest) const {
        std::uint64_t value = 0;
        std::memcpy(&value, digest.data(), sizeof value);
        return static_cast<std::size_t>(value) & (slots_.size() - 1);
    }
    void grow() {
        slots_.assign(std::max<std::size_t>(64, slots_.size() * 2), kEmpty);
        for (std::uint32_t number = 0; number < digests_.size(); ++number) {
            std::size_t slot = slotOf(digests_[number]);
            while (slots_[slot] != kEmpty) {
                slot = (slot + 1) & (slots_.size() - 1);
            }
            slots_[slot] = number;
        }
    }

    std::vector<Digest> digests_;
    std::vector<std::uint32_t> slots_;  // content numbers; a power of two of them
};

// One zone of a stored record.
struct StoredZone {
    std::uint32_t content = 0;  // in the contents table
    std::uint32_t name = 0;     // in the names table
    std::uint8_t zone = 0;      // 0..79
};

struct StoredRecord {
    std::string id;  // the record file's name without ".txt"
    Origin origin;
    std::vector<StoredZone> zones;
};

// Newest first; records of one second by id, so that every reading lists them alike.
inline bool newerFirst(const StoredRecord& a, const StoredRecord& b) {
    if (a.origin.timeUtc != b.origin.timeUtc) {
        return a.origin.timeUtc > b.origin.timeUtc;
    }
    return a.id > b.id;
}

// The contents and catalog names that stored zones number.
struct StoredTables {
    ContentTable contents;
    StringTable names;
    void clear() {
        contents.clear();
        names.clear();
    }
};

}  // namespace zmu::archive
