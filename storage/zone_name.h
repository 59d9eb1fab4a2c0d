// The zone name that a zone write offers, taken from the last file chosen.
#pragma once

#include <string>
#include <string_view>

namespace zmu {

// The part after the last '/', '\' or ':', less its last 4 bytes (a dot and a three-letter
// extension) when it has at least 4; a part of 3 bytes or fewer stays whole. "" gives "".
std::string zoneNameFromFileName(std::string_view fileName);

}  // namespace zmu
