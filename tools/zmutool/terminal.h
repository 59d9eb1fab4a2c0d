// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a standard stream is a terminal: progress is drawn and questions are asked only there.
#pragma once

namespace zmu::tool {

bool standardInputIsTerminal();
bool standardErrorIsTerminal();

}  // namespace zmu::tool
