// SPDX-License-Identifier: GPL-3.0-or-later
// Assembling zone images in the transfer buffer.
#pragma once

#include <cstdint>
#include <span>

#include "layout/memory_map.h"
#include "storage/buffers.h"

namespace zmu {

// The image the format command writes: 1001 pairs 0x8000, 0x0000 (so word 2000 is 0x8000 and no
// checksum is computed), words 2011..2023 set to 1; words 2002..2010 and 2024..2047 keep what the
// transfer buffer holds.
void assembleEmptyZoneImage(Buffers& buffers);

// The image the zone write sends: frames from the parse buffer's words 0..1999, their checksum in
// word 2000, 0 in word 2001, 1 in words 2011..2023; words 2002..2010 and 2024..2047 keep what the
// transfer buffer holds.
void assembleZoneImage(Buffers& buffers);

// A zone's last block holds every word that a zone write keeps as the zone held them.
inline constexpr int kZoneLastBlock = kZoneBlocks - 1;

// Lays words 2002..2010 and 2024..2047 of the zone's last block, as it lies on the cassette, into
// the transfer buffer, so that a zone write leaves them as the zone held them whatever the buffer
// held before. Called after assembleZoneImage, which leaves them alone.
void keepZoneOwnWords(Buffers& buffers, std::span<const std::uint8_t, kBlockBytes> zoneLastBlock);

}  // namespace zmu
