// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/zmutool/arguments.h"

namespace zmu::tool {

// Sorts a command's words in one pass from left to right into positional words, flags and options
// with values, checked against the command's OptionSpec. Help, version and quiet are taken before
// the OptionSpec is consulted, so no command has to list them. The first error ends the pass with
// nullopt and a text for the user. Afterwards value() tells an option not given (nullopt) from one
// given an empty value.
std::optional<std::string> ParsedArguments::value(const std::string& option) const {
    const auto found = values.find(option);
    if (found == values.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<ParsedArguments> parseArguments(const std::vector<std::string>& args,
                                              const OptionSpec& known, std::string& error) {
    ParsedArguments parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" is a word (as a file name), not an option.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
            continue;
        }
        if (arg == "--version" || arg == "-V") {
            parsed.version = true;
            continue;
        }
        if (arg == "--quiet" || arg == "-q") {
            parsed.quiet = true;
            continue;
        }
        std::string name = arg == "-f" ? std::string("--force") : arg;
        std::optional<std::string> inlineValue;
        const std::size_t equals = arg.find('=');
        // Splits at the first equals sign only: --name=A=B gives the value A=B. Short options are
        // not split.
        if (arg.starts_with("--") && equals != std::string::npos) {
            name = arg.substr(0, equals);
            inlineValue = arg.substr(equals + 1);
        }
        // A flag with a value, such as --force=yes, falls through and is reported as unknown.
        if (known.flags.count(name) != 0 && !inlineValue) {
            parsed.flags.insert(name);
            continue;
        }
        if (known.withValue.count(name) == 0) {
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        }
        if (parsed.values.count(name) != 0) {
            error = "option '" + name + "' given twice";
            return std::nullopt;
        }
        if (inlineValue) {
            parsed.values[name] = *inlineValue;
        } else if (i + 1 < args.size()) {
            // The next word is taken whatever it looks like, even "--", and the increment keeps
            // the loop from reading it again.
            parsed.values[name] = args[++i];
        } else {
            error = "option '" + name + "' needs a value";
            return std::nullopt;
        }
    }
    return parsed;
}

}  // namespace zmu::tool
