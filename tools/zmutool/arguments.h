// SPDX-License-Identifier: GPL-3.0-or-later
// Splits a command's arguments into positional words and options.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zmu::tool {

struct OptionSpec {
    std::set<std::string> flags;      // e.g. "--force"
    std::set<std::string> withValue;  // e.g. "--name", "-o"; "--name=X" is accepted as well
};

struct ParsedArguments {
    std::vector<std::string> positional;
    std::set<std::string> flags;
    std::map<std::string, std::string> values;
    bool help = false;     // "--help" or "-h" anywhere before "--"
    bool version = false;  // "--version" or "-V" anywhere before "--"
    bool quiet = false;    // "--quiet" or "-q" anywhere before "--"

    bool has(const std::string& flag) const { return flags.count(flag) != 0; }
    std::optional<std::string> value(const std::string& option) const;
};

// Everything after a lone "--" is positional; a lone "-" is a word (standard input or output).
// "-f" stands for "--force" where that is known. An unknown option, a missing value or an option
// given twice is an error whose text is put into error.
std::optional<ParsedArguments> parseArguments(const std::vector<std::string>& args,
                                              const OptionSpec& known, std::string& error);

}  // namespace zmu::tool
