// SPDX-License-Identifier: GPL-3.0-or-later
// -o and --force: a regular file is replaced whole; a FIFO or a character device is written to and
// stays what it is; anything else is refused and left alone.
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <optional>
#include <thread>

#include "storage/file_io.h"
#include "tool_fixture.h"

namespace zmu::tool::testing {
namespace {

namespace fs = std::filesystem;

class OutputFiles : public ToolTest {
  protected:
    void SetUp() override {
        CassetteImage image = CassetteImage::formatted();
        image.zone(4)[0] = 0x8100;  // X5 in zone 105
        image.zone(4)[1] = 0x0005;
        writeImage("c.zmu", image);
    }
    // Runs zmutool while another thread reads the FIFO, as a shell pipeline would.
    std::pair<RunResult, std::string> runReadingFifo(const std::vector<std::string>& args,
                                                     const std::string& fifo) {
        std::optional<std::string> received;
        std::thread reader([&] { received = readWholeFile(fifo); });
        RunResult run = runTool(args);
        reader.join();
        return {run, received.value_or("<nothing>")};
    }
    static constexpr const char* kZoneText = "%0\r\n N0   X5 \r\n^\r\n";
};

// Each command with an output path, and what it writes there.
struct OutputCommand {
    const char* name;
    std::vector<std::string> args;  // OUT stands for the output path, IMAGE for the image
};

[[maybe_unused]] std::vector<std::string> argsFor(const OutputCommand& command,
                                                  const std::string& image,
                                                  const std::string& out) {
    std::vector<std::string> args;
    for (const std::string& arg : command.args) {
        args.push_back(arg == "OUT" ? out : arg == "IMAGE" ? image : arg);
    }
    return args;
}

const OutputCommand kExtract{"extract", {"extract", "IMAGE", "105", "-o", "OUT"}};
const OutputCommand kNew{"new", {"new", "--force", "OUT"}};

TEST_F(OutputFiles, FifoIsWrittenToAndStaysAFifo) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no FIFOs in the file system";
#else
    const std::string fifo = path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const OutputCommand& command : {kExtract, kNew}) {
        const auto [run, received] = runReadingFifo(argsFor(command, path("c.zmu"), fifo), fifo);
        EXPECT_EQ(run.exitCode, 0) << command.name << ": " << run.err;
        if (command.name == kExtract.name) {
            EXPECT_EQ(received, kZoneText);
        } else {
            EXPECT_EQ(received, CassetteImage::formatted().fileBytes());
        }
        EXPECT_TRUE(fs::is_fifo(fifo)) << command.name;
    }
#endif
}

TEST_F(OutputFiles, CharacterDeviceIsWrittenToAndStaysADevice) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no /dev/null or /dev/full";
#else
    for (const OutputCommand& command : {kExtract, kNew}) {
        const RunResult run = runTool(argsFor(command, path("c.zmu"), "/dev/null"));
        EXPECT_EQ(run.exitCode, 0) << command.name << ": " << run.err;
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
        // A device that takes nothing is a failure, not success.
        const RunResult full = runTool(argsFor(command, path("c.zmu"), "/dev/full"));
        EXPECT_EQ(full.exitCode, 2) << command.name;
        EXPECT_NE(full.err.find("/dev/full: cannot be written"), std::string::npos) << full.err;
    }
#endif
}

// What /dev/stdout is: a link to the process's descriptor 1, here a pipe. Replacing the link with
// a file would lose the output and, as root, break /dev/stdout for every program.
TEST_F(OutputFiles, LinkToStandardOutputWritesIntoThePipe) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no /proc/self/fd links";
#else
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const std::string link = path("stdout");
    fs::create_symlink("/proc/self/fd/" + std::to_string(pipeEnds[1]), link);
    std::string received;
    std::thread reader([&] {
        char chunk[4096];
        ssize_t got = 0;
        while ((got = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0) {
            received.append(chunk, static_cast<std::size_t>(got));
        }
    });
    const RunResult run = runTool(argsFor(kExtract, path("c.zmu"), link));
    ::close(pipeEnds[1]);
    reader.join();
    ::close(pipeEnds[0]);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(received, kZoneText);
    EXPECT_TRUE(fs::is_symlink(link));
#endif
}

TEST_F(OutputFiles, SocketIsRefusedAndLeftAsItIs) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no sockets in the file system";
#else
    const std::string socketPath = path("sock");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    for (const OutputCommand& command : {kExtract, kNew}) {
        const RunResult run = runTool(argsFor(command, path("c.zmu"), socketPath));
        EXPECT_EQ(run.exitCode, 2) << command.name;
        EXPECT_NE(run.err.find(socketPath + ": is neither a regular file"), std::string::npos)
            << run.err;
        EXPECT_TRUE(fs::is_socket(socketPath)) << command.name;
    }
    ::close(fd);
#endif
}

TEST_F(OutputFiles, RegularFileIsReplacedWholeThroughALink) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links: wine cannot make them, Windows only with a privilege";
#else
    writeFile("old.txt", std::string(100000, 'o'));
    fs::create_symlink(path("old.txt"), path("link.txt"));
    const RunResult run = runTool(argsFor(kExtract, path("c.zmu"), path("link.txt")));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readFile("old.txt"), kZoneText);
    EXPECT_TRUE(fs::is_symlink(path("link.txt")));
#endif
}

}  // namespace
}  // namespace zmu::tool::testing
