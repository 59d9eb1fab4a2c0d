// SPDX-License-Identifier: GPL-3.0-or-later
// A zone write as zmutool answers it, the same for put (a cassette in an image file) and device
// write: the controller's plan printed, its questions answered by the command's flags, then the
// zone and its name committed.
#pragma once

#include <string>

#include "session/cassette_controller.h"
#include "tools/zmutool/device_reporter.h"
#include "tools/zmutool/io.h"

namespace zmu::tool {

struct ZoneWriteRequest {
    int zone = 0;
    std::string textPath;    // as given, for FILE:LINE:COLUMN lines and messages
    std::string text;        // the program text file's bytes
    std::string name;        // the zone's name (Windows-1251): --name, or the file's
    bool nameGiven = false;  // --name: else a named zone keeps its name
    bool force = false;      // --force: text with warnings is written all the same
};

// Writes the text into the zone through the controller, whose adapter is open with the names
// known: the parser's marks and the read-back's lines on standard output, the diagnostics as
// FILE:LINE:COLUMN lines, and an error line for whatever stops it. The exit status.
int writeZoneText(CassetteController& controller, DeviceReporter& reporter,
                  const ZoneWriteRequest& request, Io io);

}  // namespace zmu::tool
