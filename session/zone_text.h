// SPDX-License-Identifier: GPL-3.0-or-later
// What a zone read shows for a zone's words, the same for the window, device read, extract and
// dump: the decoded program and, in sentence view, the note that names the frames whose text would
// not give them back, so that writing the text back warns.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "codec/zone_decoder.h"

namespace zmu {

// The lines (Windows-1251), "%0" first, the note after it when there is one.
std::vector<std::string> zoneReadLines(std::span<const std::uint16_t> zoneWords, DecodeView view);

// The same lines, each followed by CR LF, as a program text file holds them.
std::string zoneReadText(std::span<const std::uint16_t> zoneWords, DecodeView view);

}  // namespace zmu
