// SPDX-License-Identifier: GPL-3.0-or-later
// The operating system the program runs on, as a line for the reports an operator sends in.
#pragma once

#include <string>

namespace zmu {

// "Linux 6.1.0-18-amd64 #1 SMP ... x86_64", "Windows 10.0 build 19045".
std::string operatingSystemDescription();

}  // namespace zmu
