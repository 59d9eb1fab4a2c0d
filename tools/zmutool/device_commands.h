// SPDX-License-Identifier: GPL-3.0-or-later
// The device commands, each given the words after its name; runDevice in commands.h picks one.
#pragma once

#include "tools/zmutool/commands.h"

namespace zmu::tool {

int runDeviceRead(const Args& args, Io io);
int runDeviceWrite(const Args& args, Io io);
int runDeviceSave(const Args& args, Io io);
int runDeviceRestore(const Args& args, Io io);
int runDeviceFormat(const Args& args, Io io);
int runDeviceDiff(const Args& args, Io io);
int runDeviceSelftest(const Args& args, Io io);

}  // namespace zmu::tool
