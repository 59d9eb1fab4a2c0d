// What zmutool's exit status tells a script.
#pragma once

namespace zmu::tool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitDataFault =
    1;  // text that does not parse, a checksum that does not match
inline constexpr int kExitUsageOrFile = 2;  // bad arguments, a file that cannot be read or written

}  // namespace zmu::tool
