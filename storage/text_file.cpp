// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/text_file.h"

#include <cstdio>

#include "storage/file_io.h"

namespace zmu {

// Splits program text into lines, and screens a program text before its bytes are handed on.
// readProgramTextFile fetches a bounded start of the file and passes it to checkProgramTextBytes,
// so bytes from a file and bytes from elsewhere meet the same tests. A refusal travels as a
// problem code in ProgramTextFile, which textFileProblemText turns into words. splitTextLines
// stands apart from these checks and cuts its input at the first zero byte.
std::vector<std::string> splitTextLines(std::string_view bytes) {
    const std::size_t zero = bytes.find('\0');
    if (zero != std::string_view::npos) {
        bytes = bytes.substr(0, zero);
    }
    std::vector<std::string> lines;
    std::size_t lineStart = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.emplace_back(bytes.substr(lineStart, i - lineStart));
        // In "A\r\nB" the CR at index 1 moves i to 3, the start of "B". A step of 1 would let the
        // LF end an extra, empty line.
        const bool crLf = c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
        i += crLf ? 2 : 1;
        lineStart = i;
    }
    // Adds a last line that has no line end. After "A\n" lineStart equals the size and nothing is
    // added, while "A\n\n" has already given "A" and an empty line.
    if (lineStart < bytes.size()) {
        lines.emplace_back(bytes.substr(lineStart));
    }
    return lines;
}

namespace {
bool mayStandInText(unsigned char byte) {
    if (byte >= 0x20) {
        return byte != 0x7F;
    }
    return (byte >= '\t' && byte <= '\r') || byte == 0x1A;
}
}  // namespace

std::optional<NonTextByte> findNonTextByte(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (!mayStandInText(byte)) {
            return NonTextByte{i, byte};
        }
    }
    return std::nullopt;
}

ProgramTextFile readProgramTextFile(const std::string& path) {
    ProgramTextFile file;
    // One byte more than the limit tells a file at the limit from a larger one.
    std::optional<std::string> bytes = readFileStart(path, kMaxProgramTextBytes + 1);
    if (!bytes) {
        file.problem = TextFileProblem::CannotRead;
        file.systemReason = lastFileError();
        return file;
    }
    return checkProgramTextBytes(std::move(*bytes));
}

ProgramTextFile checkProgramTextBytes(std::string bytes) {
    ProgramTextFile file;
    // A file of 1048576 bytes passes; a longer one arrives from readProgramTextFile as 1048577
    // bytes and stops here, before its content is scanned.
    if (bytes.size() > kMaxProgramTextBytes) {
        file.problem = TextFileProblem::TooLarge;
        return file;
    }
    if (const std::optional<NonTextByte> nonText = findNonTextByte(bytes)) {
        file.problem = TextFileProblem::NotText;
        file.nonText = *nonText;
        return file;
    }
    file.bytes = std::move(bytes);
    return file;
}

std::string textFileProblemText(const ProgramTextFile& file) {
    switch (file.problem) {
        case TextFileProblem::None:
            return {};
        case TextFileProblem::CannotRead:
            return "cannot be read";
        case TextFileProblem::TooLarge:
            return "is larger than " + std::to_string(kMaxProgramTextBytes) +
                   " bytes, the most a program text file may hold";
        case TextFileProblem::NotText: {
            const std::string offset = std::to_string(file.nonText.offset);
            if (file.nonText.byte == 0) {
                return "holds a zero byte at offset " + offset + ": not a program text file";
            }
            char hex[8];
            // Two hex digits cover every byte value, so the text takes four characters and a
            // terminator, which fit in hex.
            std::snprintf(hex, sizeof hex, "0x%02X", file.nonText.byte);
            return "holds the control byte " + std::string(hex) + " at offset " + offset +
                   ": not a program text file";
        }
    }
    return {};
}

}  // namespace zmu
