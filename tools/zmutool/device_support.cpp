// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/zmutool/device_support.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "codec/cp1251.h"
#include "tools/zmutool/terminal.h"

namespace zmu::tool {

// Gives the device commands their common options, the choice of progress stream, the consent to
// overwrite and the printing of session lines. The option builders take a command's own options
// and add to them, cassetteWriteOptions by way of deviceOptions, so a writing command calls just
// the former. The other functions then look up the same option names in the parsed arguments.
OptionSpec deviceOptions(OptionSpec own) {
    own.flags.insert({"-q", "--quiet"});
    own.withValue.insert("--link-log");
    return own;
}

OptionSpec cassetteWriteOptions(OptionSpec own) {
    own.flags.insert({"--no-verify"});
    return deviceOptions(std::move(own));
}

ReadBack readBackOf(const ParsedArguments& parsed) {
    return parsed.has("--no-verify") ? ReadBack::No : ReadBack::Verify;
}

std::ostream* progressStream(const ParsedArguments& parsed, Io io) {
    const bool quiet = parsed.has("-q") || parsed.has("--quiet");
    return !quiet && standardErrorIsTerminal() ? &io.err : nullptr;
}

bool overwriteAllowed(const ParsedArguments& parsed, std::string_view command,
                      std::string_view question, Io io) {
    if (parsed.has("--yes")) {
        return true;
    }
    // A script has nobody to answer, so it is refused rather than left waiting on input.
    if (!standardInputIsTerminal()) {
        reportError(io, 0, std::string("device ") + std::string(command),
                    "overwrites the cassette and runs only with --yes; nothing was written");
        return false;
    }
    io.err << question << " [y/N] " << std::flush;
    // At end of input the answer stays empty and counts as no, as does everything but y, Y and
    // yes.
    std::string answer;
    std::getline(std::cin, answer);
    if (answer == "y" || answer == "Y" || answer == "yes") {
        return true;
    }
    reportError(io, 0, "", "not confirmed; nothing was written");
    return false;
}

void printLines(const std::vector<std::string>& lines, Io io,
                const std::vector<std::string_view>& skip) {
    for (const std::string& line : lines) {
        // Compared before conversion, so the entries of skip must be whole lines in Windows-1251.
        if (std::find(skip.begin(), skip.end(), line) == skip.end()) {
            io.out << cp1251::toUtf8(line) << '\n';
        }
    }
}

}  // namespace zmu::tool
