// SPDX-License-Identifier: GPL-3.0-or-later
// The cassette's unit of addressing and the piece of it that one feature report carries.
#pragma once

namespace zmu {

inline constexpr int kBlockBytes = 256;
inline constexpr int kChunkBytes = 32;
inline constexpr int kChunksPerBlock = kBlockBytes / kChunkBytes;

}  // namespace zmu
