// SPDX-License-Identifier: GPL-3.0-or-later
// An archived zone as a zone read shows it: the 4,096 bytes of a zone image, as the image file and
// the archive keep them, decoded into the lines of its program.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "codec/zone_decoder.h"
#include "layout/memory_map.h"

namespace zmu {

std::vector<std::string> archivedZoneText(std::span<const std::uint8_t, kZoneImageBytes> image,
                                          DecodeView view);

}  // namespace zmu
