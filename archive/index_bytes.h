// SPDX-License-Identifier: GPL-3.0-or-later
// The local index's files as little-endian numbers and length-prefixed strings, with a checksum at
// the end, so that a file cut short or damaged is told from a whole one and simply rebuilt.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace zmu::archive {

// A 64-bit checksum, enough to tell a damaged local file, which is rebuilt, from a whole one:
// FNV-1a's step over 8-byte words in four lanes, so that a start reads hundreds of megabytes of
// index at memory speed.
inline std::uint64_t indexChecksum(std::string_view bytes) {
    constexpr std::uint64_t kPrime = 0x100000001b3ULL;
    std::uint64_t lanes[4] = {0xcbf29ce484222325ULL, 0x84222325cbf29ce4ULL, 0x9ce484222325cbf2ULL,
                              0x2325cbf29ce48422ULL};
    const auto word = [&bytes](std::size_t at) {
        std::uint64_t value = 0;
        for (int i = 7; i >= 0; --i) {
            value = value << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
        }
        return value;
    };
    std::size_t at = 0;
    for (; at + 32 <= bytes.size(); at += 32) {
        for (std::size_t lane = 0; lane < 4; ++lane) {
            lanes[lane] = (lanes[lane] ^ word(at + 8 * lane)) * kPrime;
        }
    }
    std::uint64_t hash = lanes[0] ^ (lanes[1] * 3) ^ (lanes[2] * 5) ^ (lanes[3] * 7) ^ bytes.size();
    for (; at < bytes.size(); ++at) {
        hash = (hash ^ static_cast<std::uint8_t>(bytes[at])) * kPrime;
    }
    return hash * kPrime;
}

class IndexWriter {
  public:
    explicit IndexWriter(std::string_view magic) : bytes_(magic) {}

    void u8(std::uint8_t value) { bytes_ += static_cast<char>(value); }
    void u32(std::uint32_t value) { little(value, 4); }
    void i64(std::int64_t value) { little(static_cast<std::uint64_t>(value), 8); }
    void text(std::string_view value) {
        u32(static_cast<std::uint32_t>(value.size()));
        bytes_ += value;
    }
    void raw(std::string_view value) { bytes_ += value; }

    // The bytes with their checksum appended.
    std::string finish() {
        little(indexChecksum(bytes_), 8);
        return std::move(bytes_);
    }

  private:
    void little(std::uint64_t value, int count) {
        for (int i = 0; i < count; ++i) {
            bytes_ += static_cast<char>((value >> (8 * i)) & 0xff);
        }
    }
    std::string bytes_;
};

// Reads what IndexWriter wrote. Every read past the end, or a checksum that does not match, makes
// the reader fail(); a failed reader gives zeros and empty strings from then on.
class IndexReader {
  public:
    IndexReader(std::string_view bytes, std::string_view magic) {
        if (bytes.size() < magic.size() + 8 || bytes.substr(0, magic.size()) != magic) {
            failed_ = true;
            return;
        }
        const std::string_view body = bytes.substr(0, bytes.size() - 8);
        rest_ = bytes.substr(body.size());
        if (little(8) != indexChecksum(body)) {
            failed_ = true;
            return;
        }
        rest_ = body.substr(magic.size());
    }

    std::uint8_t u8() { return static_cast<std::uint8_t>(little(1)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(little(4)); }
    std::int64_t i64() { return static_cast<std::int64_t>(little(8)); }
    std::string_view text() { return raw(u32()); }
    std::string_view raw(std::size_t size) {
        if (failed_ || rest_.size() < size) {
            failed_ = true;
            return {};
        }
        const std::string_view taken = rest_.substr(0, size);
        rest_.remove_prefix(size);
        return taken;
    }
    // A count of items each at least itemSize bytes long: a count the rest cannot hold fails.
    std::uint32_t count(std::size_t itemSize) {
        const std::uint32_t value = u32();
        if (itemSize > 0 && value > rest_.size() / itemSize) {
            failed_ = true;
            return 0;
        }
        return value;
    }

    bool failed() const { return failed_; }
    bool atEnd() const { return !failed_ && rest_.empty(); }

  private:
    std::uint64_t little(int count) {
        if (failed_ || rest_.size() < static_cast<std::size_t>(count)) {
            failed_ = true;
            return 0;
        }
        std::uint64_t value = 0;
        for (int i = 0; i < count; ++i) {
            value |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(rest_[i])) << (8 * i);
        }
        rest_.remove_prefix(static_cast<std::size_t>(count));
        return value;
    }
    std::string_view rest_;
    bool failed_ = false;
};

}  // namespace zmu::archive
