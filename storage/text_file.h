// SPDX-License-Identifier: GPL-3.0-or-later
// Program text files: Windows-1251 bytes with CR LF between lines.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codec/text_lines.h"  // joinTextLines, the way back from splitTextLines

namespace zmu {

// Splits file bytes into lines: CR LF, a lone CR and a lone LF each end a line; a zero byte ends
// the text. A final line end does not start another line.
std::vector<std::string> splitTextLines(std::string_view bytes);

// The largest program text file that is loaded or checked, 1 MiB. A zone holds 1000 frames: their
// text, one frame a line with a comment on each, stays far below it, so a larger file was chosen
// by mistake (an image, a video) and is refused before it fills the memory and the text area.
inline constexpr std::size_t kMaxProgramTextBytes = std::size_t{1} << 20;

// A byte that program text never holds, and where it stands.
struct NonTextByte {
    std::size_t offset = 0;
    unsigned char byte = 0;
};

// The first byte of bytes that program text never holds: a zero byte or a control character other
// than tab, LF, VT, FF, CR and 0x1A (what the window stores for a character that the code page
// lacks). nullopt when every byte may stand in program text. Bytes 0x80-0xFF are letters and signs
// of Windows-1251 and pass.
std::optional<NonTextByte> findNonTextByte(std::string_view bytes);

enum class TextFileProblem {
    None,
    CannotRead,  // missing, a folder, no permission, a read error
    TooLarge,    // more than kMaxProgramTextBytes
    NotText,     // holds a byte that findNonTextByte finds; nonText says which
};

struct ProgramTextFile {
    TextFileProblem problem = TextFileProblem::None;
    std::string bytes;         // the whole file when problem is None, otherwise empty
    std::string systemReason;  // why it could not be read, as the system says ("Is a directory")
    NonTextByte nonText;
};

// Reads a program text file for loading or checking. Never reads more than kMaxProgramTextBytes + 1
// bytes, so a device or a huge file cannot exhaust the memory; a file that is too large or not text
// comes back with its problem and no bytes, so nothing of it is loaded.
ProgramTextFile readProgramTextFile(const std::string& path);
// The same checks on bytes already read (up to kMaxProgramTextBytes + 1 of them), such as a
// program piped in.
ProgramTextFile checkProgramTextBytes(std::string bytes);

// What is wrong with the file, for a message after its name: "is larger than 1048576 bytes, the
// most a program text file may hold", "holds a zero byte at offset 17: not a program text file".
// Empty for a file without a problem.
std::string textFileProblemText(const ProgramTextFile& file);

}  // namespace zmu
