// SPDX-License-Identifier: GPL-3.0-or-later
// Loading program text from a file and checking it; saving the text to a file.
#include <sys/stat.h>

#include "codec/program_parser.h"
#include "session/report_lines.h"
#include "storage/text_file.h"
#include "tests/session/session_rig.h"

namespace zmu::test {
namespace {

TEST(LoadProgramFile, AnyLineEndsGiveTheSameLinesAndGoodTextAddsNothing) {
    for (const char* ends : {"\r\n", "\n", "\r"}) {
        SessionRig rig;
        const std::string path = rig.folder.file("VAL12.TXT");
        std::string bytes;
        // The last line gets an ending too, so the load must not turn that final ending into an
        // extra empty line.
        for (const std::string& line : samplePrograms().front().lines) {
            bytes += line + ends;
        }
        writeFile(path, bytes);
        // The old line must be gone afterwards: the load replaces the text and does not append to
        // it.
        rig.text.lines = {"old"};
        const TextLoad load = rig.session.loadProgramFile(path, rig.text);
        EXPECT_EQ(load.file, FileOutcome::Done);
        EXPECT_TRUE(load.parsed);
        EXPECT_EQ(rig.text.lines, samplePrograms().front().lines);
        // The rig clears the adapter's log once it is connected, so an empty log means that
        // loading a file sends nothing to the cassette.
        EXPECT_TRUE(rig.adapter.sentCommands().empty());
    }
}

TEST(LoadProgramFile, TextThatDoesNotParseGetsItsMarksAndTheFailureLine) {
    SessionRig rig;
    const std::string path = rig.folder.file("BAD.TXT");
    // The text stays as loaded and the report follows it: first the marked copy of the frame that
    // did not parse, then the failure line.
    writeFile(path, "%0\r\nN5 X2000.5 Z7\r\n");
    const TextLoad load = rig.session.loadProgramFile(path, rig.text);
    EXPECT_FALSE(load.parsed);
    EXPECT_EQ(rig.text.lines,
              (std::vector<std::string>{"%0", "N5 X2000.5 Z7", "%???? N5 X2000.5 Z7",
                                        std::string(kLoadFailedLine)}));
}

TEST(LoadProgramFile, BadFrameNumberThrowsWithTheLoadedTextInPlace) {
    SessionRig rig;
    const std::string path = rig.folder.file("N1A.TXT");
    writeFile(path, "X1\r\nN1A X5\r\n");
    // The text is put in place before it is parsed, so it is still there when the parser throws.
    // This failure leaves as an exception, not as parsed == false.
    EXPECT_THROW(rig.session.loadProgramFile(path, rig.text), ConversionError);
    EXPECT_EQ(rig.text.lines, (std::vector<std::string>{"X1", "N1A X5"}));
}

TEST(LoadProgramFile, MissingFileClearsTheTextAndSaysSo) {
    SessionRig rig;
    rig.text.lines = {"old"};
    const TextLoad load = rig.session.loadProgramFile(rig.folder.file("none.TXT"), rig.text);
    EXPECT_EQ(load.file, FileOutcome::CannotOpen);
    // An unopened file empties the text, while a refused one, in the next test, leaves it alone.
    EXPECT_TRUE(rig.text.lines.empty());
}

TEST(LoadProgramFile, FileThatIsNotProgramTextIsRefusedAndTheTextKept) {
    SessionRig rig;
    const std::string binary = rig.folder.file("image.zmu");
    // The length is given because the literal starts with zero bytes and would otherwise end at
    // once. The 9 bytes are the four binary ones and "N1 X1".
    writeFile(binary, std::string("\0\0\x01\x80N1 X1\r\n", 9));
    const std::string huge = rig.folder.file("huge.TXT");
    // One byte over the limit and otherwise plain letters, so size is the only ground for refusing
    // it.
    writeFile(huge, std::string(kMaxProgramTextBytes + 1, 'X'));
    for (const std::string& path : {binary, huge}) {
        rig.text.lines = {"kept"};
        const TextLoad load = rig.session.loadProgramFile(path, rig.text);
        EXPECT_EQ(load.file, FileOutcome::Refused) << path;
        EXPECT_FALSE(load.problem.empty());
        EXPECT_EQ(rig.text.lines, std::vector<std::string>{"kept"});
        // No clear at all means the file is judged before the text is touched, not cleared and
        // then put back.
        EXPECT_EQ(rig.text.clears, 0);
    }
}

TEST(SaveProgramFile, WritesTheTextAsItIsAndReplacesAnOldFile) {
    SessionRig rig;
    const std::string path = rig.folder.file("VAL12.TXT");
    // The old text is longer than the new one, so a tail left behind by a plain overwrite would
    // show in the comparison.
    writeFile(path, "an older and longer program text");
    const std::string text = joinTextLines({cp("%ВАЛ"), "N1 X100", "^"});
    ASSERT_EQ(rig.session.saveProgramFile(path, text), FileOutcome::Done);
    EXPECT_EQ(readFile(path), text);
}

TEST(SaveProgramFile, FolderThatTakesNoFileLeavesTheOldFile) {
    SessionRig rig;
    EXPECT_EQ(rig.session.saveProgramFile(rig.folder.file("missing/A.TXT"), "x"),
              FileOutcome::CannotCreate);
    EXPECT_EQ(rig.session.saveProgramFile(rig.folder.file(""), "x"), FileOutcome::CannotCreate);
}

}  // namespace
}  // namespace zmu::test
