// SPDX-License-Identifier: GPL-3.0-or-later
// zmutool device as a shell runs it, on the emulated adapter: the bytes it gives against those of
// the window's controller on the same cassette, the link lost midway, the adapter lock between
// processes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "codec/cp1251.h"
#include "codec/text_lines.h"
#include "link/adapter_emulator.h"
#include "link/clock.h"
#include "session/adapter_lock.h"
#include "session/cassette_controller.h"
#include "session/demo_cassette.h"
#include "storage/file_io.h"
#include "storage/text_file.h"
#include "tests/session/scripted_zone_write.h"
#include "tests/storage/temp_dir.h"

namespace {

using namespace zmu;
using zmu::test::ScriptedSurface;
using zmu::test::ScriptedZoneWrite;
using zmu::test::writeZoneAnswering;

// Runs zmutool in processes of its own against an emulated adapter chosen through environment
// variables, and checks exit statuses, messages and the files left behind. The expected bytes come
// from WindowSide, which drives a CassetteController on another emulator inside the test process,
// starting from the same demo cassette. DeviceProgram builds the shell commands and sends their
// output to the files stdout and stderr in its temporary folder; the next run overwrites both, so
// a test reads them before it runs anything else. BackgroundSave serves the lock test, which has
// to act while zmutool is still running.
constexpr const char* kProgramText = "%0\n N0   G77 X3100 Z-11000 \n^\n";

// Keeps the text a controller command reports and drops its progress. One object serves every
// command of a WindowSide, and the zone comparison takes the whole of lines, so text left from an
// earlier command would make it fail.
class KeptLines final : public CommandReporter {
  public:
    void clearText() override { lines.clear(); }
    void appendLines(std::vector<std::string> more) override {
        lines.insert(lines.end(), more.begin(), more.end());
    }
    void progress(int, int) override {}
    std::vector<std::string> lines;
};

// The window's side: its controller on an emulated adapter holding the demo cassette, with the
// names read as the window reads them when the cassette appears.
class WindowSide {
  public:
    WindowSide() {
        adapter_.setLogging(false);
        loadDemoCassette(adapter_);
        adapter_.plugIn();
        adapter_.insertCassette();
        controller_.session().LoadHidLibrary();
        // EXPECT, not ASSERT: googletest's fatal checks return from the function and cannot be
        // used in a constructor. A failure here is recorded and the test goes on.
        EXPECT_EQ(controller_.session().link().FindDevice(), LinkStatus::Ok);
        EXPECT_EQ(controller_.readCatalog(lines_).status, LinkStatus::Ok);
    }
    CassetteController& controller() { return controller_; }
    KeptLines& lines() { return lines_; }
    // Saves through the controller and returns the bytes found in the file afterwards. A save that
    // does not finish is a recorded failure but does not stop the test; a file that cannot be read
    // gives a marker text instead of bytes.
    std::string saved(const std::string& path) {
        NamesUnknown failure;
        const auto save = controller_.saveCassette(path, lines_, failure);
        EXPECT_TRUE(save && save->status == LinkStatus::Ok && save->file == FileOutcome::Done);
        return readWholeFile(path).value_or("<not saved>");
    }

  private:
    AdapterEmulator adapter_;
    SteadyLinkClock clock_;
    // Members are built in the order they are declared, so the adapter and the clock handed over
    // here must stay above the controller.
    CassetteController controller_{adapter_, clock_};
    KeptLines lines_;
};

// zmutool device save on the emulated demo cassette in a process of its own, paused by the
// emulated adapter midway until its standard input ends; its standard error comes to the test.
class BackgroundSave {
  public:
    // Starts the child with its standard input and standard error on pipes and its standard output
    // discarded. If a pipe cannot be made, the members keep their -1 and the other methods have
    // nothing to read, close or wait for.
    BackgroundSave(const std::string& runtimeFolder, const std::string& image) {
        int input[2];
        int error[2];
        // Close-on-exec keeps the original descriptors out of the child, which gets only the
        // copies made by dup2. Were the child to inherit the writing end of its own input, closing
        // this side's end would never give it an end of input, and the paused save would hang.
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(error, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipe: " << std::strerror(errno);
            return;
        }
        std::vector<std::string> environment;
        for (char** variable = environ; *variable != nullptr; ++variable) {
            environment.emplace_back(*variable);
        }
        // A variable already in environ would now stand in the list twice. The lock test sets
        // XDG_RUNTIME_DIR to the same folder beforehand, so both entries agree.
        environment.push_back("XDG_RUNTIME_DIR=" + runtimeFolder);
        environment.push_back("ZMU_EMULATED_ADAPTER=demo");
        environment.push_back("ZMU_EMULATED_ADAPTER_FAULT=pause-at-exchange:100");
        std::vector<std::string> arguments{ZMUTOOL_PROGRAM, "device", "save", image};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, error[1], STDERR_FILENO);
        // The lists point into the strings of the two vectors, so they are made after the last
        // string is added: a later push_back could move the strings and leave the pointers
        // dangling.
        std::vector<char*> argumentList = pointers(arguments);
        std::vector<char*> environmentList = pointers(environment);
        const int spawned = ::posix_spawn(&process_, ZMUTOOL_PROGRAM, &actions, nullptr,
                                          argumentList.data(), environmentList.data());
        // The child's ends of the pipes are closed on this side whether or not it started. With
        // error[1] still open here, reading the error pipe would never reach its end.
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(error[1]);
        input_ = input[1];
        error_ = error[0];
        // posix_spawn returns the error number itself instead of setting errno. The process id is
        // not to be relied on after a failure, so it goes back to -1 and finish does not wait for
        // it.
        if (spawned != 0) {
            process_ = -1;
            ADD_FAILURE() << "zmutool could not be started: " << std::strerror(spawned);
        }
    }
    // A test that leaves early through a failed ASSERT still releases the paused child and
    // collects its exit status. After an explicit finish this does nothing more.
    ~BackgroundSave() { finish(); }
    // A copy would close the same descriptors and wait for the same process a second time.
    BackgroundSave(const BackgroundSave&) = delete;
    BackgroundSave& operator=(const BackgroundSave&) = delete;

    pid_t processId() const { return process_; }

    // Standard error up to the first line that holds text, or to its end; what was read.
    std::string errorUntil(const std::string& text) {
        char chunk[256];
        // The search covers all text read so far, so words split between two reads are still
        // found. The wait then goes on until the text ends with a line end, so that the last line
        // is whole. An empty text matches nothing and reads to the end of the pipe.
        while (error_ >= 0 && (text.empty() || errorText_.find(text) == std::string::npos ||
                               errorText_.back() != '\n')) {
            const ssize_t got = ::read(error_, chunk, sizeof chunk);
            // A signal may interrupt the read before any byte has come; that is not the end of the
            // output.
            if (got < 0 && errno == EINTR) {
                continue;
            }
            // Zero is the end of the pipe, below zero an error; both close it for good. Later
            // calls skip the loop and return the text kept, which is why errorUntil can still be
            // used after finish.
            if (got <= 0) {
                ::close(error_);
                error_ = -1;
                break;
            }
            errorText_.append(chunk, static_cast<std::size_t>(got));
        }
        return errorText_;
    }

    // Ends standard input, so that the paused save goes on, and waits for it: its exit status.
    int finish() {
        if (input_ >= 0) {
            ::close(input_);
            input_ = -1;
        }
        // The pipe is drained before the wait: a child with more to say than the pipe holds would
        // block in its write and never exit.
        errorUntil("");
        if (process_ > 0) {
            int status = 0;
            while (::waitpid(process_, &status, 0) < 0 && errno == EINTR) {
            }
            // With the process collected, a second call skips the wait and returns the status kept
            // below. A child ended by a signal has no exit status and gives -1.
            process_ = -1;
            exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return exitStatus_;
    }

  private:
    // Builds the null-terminated pointer array that posix_spawn expects for arguments and
    // environment. The pointers belong to the strings in texts, which must outlive the result and
    // stay unchanged.
    static std::vector<char*> pointers(std::vector<std::string>& texts) {
        std::vector<char*> result;
        for (std::string& text : texts) {
            result.push_back(text.data());
        }
        result.push_back(nullptr);
        return result;
    }

    // -1 marks what is not there: no process to wait for, no descriptor to close, no exit status
    // known.
    pid_t process_ = -1;
    int input_ = -1;
    int error_ = -1;
    std::string errorText_;
    int exitStatus_ = -1;
};

// Gives each test a folder of its own for images, output and the runtime folder. The emulated
// adapter is set up anew for each run by its environment, so a fault given to one command does not
// reach the next.
class DeviceProgram : public ::testing::Test {
  protected:
    // Runs zmutool with the environment given (NAME=VALUE words) and the arguments (quoted for
    // the shell); standard input is empty, not a terminal. Returns the exit status.
    int run(const std::string& environment, const std::string& arguments) {
        return runShell(environment + " " + ZMUTOOL_PROGRAM + " " + arguments + " </dev/null");
    }
    // Runs a shell command with the test's runtime folder, its last command's output to files.
    int runShell(const std::string& command) {
        // The export is a command of its own, so it holds for every program of a pipeline in
        // command; an assignment written in front would reach only the first. The redirections at
        // the end belong to the last program.
        const std::string line = "export XDG_RUNTIME_DIR=" + dir_.path().string() + "; " + command +
                                 " >" + file("stdout") + " 2>" + file("stderr");
        // std::system returns a wait status, not the exit status: on Linux an exit with 6 comes
        // back as 1536, which WEXITSTATUS turns into 6 again.
        const int status = std::system(line.c_str());
        EXPECT_TRUE(WIFEXITED(status)) << line;
        return WEXITSTATUS(status);
    }
    // For commands that leave the cassette alone. Tests that write use onImage, whose file they
    // can compare afterwards.
    int onDemo(const std::string& arguments, const std::string& fault = "") {
        return run("ZMU_EMULATED_ADAPTER=demo" + faultVariable(fault), arguments);
    }
    // The emulated cassette is the image file itself: what one command writes to it, the next
    // command and the test find there.
    int onImage(const std::string& image, const std::string& arguments,
                const std::string& fault = "") {
        return run("ZMU_EMULATED_ADAPTER=" + file(image) + faultVariable(fault), arguments);
    }
    std::string file(const std::string& name) const { return dir_.file(name); }
    std::string read(const std::string& name) const {
        return readWholeFile(file(name)).value_or("<missing>");
    }
    bool exists(const std::string& name) const {
        return std::filesystem::exists(dir_.path() / name);
    }
    // A failed ASSERT returns from this helper only; the test that called it goes on with the
    // failure recorded.
    void write(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(replaceFileAtomically(file(name), bytes));
    }
    // An image of the demo cassette, as the window saves it.
    void demoImage(const std::string& name) {
        // The image is made by the controller and not by zmutool, so the tests that start from it
        // do not depend on the save they are checking.
        WindowSide window;
        window.saved(file(name));
    }

  private:
    // The leading space parts this assignment from the one before it, as in
    // "ZMU_EMULATED_ADAPTER=demo ZMU_EMULATED_ADAPTER_FAULT=fail-send:1". Without a fault the
    // variable is not set at all, rather than set to nothing.
    static std::string faultVariable(const std::string& fault) {
        return fault.empty() ? "" : " ZMU_EMULATED_ADAPTER_FAULT=" + fault;
    }
    zmu::testing::TempDir dir_;
};

TEST_F(DeviceProgram, SaveAndZoneReadGiveTheWindowsBytes) {
    WindowSide window;
    const std::string windowImage = window.saved(file("window.zmu"));
    ASSERT_EQ(onDemo("device save " + file("tool.zmu")), 0) << read("stderr");
    EXPECT_EQ(read("stderr"), "");  // no bar when standard error is not a terminal
    EXPECT_EQ(read("tool.zmu"), windowImage);
    EXPECT_FALSE(exists("tool.zmu.partial"));

    for (const auto view : {DecodeView::Sentences, DecodeView::AllFrames}) {
        // The controller counts zones from 0 and zmutool takes the number shown to the user, 101
        // and up: index 1 is zone 102, index 4 is zone 105.
        window.controller().selectZone(1);
        ASSERT_EQ(window.controller().readZone(view, window.lines()), LinkStatus::Ok);
        const bool all = view == DecodeView::AllFrames;
        ASSERT_EQ(onDemo(std::string("device read 102") + (all ? " --all-frames" : "")), 0);
        EXPECT_EQ(read("stdout"), joinTextLines(window.lines().lines));
        ASSERT_EQ(onDemo("device read 102 -o " + file("zone.txt") + (all ? " --all-frames" : "")),
                  0);
        EXPECT_EQ(read("zone.txt"), joinTextLines(window.lines().lines));
    }
}

// The three steps share cassette.zmu and build on one another, while each has a fresh WindowSide.
// So zmutool formats a cassette that already holds VAL12 and the window formats the plain demo
// cassette; equal bytes afterwards mean that nothing of the earlier contents shows.
TEST_F(DeviceProgram, WriteRestoreAndFormatLeaveWhatTheWindowsCommandsLeave) {
    write("VAL12.TXT", kProgramText);
    demoImage("cassette.zmu");
    {
        WindowSide window;
        window.controller().selectZone(4);
        test::ScriptedSurface surface;
        // The scripted surface answers with the name that zmutool gets from --name.
        surface.answers = {"VAL12"};
        const test::ScriptedZoneWrite result = test::writeZoneAnswering(
            window.controller(), splitTextLines(kProgramText), surface, window.lines());
        ASSERT_EQ(result.step, ZoneWriteStep::ZoneWritten);
        ASSERT_EQ(result.status, LinkStatus::Ok);
        ASSERT_EQ(
            onImage("cassette.zmu", "device write 105 " + file("VAL12.TXT") + " --name VAL12"), 0)
            << read("stderr");
        ASSERT_EQ(onImage("cassette.zmu", "device save " + file("after_write.zmu")), 0);
        EXPECT_EQ(read("after_write.zmu"), window.saved(file("window.zmu")));
    }
    {
        WindowSide window;
        ASSERT_EQ(window.controller().formatCassette(window.lines()).status, LinkStatus::Ok);
        ASSERT_EQ(onImage("cassette.zmu", "device format --yes"), 0) << read("stderr");
        ASSERT_EQ(onImage("cassette.zmu", "device save " + file("after_format.zmu")), 0);
        EXPECT_EQ(read("after_format.zmu"), window.saved(file("window.zmu")));
    }
    {
        // Back to the demo cassette from its image, on the formatted cassette.
        demoImage("demo.zmu");
        WindowSide window;
        ASSERT_EQ(window.controller().formatCassette(window.lines()).status, LinkStatus::Ok);
        const ImageRead image = CassetteSession::readCassetteImage(file("demo.zmu"));
        ASSERT_TRUE(image.image);
        ASSERT_EQ(window.controller().restoreCassette(*image.image, window.lines()).status,
                  LinkStatus::Ok);
        ASSERT_EQ(onImage("cassette.zmu", "device restore " + file("demo.zmu") + " --yes"), 0)
            << read("stderr");
        ASSERT_EQ(onImage("cassette.zmu", "device save " + file("after_restore.zmu")), 0);
        EXPECT_EQ(read("after_restore.zmu"), window.saved(file("window.zmu")));
        // Equal results on both sides would not show that the restore is right; this compares with
        // the image it was made from.
        EXPECT_EQ(read("after_restore.zmu"), read("demo.zmu"));
    }
}

TEST_F(DeviceProgram, RestoreAndFormatAreRefusedWithoutYesWhenNobodyCanBeAsked) {
    demoImage("cassette.zmu");
    const std::string before = read("cassette.zmu");
    EXPECT_EQ(onImage("cassette.zmu", "device format"), 2);
    EXPECT_NE(read("stderr").find("only with --yes; nothing was written"), std::string::npos)
        << read("stderr");
    EXPECT_EQ(onImage("cassette.zmu", "device restore " + file("cassette.zmu")), 2);
    EXPECT_NE(read("stderr").find("only with --yes"), std::string::npos) << read("stderr");
    EXPECT_EQ(read("cassette.zmu"), before);
    // Nor does a command that only reads rewrite the emulated cassette's file.
    struct stat was {};
    ASSERT_EQ(::stat(file("cassette.zmu").c_str(), &was), 0);
    EXPECT_EQ(onImage("cassette.zmu", "device list --states"), 0);
    EXPECT_EQ(onImage("cassette.zmu", "device save " + file("copy.zmu")), 0);
    struct stat now {};
    ASSERT_EQ(::stat(file("cassette.zmu").c_str(), &now), 0);
    // A file replaced under the same name gets another inode even if its bytes are equal, which
    // comparing contents would not show.
    EXPECT_EQ(now.st_ino, was.st_ino);
}

TEST_F(DeviceProgram, WriteRefusesWhatPutRefusesAndLeavesTheCassetteAsItWas) {
    demoImage("cassette.zmu");
    const std::string before = read("cassette.zmu");
    write("BAD.TXT", "%0\n N0 X20.5\n");
    // A program that does not parse exits with 1, while a bad name or zone number below exits with
    // 2.
    EXPECT_EQ(onImage("cassette.zmu", "device write 105 " + file("BAD.TXT")), 1);
    EXPECT_NE(read("stdout").find("%SAVE is not possible!!!\n"), std::string::npos)
        << read("stdout");
    EXPECT_NE(read("stderr").find("does not parse; zone 105 left as it was"), std::string::npos)
        << read("stderr");
    // The name is refused before the adapter is looked for: no adapter is needed to be told.
    write("VAL12.TXT", kProgramText);
    // The shell runs the inner printf, which turns \033 into an escape byte between A and B. With
    // the adapter unplugged, a command that looked for it first would exit with 3, not 2.
    EXPECT_EQ(onImage("cassette.zmu",
                      "device write 105 " + file("VAL12.TXT") + " --name $(printf 'A\\033B')",
                      "unplugged"),
              2);
    EXPECT_NE(read("stderr").find("control characters"), std::string::npos) << read("stderr");
    // 180 is the last zone, so 181 is the first number past the range.
    EXPECT_EQ(onImage("cassette.zmu", "device write 181 " + file("VAL12.TXT")), 2);
    EXPECT_EQ(read("cassette.zmu"), before);
}

// On a terminal (script(1) gives the program one): the question, the answer typed, and the bar.
TEST_F(DeviceProgram, OnATerminalFormatAsksAndDrawsItsProgress) {
    if (std::system("command -v script >/dev/null") != 0) {
        GTEST_SKIP() << "script(1) is not installed";
    }
    demoImage("cassette.zmu");
    const std::string before = read("cassette.zmu");
    // The typed answer goes through script to the program's terminal. Option -e passes on the
    // program's exit status instead of script's own, and -c names the command. The terminal
    // carries both of the program's outputs, so its messages and its bar are all looked for in the
    // file stdout.
    const auto onTerminal = [&](const std::string& typed) {
        return runShell("printf '" + typed + "\\n' | ZMU_EMULATED_ADAPTER=" + file("cassette.zmu") +
                        " script -qec '" + ZMUTOOL_PROGRAM + " device format' /dev/null");
    };
    EXPECT_EQ(onTerminal("n"), 2);
    EXPECT_NE(read("stdout").find("Format the cassette? Every zone and every name on it is lost. "
                                  "[y/N] "),
              std::string::npos)
        << read("stdout");
    EXPECT_NE(read("stdout").find("not confirmed; nothing was written"), std::string::npos);
    EXPECT_EQ(read("cassette.zmu"), before);

    EXPECT_EQ(onTerminal("y"), 0) << read("stdout");
    EXPECT_NE(read("stdout").find("] 2580/2580 blocks"), std::string::npos) << read("stdout");
    EXPECT_NE(read("stdout").find(" left"), std::string::npos);
    // Shows only that the format reached the file; the bytes it leaves are compared with the
    // window's in the test of write, restore and format.
    EXPECT_NE(read("cassette.zmu"), before);
}

TEST_F(DeviceProgram, ALinkLostMidwayClaimsNothingAndLeavesTheFileAsItWas) {
    // Stands for an older backup under the same name, which a save that fails must not touch.
    write("backup.zmu", "yesterday's backup");
    EXPECT_EQ(onDemo("device save " + file("backup.zmu"), "unplug-at-exchange:20000"), 6);
    EXPECT_EQ(read("backup.zmu"), "yesterday's backup");
    EXPECT_EQ(read("stdout"), "");
    EXPECT_NE(read("stderr").find("the save stopped after"), std::string::npos) << read("stderr");
    EXPECT_NE(read("stderr").find("the file was not written"), std::string::npos);
    // The zones read before the link went: whole zones only, and named as such.
    EXPECT_TRUE(exists("backup.zmu.partial"));
    // 4096 bytes are one zone, so a zone cut short would leave a remainder.
    EXPECT_EQ(read("backup.zmu.partial").size() % 4096, 0U);

    write("VAL12.TXT", kProgramText);
    demoImage("cassette.zmu");
    struct Case {
        std::string fault;
        int exitCode;
        std::string says;
    };
    // Both ways of stopping must leave the name alone, but they exit differently: 6 when the link
    // is gone, 5 when the adapter answers that a block was not taken.
    for (const Case& c :
         {Case{"unplug-at-exchange:200", 6, "the link to the adapter failed"},
          Case{"fail-write-at-block:103", 5, "the cassette did not take a block"}}) {
        EXPECT_EQ(onImage("cassette.zmu", "device write 105 " + file("VAL12.TXT"), c.fault),
                  c.exitCode)
            << c.fault;
        EXPECT_NE(read("stderr").find("the write of zone 105 stopped: " + c.says),
                  std::string::npos)
            << read("stderr");
        EXPECT_NE(read("stderr").find("its name is unchanged"), std::string::npos);
        EXPECT_EQ(read("stdout"), "");
        ASSERT_EQ(onImage("cassette.zmu", "device list"), 0);
        // A list line is the number, a tab and the name, so a line end right after the tab shows
        // that zone 105 still has no name.
        EXPECT_NE(read("stdout").find("105\t\n"), std::string::npos) << read("stdout");
    }
}

TEST_F(DeviceProgram, AdapterAndCassetteStatesHaveTheirExitStatuses) {
    struct Case {
        std::string fault;
        int exitCode;
        std::string out;
    };
    for (const Case& c : {Case{"", 0, "adapter: found\ncassette: ready\n"},
                          Case{"no-cassette", 4, "adapter: found\ncassette: none\n"},
                          Case{"unplugged", 3, "adapter: not found\n"}}) {
        EXPECT_EQ(onDemo("device status", c.fault), c.exitCode) << c.fault;
        EXPECT_EQ(read("stdout"), c.out);
    }
    EXPECT_EQ(onDemo("device read 101", "no-cassette"), 4);
    EXPECT_NE(read("stderr").find("status 240"), std::string::npos) << read("stderr");
    // An emulated adapter that cannot be set up exits with 2, apart from the 3 of an adapter that
    // is not found.
    EXPECT_EQ(run("ZMU_EMULATED_ADAPTER=" + file("missing.zmu"), "device status"), 2);
    EXPECT_NE(read("stderr").find("missing.zmu"), std::string::npos) << read("stderr");
    // An unknown fault is refused, so a misspelt one in a test cannot pass for a run without
    // faults.
    EXPECT_EQ(onDemo("device status", "unplug-sometime"), 2);
    EXPECT_NE(read("stderr").find("unplug-at-exchange:N"), std::string::npos) << read("stderr");
}

TEST_F(DeviceProgram, AWrongByteTheCassetteKeepsFailsTheWriteUnlessNotVerified) {
    write("VAL12.TXT", kProgramText);
    demoImage("cassette.zmu");
    const int block = zoneFirstBlock(4) + 3;  // zone 105
    EXPECT_EQ(onImage("cassette.zmu", "device write 105 " + file("VAL12.TXT"),
                      "wrong-byte-at-block:" + std::to_string(block)),
              5)
        << read("stderr");
    EXPECT_NE(read("stdout").find("% Verify FAILED"), std::string::npos) << read("stdout");
    EXPECT_NE(read("stderr").find("reads back otherwise"), std::string::npos) << read("stderr");
    // The same fault as before: without the reading back, the command has nothing to notice it by
    // and exits with 0.
    EXPECT_EQ(onImage("cassette.zmu", "device write 105 --no-verify " + file("VAL12.TXT"),
                      "wrong-byte-at-block:" + std::to_string(block)),
              0)
        << read("stderr");
    EXPECT_EQ(onImage("cassette.zmu", "device format --yes", "wrong-byte-at-block:7"), 5)
        << read("stderr");
    EXPECT_NE(read("stderr").find("reads back otherwise than formatted"), std::string::npos)
        << read("stderr");
}

TEST_F(DeviceProgram, DiffWithAFreshBackupIsEmptyAndWithAnOlderOneNamesTheZoneWritten) {
    write("VAL12.TXT", kProgramText);
    demoImage("cassette.zmu");
    ASSERT_EQ(onImage("cassette.zmu", "device save " + file("backup.zmu")), 0) << read("stderr");
    EXPECT_EQ(onImage("cassette.zmu", "device diff " + file("backup.zmu")), 0) << read("stdout");
    EXPECT_EQ(read("stdout"), "");
    ASSERT_EQ(onImage("cassette.zmu", "device write 105 " + file("VAL12.TXT") + " --name VAL12"), 0)
        << read("stderr");
    EXPECT_EQ(onImage("cassette.zmu", "device diff " + file("backup.zmu")), 1) << read("stderr");
    const std::string out = read("stdout");
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the output begins with 105.
    EXPECT_EQ(out.rfind("105", 0), 0u) << out;
    EXPECT_EQ(onImage("cassette.zmu", "device diff " + file("no-such.zmu")), 2);
}

TEST_F(DeviceProgram, ListWithStatesReadsEveryZone) {
    ASSERT_EQ(onDemo("device list --states"), 0) << read("stderr");
    const std::string out = read("stdout");
    // Sample names are held in CP1251 and zmutool prints UTF-8, hence the conversion. The fields
    // are number, name and state with tabs between them.
    EXPECT_NE(out.find("101\t" + cp1251::toUtf8(samplePrograms()[0].name) + "\tok\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("112\tVAL12\tok\n"), std::string::npos);
    EXPECT_NE(out.find("180\t\tempty\n"), std::string::npos);
}

TEST_F(DeviceProgram, ASecondUserOfTheAdapterIsRefusedWithTheHolderNamed) {
    // runShell exports the folder only to its own shells. The lock taken in this process must lie
    // in the same folder, or the two sides would never meet.
    ASSERT_EQ(::setenv("XDG_RUNTIME_DIR", file("").c_str(), 1), 0);
    std::string whyNot;
    std::optional<AdapterLock> held = AdapterLock::take("zmu", whyNot);
    ASSERT_TRUE(held) << whyNot;
    EXPECT_EQ(onDemo("device save " + file("a.zmu")), 7);
    EXPECT_EQ(read("stderr").find("zmutool: the adapter is in use by zmu (process " +
                                  std::to_string(::getpid()) + " on "),
              0U)
        << read("stderr");
    EXPECT_NE(read("stderr").find("); close it there first\n"), std::string::npos);
    EXPECT_FALSE(exists("a.zmu"));
    // Dropping the lock object frees the adapter, so the same command now succeeding shows that
    // the lock alone stood in its way.
    held.reset();
    EXPECT_EQ(onDemo("device save " + file("a.zmu")), 0) << read("stderr");

    // The other way round: a save running in another process holds the adapter for the whole
    // command, and lets it go at its end. The emulated adapter pauses it midway until its
    // standard input ends, and says so first.
    BackgroundSave save(file(""), file("b.zmu"));
    // Only once the child reports its pause is it sure to hold the lock; without this wait the
    // take below could come first and succeed.
    const std::string said = save.errorUntil("pauses at exchange");
    ASSERT_NE(said.find("pauses at exchange"), std::string::npos)
        << "the save ended before the pause: " << said;
    EXPECT_FALSE(AdapterLock::take("zmu", whyNot));
    EXPECT_EQ(whyNot.find("is in use by zmutool device save (process " +
                          std::to_string(save.processId()) + " on "),
              0U)
        << whyNot;
    EXPECT_EQ(save.finish(), 0) << save.errorUntil("");
    EXPECT_TRUE(exists("b.zmu"));
    EXPECT_TRUE(AdapterLock::take("zmu", whyNot)) << whyNot;
}

}  // namespace

namespace {

// A failure at each kind of exchange: the error line stays as it was, the system's reason follows
// it, and the link log written for the command holds the failed report with the same reason.
TEST_F(DeviceProgram, LinkFailureGivesTheSystemsReasonInTheMessageAndTheLinkLog) {
    struct Case {
        const char* fault;
        const char* step;
    };
    // Sends and receives are counted apart: the first return chunk is the fourth send, while its
    // reply is the third receive. The step named differs from case to case, but the exit status
    // and the status 255 in the message stay the same.
    for (const Case& c : {
             Case{"fail-send:1", "sending command 5 (status request"},
             Case{"fail-receive:1", "receiving the reply to command 5 (status request"},
             Case{"fail-send:3", "sending command 4 (fetch block, parameter 0"},
             Case{"fail-send:4", "sending command 2 (return chunk, parameter 0"},
             Case{"fail-receive:3", "receiving the reply to command 2 (return chunk, parameter 0"},
             Case{"unplug-at-exchange:6", "No such device"},
         }) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(onDemo("device read 101 --link-log " + file("link.log"), c.fault), 6);
        const std::string err = read("stderr");
        EXPECT_NE(err.find("the link to the adapter failed (status 255)"), std::string::npos)
            << err;
        EXPECT_NE(err.find("zmutool: the link's reason: "), std::string::npos) << err;
        EXPECT_NE(err.find(c.step), std::string::npos) << err;
        const std::string log = read("link.log");
        EXPECT_NE(log.find("Link log of zmutool device read"), std::string::npos);
        EXPECT_NE(log.find("Adapter:  emulated:adapter (USB 0483:5711)"), std::string::npos);
        EXPECT_NE(log.find(" FAILED "), std::string::npos);
        EXPECT_NE(log.find(c.step), std::string::npos);
        EXPECT_NE(log.find("(emulated"), std::string::npos);
    }
}

TEST_F(DeviceProgram, WriteErrorSaysWhichBlockTheAdapterRefused) {
    demoImage("cassette.zmu");
    write("VAL12.TXT", kProgramText);
    EXPECT_EQ(
        onImage("cassette.zmu", "device write 105 " + file("VAL12.TXT"), "fail-write-at-block:103"),
        5);
    // The earlier test with this fault checks the general message; this one checks the reason
    // after it, with the block and the status byte.
    EXPECT_NE(read("stderr").find("after committing block 103 the status byte 0x05 says the "
                                  "write failed"),
              std::string::npos)
        << read("stderr");
}

TEST_F(DeviceProgram, SuccessfulCommandWritesTheLogAndNoReason) {
    EXPECT_EQ(onDemo("device status --link-log " + file("link.log")), 0);
    // The link's reason belongs to failures only; asking for a log must not add anything to
    // standard error.
    EXPECT_EQ(read("stderr"), "");
    EXPECT_NE(read("link.log").find("status request -> status 0"), std::string::npos);
}

TEST_F(DeviceProgram, SelftestReportsAndExitsZeroOrOne) {
    EXPECT_EQ(onDemo("device selftest"), 0) << read("stderr");
    EXPECT_NE(read("stdout").find("Result:  PASSED"), std::string::npos) << read("stdout");
    EXPECT_NE(read("stdout").find("zone read (16 blocks)"), std::string::npos);

    // Block 52 is in zone 103: its second read differs from the first.
    EXPECT_EQ(onDemo("device selftest", "misread-block-twice:52"), 1);
    EXPECT_NE(read("stdout").find("zone 103 read twice differently"), std::string::npos)
        << read("stdout");

    // A missing adapter is a failed test to selftest, so it exits with 1 where device status exits
    // with 3. The zone number 999 is refused with 2.
    EXPECT_EQ(onDemo("device selftest", "unplugged"), 1);
    EXPECT_EQ(onDemo("device selftest --write-test 999"), 2);
}

TEST_F(DeviceProgram, SelftestWriteTestLeavesTheCassetteAsItWas) {
    demoImage("cassette.zmu");
    const std::string before = read("cassette.zmu");
    // The demo cassette's last zone is empty.
    EXPECT_EQ(onImage("cassette.zmu", "device selftest --write-test 180"), 0) << read("stdout");
    EXPECT_NE(read("stdout").find("Write test: zone 180, passed"), std::string::npos);
    // Equal bytes mean that the write test put back what it had changed.
    EXPECT_EQ(read("cassette.zmu"), before);
}

}  // namespace
