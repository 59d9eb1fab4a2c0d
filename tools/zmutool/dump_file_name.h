// SPDX-License-Identifier: GPL-3.0-or-later
// The file name under which dump keeps a zone's program text.
#pragma once

#include <string>
#include <string_view>

namespace zmu::tool {

// "105_VAL12.txt" for zone 4 named VAL12, "105.txt" without a name. The name is Windows-1251;
// the result is UTF-8, a plain file name by the rule every name from a cassette follows
// (plainFileName), so it can neither leave the folder nor trouble another system.
std::string dumpFileName(int zone, std::string_view cp1251Name);

}  // namespace zmu::tool
