// SPDX-License-Identifier: GPL-3.0-or-later
// What a zone read shows: the one text of a zone's program, for the window's zone read and for
// every command that prints or saves a zone as text, so that each gives the same bytes for the
// same zone and view.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "codec/zone_decoder.h"

namespace zmu {

// The lines of the zone's 1000 frames (words 0..1999 of zoneWords; fewer words are read as far as
// they go): the decoder's lines in the view asked, header "%0" first and "^" last. In the
// sentence view, when writing the text back would change some frames, the "%!" note that names
// them follows the header, so that the check warns before such a text is written. The lines are
// ASCII, valid Windows-1251 as they stand.
std::vector<std::string> zoneProgramText(std::span<const std::uint16_t> zoneWords, DecodeView view);

}  // namespace zmu
