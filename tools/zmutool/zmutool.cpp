// SPDX-License-Identifier: GPL-3.0-or-later
#include <exception>
#include <map>
#include <new>

#include "tools/zmutool/commands.h"
#include "tools/zmutool/exit_codes.h"
#include "tools/zmutool/help.h"

namespace zmu::tool {

int runZmutool(const Args& args, Io io, const AdapterSeam& adapter) {
    // Only the address is kept, so adapter must outlive the run. Io is a copy, and the caller's
    // own stays unchanged.
    io.adapter = &adapter;
    return runZmutool(args, io);
}

int runZmutool(const Args& args, Io io) {
    // Options before the command: -q and the archive's hold for the command, -h and -V answer
    // at once.
    std::size_t at = 0;
    // Leaves at on the first word that is not such an option: for "-q --archive DIR list" it ends
    // at 3. When an archive option is repeated, the last one wins.
    for (; at < args.size(); ++at) {
        const std::string& option = args[at];
        if (option == "-q" || option == "--quiet") {
            io.quiet = true;
        } else if (option == "--no-archive") {
            io.archiveFolder.clear();
        } else if (option.starts_with("--archive=")) {
            io.archiveFolder = option.substr(std::string_view("--archive=").size());
        } else if (option == "--archive") {
            // Steps onto the folder's name, which the loop's own ++at then passes. The name is
            // taken as it is, even if it begins with "-".
            if (++at == args.size()) {
                return reportError(io, kExitUsageOrFile, "",
                                   "--archive needs a folder (see 'zmutool --help')");
            }
            io.archiveFolder = args[at];
        } else {
            break;
        }
    }
    if (at == args.size()) {
        return reportError(io, kExitUsageOrFile, "", "no command given (see 'zmutool --help')");
    }
    const std::string& command = args[at];
    if (command == "--help" || command == "-h" || command == "help") {
        io.out << programHelp();
        return kExitOk;
    }
    if (command == "--version" || command == "-V") {
        io.out << versionLine();
        return kExitOk;
    }
    // A lone "-" is let through and ends up as an unknown command.
    if (command.size() > 1 && command[0] == '-') {
        return reportError(io, kExitUsageOrFile, "",
                           "unknown option '" + command + "' (see 'zmutool --help')");
    }
    using Command = int (*)(const Args&, Io);
    static const std::map<std::string, Command> commands{
        {"list", runList},     {"extract", runExtract}, {"check", runCheck},
        {"put", runPut},       {"new", runNew},         {"dump", runDump},
        {"device", runDevice}, {"diff", runDiff},       {"archive", runArchive},
    };
    const auto found = commands.find(command);
    if (found == commands.end()) {
        return reportError(io, kExitUsageOrFile, "",
                           "unknown command '" + command + "' (see 'zmutool --help')");
    }
    try {
        // The command receives only the words after its own name, so its first argument is at
        // index 0.
        return found->second(Args(args.begin() + static_cast<std::ptrdiff_t>(at) + 1, args.end()),
                             io);
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so this handler must come first to give its own
        // message.
        return reportError(io, kExitUsageOrFile, command, "out of memory");
    } catch (const std::exception& error) {
        // Turns an exception that a command let through into an error line and an exit status,
        // instead of ending the program abruptly.
        return reportError(io, kExitUsageOrFile, command, error.what());
    }
}

}  // namespace zmu::tool
