// SPDX-License-Identifier: GPL-3.0-or-later
// The content hash from OpenSSL's libcrypto.
#include <openssl/evp.h>

#include <array>

#include "archive/content_hash.h"
#include "archive/hex_digits.h"
#include "archive/program_archive.h"

namespace zmu::archive {

// Hashes the whole span with one EVP_Digest call and returns the digest as hex digits.
std::string contentHash(std::span<const std::uint8_t> bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) !=
        1) {
        throw ArchiveError("SHA-256 failed in libcrypto");
    }
    // The buffer has room for libcrypto's longest digest; length, 32 for SHA-256, cuts it to the
    // bytes that were written.
    return hexDigits(std::span<const std::uint8_t>(digest.data(), length));
}

}  // namespace zmu::archive
