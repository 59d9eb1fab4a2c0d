// SPDX-License-Identifier: GPL-3.0-or-later
// What zmutool's exit status tells a script.
#pragma once

namespace zmu::tool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitDataFault =
    1;  // text that does not parse, a checksum that does not match
inline constexpr int kExitUsageOrFile = 2;  // bad arguments, a file that cannot be read or written

}  // namespace zmu::tool

namespace zmu::tool {

// The device commands: what stopped them on the adapter's side. Each link status has its own.
inline constexpr int kExitNoAdapter = 3;     // no adapter found, or the HID library is missing
inline constexpr int kExitNoCassette = 4;    // the adapter answers, no cassette (status 240)
inline constexpr int kExitWriteError = 5;    // the cassette did not take a block (status 244)
inline constexpr int kExitLinkFailure = 6;   // an exchange failed, the link was lost (255, 95)
inline constexpr int kExitAdapterInUse = 7;  // another program has the adapter open

}  // namespace zmu::tool
