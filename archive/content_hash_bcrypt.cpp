// SPDX-License-Identifier: GPL-3.0-or-later
// The content hash from Windows' own BCrypt.
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <array>

#include "archive/content_hash.h"
#include "archive/hex_digits.h"
#include "archive/program_archive.h"

namespace zmu::archive {

namespace {

// Runs a byte span through a BCrypt hash object and returns the digest as hex digits, throwing
// ArchiveError if the provider cannot be opened or a hashing step fails. The provider is shared by
// all calls, while each call makes and destroys its own hash object. Each step reports an
// NTSTATUS, in which negative values are failures.
bool succeeded(NTSTATUS status) {
    return status >= 0;
}

// The algorithm provider, opened once for the program's life.
BCRYPT_ALG_HANDLE sha256Provider() {
    static const BCRYPT_ALG_HANDLE provider = [] {
        BCRYPT_ALG_HANDLE opened = nullptr;
        if (!succeeded(BCryptOpenAlgorithmProvider(&opened, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) {
            opened = nullptr;
        }
        // A failed open is kept as well: later calls find the null handle and throw without trying
        // again.
        return opened;
    }();
    return provider;
}

}  // namespace

std::string contentHash(std::span<const std::uint8_t> bytes) {
    const BCRYPT_ALG_HANDLE provider = sha256Provider();
    if (provider == nullptr) {
        throw ArchiveError("SHA-256 is not available from BCrypt");
    }
    BCRYPT_HASH_HANDLE hash = nullptr;
    std::array<std::uint8_t, 32> digest{};
    bool ok = succeeded(BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, 0));
    // The cast is there because BCrypt declares its input pointer without const; it only reads the
    // bytes.
    ok = ok && succeeded(BCryptHashData(hash, const_cast<PUCHAR>(bytes.data()),
                                        static_cast<ULONG>(bytes.size()), 0));
    ok = ok &&
         succeeded(BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
    // Destroyed before the throw below, so a failure after creation leaks nothing.
    if (hash != nullptr) {
        BCryptDestroyHash(hash);
    }
    if (!ok) {
        throw ArchiveError("SHA-256 failed in BCrypt");
    }
    return hexDigits(digest);
}

}  // namespace zmu::archive
