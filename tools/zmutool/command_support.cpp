#include "tools/zmutool/command_support.h"

#include "codec/cp1251.h"
#include "tools/zmutool/exit_codes.h"
#include "tools/zmutool/help.h"
#include "tools/zmutool/zone_label.h"

namespace zmu::tool {

std::optional<ParsedArguments> commandArguments(std::string_view command, const Args& args,
                                                const OptionSpec& known,
                                                std::size_t positionalCount, Io io, int& exitCode) {
    std::string error;
    std::optional<ParsedArguments> parsed = parseArguments(args, known, error);
    if (parsed && parsed->help) {
        io.out << commandHelp(command);
        exitCode = kExitOk;
        return std::nullopt;
    }
    if (!parsed) {
        exitCode = usageError(io, command, error);
        return std::nullopt;
    }
    if (parsed->positional.size() != positionalCount) {
        const std::string_view help = commandHelp(command);
        const std::string_view usage = help.substr(0, help.find('\n'));  // "Usage: zmutool ..."
        const std::string problem = parsed->positional.size() < positionalCount
                                        ? "missing arguments"
                                        : "too many arguments";
        exitCode = usageError(io, command, problem + "; u" + std::string(usage.substr(1)));
        return std::nullopt;
    }
    return parsed;
}

std::optional<int> zoneArgument(std::string_view command, const std::string& label, Io io) {
    std::optional<int> zone = zoneFromLabel(label);
    if (!zone) {
        usageError(io, command, "zone '" + label + "' is not a zone label from 101 to 180");
    }
    return zone;
}

void writeProgramDiagnostics(const std::string& textPath,
                             const std::vector<ProgramDiagnostic>& found, Io io) {
    for (const ProgramDiagnostic& d : found) {
        io.err << textPath << ':' << d.line + 1 << ':' << d.column + 1 << ": "
               << (d.severity == DiagnosticSeverity::Error ? "error" : "warning") << ": "
               << cp1251::toUtf8(diagnosticMessage(d)) << '\n';
    }
}

std::string warningSummary(const std::vector<WarningCount>& counts) {
    const std::size_t total = warningTotal(counts);
    std::string summary = std::to_string(total) + (total == 1 ? " warning (" : " warnings (");
    for (std::size_t i = 0; i < counts.size(); ++i) {
        summary += (i == 0 ? "" : ", ") + std::to_string(counts[i].count) + " " +
                   std::string(reasonName(counts[i].reason));
    }
    return summary + ")";
}

}  // namespace zmu::tool
