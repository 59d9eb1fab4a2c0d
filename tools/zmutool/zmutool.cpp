#include <exception>
#include <map>
#include <new>

#include "tools/zmutool/commands.h"
#include "tools/zmutool/exit_codes.h"
#include "tools/zmutool/help.h"
#include "zmu_version.h"

namespace zmu::tool {

int runZmutool(const Args& args, Io io) {
    if (args.empty()) {
        return reportError(io, kExitUsageOrFile, "", "no command given (see 'zmutool --help')");
    }
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        io.out << programHelp();
        return kExitOk;
    }
    if (command == "--version") {
        io.out << "zmutool " << kVersion << '\n';
        return kExitOk;
    }
    using Command = int (*)(const Args&, Io);
    static const std::map<std::string, Command> commands{
        {"list", runList}, {"extract", runExtract}, {"check", runCheck}, {"put", runPut},
        {"new", runNew},   {"dump", runDump},       {"diff", runDiff},
    };
    const auto found = commands.find(command);
    if (found == commands.end()) {
        return reportError(io, kExitUsageOrFile, "",
                           "unknown command '" + command + "' (see 'zmutool --help')");
    }
    try {
        return found->second(Args(args.begin() + 1, args.end()), io);
    } catch (const std::bad_alloc&) {
        return reportError(io, kExitUsageOrFile, command, "out of memory");
    } catch (const std::exception& error) {
        return reportError(io, kExitUsageOrFile, command, error.what());
    }
}

}  // namespace zmu::tool
