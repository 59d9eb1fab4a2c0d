// SPDX-License-Identifier: GPL-3.0-or-later
// The name a zone image is kept under: its SHA-256, so that one content is stored once however
// many records and PCs see it. The digest comes from the system's own library.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zmu::archive {

// The SHA-256 of bytes as 64 lower-case hex digits. Throws ArchiveError when the library fails.
std::string contentHash(std::span<const std::uint8_t> bytes);

}  // namespace zmu::archive
