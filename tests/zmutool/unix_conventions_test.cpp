// SPDX-License-Identifier: GPL-3.0-or-later
// The built program and the habits of a Unix tool: "-" for standard input and output, the usual
// short options, the system's reason for a failed file operation, and files that are not what
// they seem (links, FIFOs, another user's lock file, control characters in names and paths).
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "program_fixture.h"
#include "storage/cassette_image.h"
#include "storage/image_file.h"
#include "storage/image_lock.h"
#include "zmu_version.h"

namespace zmu::tool::testing {
namespace {

// A path for the shell: the tests' paths hold no quote.
std::string q(const std::string& path) {
#ifdef _WIN32
    return "\"" + path + "\"";
#else
    return "'" + path + "'";
#endif
}

class UnixConventions : public Program {
  protected:
    void SetUp() override {
        ASSERT_EQ(run("new " + q(file("c.zmu"))), 0) << err();
        write("p.txt", kProgram);
    }
    static constexpr const char* kProgram = "%0\r\n N0   G77 X3100 Z-11000 \r\n^\r\n";

    // Standard error's lines; Windows ends them with CR LF (the stream is text there).
    std::string err() const {
        std::string text = read("stderr");
        std::erase(text, '\r');
        return text;
    }
};

TEST_F(UnixConventions, DashIsStandardInputOrOutputWhereverAFileIsReadOrWritten) {
    // An image made on standard output is the same file as one made in place.
    EXPECT_EQ(run("new -"), 0) << err();
    EXPECT_EQ(read("stdout"), read("c.zmu"));

    // The program text from standard input; without --name the zone gets its label and the date,
    // as in the window, since it had no name.
    EXPECT_EQ(run("put " + q(file("c.zmu")) + " 105 -", "", " <" + q(file("p.txt"))), 0) << err();
    EXPECT_EQ(run("put " + q(file("c.zmu")) + " 106 - --name VAL12", "", " <" + q(file("p.txt"))),
              0)
        << err();
    // Written again without --name, a named zone keeps its name.
    EXPECT_EQ(run("put " + q(file("c.zmu")) + " 106 -", "", " <" + q(file("p.txt"))), 0) << err();
    const CassetteImage image = CassetteImage::fromFileBytes(read("c.zmu")).value();
    EXPECT_EQ(image.names()[4].substr(0, 4), "105 ");
    EXPECT_EQ(image.names()[5], "VAL12");

    // The image from standard input, the text to standard output.
    EXPECT_EQ(run("extract - 105 -o -", "", " <" + q(file("c.zmu"))), 0) << err();
    EXPECT_EQ(read("stdout"), kProgram);
    EXPECT_EQ(run("list -", "", " <" + q(file("c.zmu"))), 0) << err();
    EXPECT_NE(read("stdout").find("106\tVAL12\tok\n"), std::string::npos) << read("stdout");

    write("bad.txt", "X1.5\r\n");
    EXPECT_EQ(run("check -", "", " <" + q(file("bad.txt"))), 1);
    EXPECT_EQ(err().rfind("<stdin>:1:3: error: ", 0), 0u) << err();
    EXPECT_NE(err().find("zmutool: standard input: the program text does not parse\n"),
              std::string::npos)
        << err();

    // What comes in is checked as a file is: a text is no image.
    EXPECT_EQ(run("list -", "", " <" + q(file("p.txt"))), 2);
    EXPECT_EQ(err().rfind("zmutool: standard input: is not a cassette image", 0), 0u) << err();
    // put rewrites its image in place, which standard input cannot be.
    const std::string before = read("c.zmu");
    EXPECT_EQ(run("put - 105 " + q(file("p.txt")), "", " <" + q(file("c.zmu"))), 2);
    EXPECT_EQ(read("stdout"), "");
    EXPECT_EQ(read("c.zmu"), before);
}

TEST_F(UnixConventions, VersionHelpQuietAndForceEverywhere) {
    const std::string version = std::string("zmutool ") + kVersion + "\n" + kLicenseNotice;
    for (const std::string arguments :
         {"-V", "--version", "list -V", "put --version", "check -V", "dump x y -V"}) {
        EXPECT_EQ(run(arguments), 0) << arguments;
        EXPECT_EQ(read("stdout"), version) << arguments;
    }
    for (const std::string command : {"list", "extract", "check", "put", "new", "dump"}) {
        EXPECT_EQ(run(command + " -h"), 0) << command;
        EXPECT_EQ(read("stdout").rfind("Usage: zmutool " + command, 0), 0u) << read("stdout");
    }
    EXPECT_EQ(run("-h"), 0);
    EXPECT_EQ(read("stdout").rfind("Usage: zmutool [-q] COMMAND", 0), 0u);

    // -f is --force.
    EXPECT_EQ(run("new " + q(file("c.zmu"))), 2);
    EXPECT_EQ(run("new -f " + q(file("c.zmu"))), 0) << err();

    // -q: no list of the files written and no warnings, before or after the command; errors stay.
    EXPECT_EQ(run("put " + q(file("c.zmu")) + " 105 " + q(file("p.txt")) +
                  " --name ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"),
              0);
    EXPECT_NE(err().find("warning: "), std::string::npos) << err();
    for (const std::string& arguments : {"-q dump " + q(file("c.zmu")) + " " + q(file("out")),
                                         "dump " + q(file("c.zmu")) + " " + q(file("out")) + " -q",
                                         "put -q " + q(file("c.zmu")) + " 106 " + q(file("p.txt")) +
                                             " --name ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"}) {
        EXPECT_EQ(run(arguments), 0) << arguments;
        EXPECT_EQ(read("stdout") + err(), "") << arguments;
    }
    EXPECT_EQ(read("out/105_ABCDEFGHIJKLMNOPQRSTUVWXYZ0123.txt"), kProgram);
    write("warned.txt", "X 2000\r\n");
    EXPECT_EQ(run("check " + q(file("warned.txt"))), 0);
    EXPECT_NE(err().find(": warning: "), std::string::npos) << err();
    EXPECT_EQ(run("check -q " + q(file("warned.txt"))), 0);
    EXPECT_EQ(err(), "");
    EXPECT_EQ(run("-q list " + q(file("missing.zmu"))), 2);
    EXPECT_NE(err(), "");
}

TEST_F(UnixConventions, AnUnknownOptionIsReportedAsAnOption) {
    struct Case {
        const char* arguments;
        const char* error;
    };
    for (const Case& c :
         {Case{"--frobnicate", "zmutool: unknown option '--frobnicate' (see 'zmutool --help')\n"},
          Case{"-x list c.zmu", "zmutool: unknown option '-x' (see 'zmutool --help')\n"},
          Case{"list -x c.zmu", "zmutool list: unknown option '-x' (see 'zmutool list --help')\n"},
          Case{"list -f c.zmu", "zmutool list: unknown option '-f' (see 'zmutool list --help')\n"},
          Case{"frobnicate", "zmutool: unknown command 'frobnicate' (see 'zmutool --help')\n"}}) {
        EXPECT_EQ(run(c.arguments), 2) << c.arguments;
        EXPECT_EQ(err(), c.error);
    }
}

#ifndef _WIN32
// The reasons below need a user whom the system refuses; root is refused nothing, so as root the
// program runs as the user "nobody".
std::string asAnotherUserThanRoot() {
    return ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
}
#endif

TEST_F(UnixConventions, EveryFailedFileOperationSaysTheSystemsReason) {
    struct Case {
        std::string arguments;
        std::string error;
        std::string user = "";   // who runs it, as a shell prefix; empty for this user
        std::string after = "";  // redirections that replace the test's own
    };
    std::vector<Case> cases = {
        {"list " + q(file("missing.zmu")),
         file("missing.zmu") + ": does not exist (No such file or directory)"},
        {"check " + q(file("missing.txt")),
         file("missing.txt") + ": cannot be read (No such file or directory)"},
        {"put " + q(file("c.zmu")) + " 105 " + q(file("gone.txt")),
         file("gone.txt") + ": cannot be read (No such file or directory)"},
    };
#ifndef _WIN32
    std::filesystem::create_directory(file("folder"));
    cases.push_back(
        {"check " + q(file("folder")), file("folder") + ": cannot be read (Is a directory)"});
    cases.push_back({"dump " + q(file("c.zmu")) + " " + q(file("c.zmu/out")),
                     file("c.zmu/out") + ": cannot be made a folder (Not a directory)"});
    // A folder that this user may not write to, and files that this user may not read.
    std::filesystem::create_directory(file("closed"));
    ::chmod(file("closed").c_str(), 0555);
    write("secret.txt", kProgram);
    ::chmod(file("secret.txt").c_str(), 0600);
    ::chmod(file("c.zmu").c_str(), 0600);
    const std::string user = asAnotherUserThanRoot();
    cases.push_back({"new " + q(file("closed/c.zmu")),
                     file("closed/c.zmu") + ": cannot be written (Permission denied)", user});
    cases.push_back({"extract " + q(file("c.zmu")) + " 101 -o " + q(file("closed/p.txt")),
                     file("c.zmu") + ": cannot be read (Permission denied)", user});
    cases.push_back({"check " + q(file("secret.txt")),
                     file("secret.txt") + ": cannot be read (Permission denied)", user});
    cases.push_back({"extract - 101 -o " + q(file("closed/p.txt")) + " <" + q(file("new.zmu")),
                     file("closed/p.txt") + ": cannot be written (Permission denied)", user});
    write("new.zmu", read("c.zmu"));
    ::chmod(file("new.zmu").c_str(), 0644);
#endif
#ifndef _WIN32
    // Standard output on a full disk, written as the command goes or at its end.
    cases.push_back({"extract " + q(file("c.zmu")) + " 101 -o -",
                     "standard output: cannot be written (No space left on device)", "",
                     " >/dev/full"});
    cases.push_back({"new -", "standard output: cannot be written (No space left on device)", "",
                     " >/dev/full"});
#endif
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.arguments, c.user, c.after), 2) << c.arguments;
        EXPECT_EQ(err(), "zmutool: " + c.error + "\n") << c.arguments;
    }
}

#ifndef _WIN32
class DumpFolder : public UnixConventions {
  protected:
    void SetUp() override {
        UnixConventions::SetUp();
        ASSERT_EQ(run("put " + q(file("c.zmu")) + " 105 " + q(file("p.txt")) + " --name VAL12"), 0);
        std::filesystem::create_directory(file("out"));
    }
};

// A link in the folder, as a checkout may hold one, must not lead the file elsewhere; a FIFO must
// not stop the run for ever (the run is cut short after a while if it would).
TEST_F(DumpFolder, LeavesLinksAndSpecialFilesAsTheyAreAndDoesNotWriteThrough) {
    write("outside.txt", "keep me");
    std::filesystem::create_symlink(file("outside.txt"), file("out/105_VAL12.txt"));
    EXPECT_EQ(run("dump " + q(file("c.zmu")) + " " + q(file("out"))), 2);
    EXPECT_EQ(err(), "zmutool: " + file("out/105_VAL12.txt") +
                         ": is a symbolic link; left as it is, and so is the file it "
                         "points to\n");
    EXPECT_EQ(read("outside.txt"), "keep me");
    EXPECT_TRUE(std::filesystem::is_symlink(file("out/105_VAL12.txt")));

    std::filesystem::remove(file("out/105_VAL12.txt"));
    ASSERT_EQ(::mkfifo(file("out/105_VAL12.txt").c_str(), 0600), 0);
    // Writing into the FIFO would hang the program: the limit ends it, however loaded the machine.
    EXPECT_EQ(run("dump " + q(file("c.zmu")) + " " + q(file("out")), "timeout 120 "), 2);
    EXPECT_EQ(err(), "zmutool: " + file("out/105_VAL12.txt") +
                         ": is not a plain file (a FIFO, a device or a socket); left as "
                         "it is\n");
    EXPECT_TRUE(std::filesystem::is_fifo(file("out/105_VAL12.txt")));

    // A plain file of that name is replaced, as before.
    std::filesystem::remove(file("out/105_VAL12.txt"));
    write("out/105_VAL12.txt", "old");
    EXPECT_EQ(run("dump " + q(file("c.zmu")) + " " + q(file("out"))), 0) << err();
    EXPECT_EQ(read("out/105_VAL12.txt"), kProgram);
}

// Another user's window crashed and left its lock file, which this user may not open for writing.
TEST_F(UnixConventions, AnotherUsersLeftLockFileIsTakenOverOrNamedWithWhatToDo) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as two users";
    }
    const std::filesystem::path folder = file("shared");
    std::filesystem::create_directory(folder);
    const std::string image = file("shared/c.zmu");
    const std::string lock = ImageFileLock::lockPathFor(image);
    write("shared/c.zmu", read("c.zmu"));
    ::chown(image.c_str(), 65534, 65534);
    const std::string put = "put " + q(image) + " 105 " + q(file("p.txt"));
    const std::string nobody = asAnotherUserThanRoot();

    // A folder that lets everyone remove files: the lock is held by nobody, so it is taken over.
    ::chmod(folder.c_str(), 0777);
    write("shared/" + std::filesystem::path(lock).filename().string(), "zmu (process 1 on x)\n");
    EXPECT_EQ(run(put, nobody), 0) << err();
    EXPECT_FALSE(std::filesystem::exists(lock));

    // A folder that keeps other users' files (as /tmp does): what is in the way, and what to do.
    ::chmod(folder.c_str(), 01777);
    write("shared/" + std::filesystem::path(lock).filename().string(), "zmu (process 1 on x)\n");
    const std::string before = read("shared/c.zmu");
    EXPECT_EQ(run(put, nobody), 2);
    EXPECT_EQ(err(),
              "zmutool: " + image + ": cannot be locked for writing: the lock file " + lock +
                  " was left by root and no program holds it any more, but this user may not "
                  "remove it (Operation not permitted); remove it as its owner or as root, or ask "
                  "them to; left as it is\n");
    EXPECT_EQ(read("shared/c.zmu"), before);

    // Held by a running program of the other user: that one is named, nothing is removed.
    EXPECT_EQ(run(put, "flock " + q(lock) + " " + nobody), 2);  // flock takes it as root
    // flock runs the command while it holds the lock, so the run is refused with the holder.
    EXPECT_NE(err().find(": is open in zmu (process 1 on x); close it there first"),
              std::string::npos)
        << err();
    EXPECT_TRUE(std::filesystem::exists(lock));
}
#endif

// Control characters in a path reach the terminal escaped, as in a name, in every message and in
// check's diagnostics; byte 0x98 in a name is shown and refused as they are.
TEST_F(UnixConventions, ControlCharactersInPathsAndNamesAreShownEscaped) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows refuses control characters in file names";
#else
    const std::string name =
        "bad\x1B[2J\x07\xC2\x9B"
        "31m.txt";
    const std::string shown = "bad\\x1B[2J\\x07\\x9B31m.txt";
    write(name, "X1.5\r\n");
    EXPECT_EQ(run("check " + q(file(name))), 1);
    EXPECT_EQ(err(),
              file(shown) +
                  ":1:3: error: \".\" in a number: NC-31 numbers are whole units of the machine's "
                  "length unit, X20.00 is written X2000\nzmutool: " +
                  file(shown) + ": the program text does not parse\n");
    EXPECT_EQ(run("put " + q(file("c.zmu")) + " 105 " + q(file(name))), 2);
    EXPECT_EQ(err(), "zmutool: the name taken from '" + file(shown) +
                         "' holds control characters (\\x1B\\x07); a zone name is one "
                         "line of printable characters\n");
    EXPECT_EQ(run("list " + q(file("missing\n.zmu"))), 2);
    EXPECT_EQ(err(), "zmutool: " + file("missing\\x0A.zmu") +
                         ": does not exist (No such file or "
                         "directory)\n");

    // U+0098 stands for byte 0x98, which Windows-1251 leaves undefined.
    EXPECT_EQ(run("put " + q(file("c.zmu")) + " 105 " + q(file("p.txt")) + " --name 'A\xC2\x98'"),
              2);
    EXPECT_EQ(err(),
              "zmutool: the name given with --name holds characters that "
              "Windows-1251 lacks (\\x98); the cassette cannot store them\n");
    CassetteImage image = CassetteImage::fromFileBytes(read("c.zmu")).value();
    ZoneNames names;
    names[0] = "A\x98Z";
    image.setNames(names);
    write("named.zmu", image.fileBytes());
    EXPECT_EQ(run("list " + q(file("named.zmu"))), 0);
    EXPECT_EQ(read("stdout").substr(0, read("stdout").find('\n') + 1), "101\tA\\x98Z\tempty\n");
    // The catalog keeps the byte; the listing that put writes after the data shows it escaped.
    ASSERT_NE(read("named.zmu").find('\x98', kImageDataBytes), std::string::npos);
    EXPECT_EQ(run("put " + q(file("named.zmu")) + " 105 " + q(file("p.txt"))), 0);
    EXPECT_EQ(read("named.zmu").find('\x98', kImageDataBytes), std::string::npos);
    EXPECT_NE(read("named.zmu").find("A\\x98Z\r\n", kImageDataBytes), std::string::npos);
    EXPECT_EQ(CassetteImage::fromFileBytes(read("named.zmu")).value().names()[0], "A\x98Z");
#endif
}

// A line of a megabyte is quoted in part: the reason stays readable.
TEST_F(UnixConventions, CheckCutsALongQuote) {
    write("long.txt", "G" + std::string(500000, '1') + "\r\n");
    EXPECT_EQ(run("check " + q(file("long.txt"))), 1);
    EXPECT_EQ(err(), file("long.txt") + ":1:1: error: \"G" + std::string(39, '1') +
                         "\"...: a G, M, S or T number holds at most six digits\n" +
                         "zmutool: " + file("long.txt") + ": the program text does not parse\n");
}

}  // namespace
}  // namespace zmu::tool::testing
