// SPDX-License-Identifier: GPL-3.0-or-later
// zmutool's device commands in-process on the adapter emulator: what each leaves on the cassette
// and in its files, and the exit status for every state of the adapter.
#include "device_fixture.h"
#include "session/demo_cassette.h"
#include "storage/zone_state.h"

namespace zmu::tool::testing {
namespace {

using DeviceCommands = DeviceTest;

// The steps build on each other and must keep their order: save stores the demo cassette, write
// and format then change it, and restore brings it back from the saved file. ASSERT stops the test
// at a failed step, because the later ones would only fail in its wake.
TEST_F(DeviceCommands, SaveWriteReadRestoreAndFormatWorkOnTheCassette) {
    loadDemoCassette(adapter);
    // Taken before any command runs, as the reference for both the saved image and the restored
    // cassette.
    const CassetteImage demo = cassette();

    const RunResult status = runWithAdapter({"device", "status"});
    EXPECT_EQ(status.exitCode, 0) << status.err;
    EXPECT_EQ(status.out, "adapter: found\ncassette: ready\n");

    const RunResult save = runWithAdapter({"device", "save", path("s.zmu")});
    ASSERT_EQ(save.exitCode, 0) << save.err;
    EXPECT_EQ(readImage("s.zmu").fileBytes(), demo.fileBytes());

    // Without --name the zone is named after the file, less its extension: VAL12.TXT gives
    // "VAL12". Label 180 is the last zone, index 180 - 101 = 79.
    const RunResult write =
        runWithAdapter({"device", "write", "180", writeFile("VAL12.TXT", "N0 G77\r\nN1 X1\r\n")});
    ASSERT_EQ(write.exitCode, 0) << write.err;
    EXPECT_EQ(write.out, "% Verify - OK\n");
    EXPECT_EQ(cassette().names()[79], "VAL12");
    const RunResult read = runWithAdapter({"device", "read", "180", "--all-frames"});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_NE(read.out.find("X1"), std::string::npos) << read.out;

    const RunResult list = runWithAdapter({"device", "list", "--states"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    // A row is label, name and state parted by tabs; the state "ok" shows that the zone just
    // written reads back.
    EXPECT_NE(list.out.find("180\tVAL12\tok\n"), std::string::npos) << list.out;

    const RunResult format = runWithAdapter({"device", "format", "--yes"});
    ASSERT_EQ(format.exitCode, 0) << format.err;
    // Byte for byte a fresh image, so the demo programs and the VAL12 zone are both gone.
    EXPECT_EQ(cassette().fileBytes(), CassetteImage::formatted().fileBytes());

    const RunResult restore = runWithAdapter({"device", "restore", path("s.zmu"), "--yes"});
    ASSERT_EQ(restore.exitCode, 0) << restore.err;
    // Equal to the demo again, although zone 180 was overwritten and the cassette formatted since
    // the save.
    EXPECT_EQ(cassette().fileBytes(), demo.fileBytes());
}

// One state of the adapter, the command run in it and the expected outcome.
struct AdapterStateCase {
    const char* label;
    // A plain function pointer, so the lambdas in the table cannot capture anything; they reach
    // the emulator through the argument.
    void (*arrange)(AdapterEmulator&);
    std::vector<std::string> args;
    int exitCode;
    const char* told;  // what the command says of it, on standard output or error
};

class AdapterStates : public DeviceTest, public ::testing::WithParamInterface<AdapterStateCase> {};

// The adapter is put into its state before the command starts, so the command meets it from its
// first access.
TEST_P(AdapterStates, GiveTheDocumentedExitStatus) {
    GetParam().arrange(adapter);
    // A copy, because the parameter is const and "IMAGE" has to be replaced by a path in this
    // test's folder.
    std::vector<std::string> args = GetParam().args;
    for (std::string& word : args) {
        word = word == "IMAGE" ? path("out.zmu") : word;
    }
    const RunResult run = runWithAdapter(args);
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
    // Both streams are searched together, as a state may be told as a normal answer or as an
    // error.
    EXPECT_NE((run.out + run.err).find(GetParam().told), std::string::npos) << run.out << run.err;
}

// The statuses tell the causes apart: 0 for a ready cassette, 2 for a format without --yes, 3 when
// the adapter or the HID library is missing, 4 when the adapter is there but empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdapterStates,
    ::testing::Values(
        AdapterStateCase{
            "StatusReady", [](AdapterEmulator&) {}, {"device", "status"}, 0, "cassette: ready"},
        AdapterStateCase{"StatusNoCassette",
                         [](AdapterEmulator& a) { a.removeCassette(); },
                         {"device", "status"},
                         4,
                         "cassette: none"},
        AdapterStateCase{"StatusUnplugged",
                         [](AdapterEmulator& a) { a.unplug(); },
                         {"device", "status"},
                         3,
                         "adapter: not found"},
        AdapterStateCase{"ListNoCassette",
                         [](AdapterEmulator& a) { a.removeCassette(); },
                         {"device", "list"},
                         4,
                         "no cassette is in the adapter"},
        AdapterStateCase{"SaveUnplugged",
                         [](AdapterEmulator& a) { a.unplug(); },
                         {"device", "save", "IMAGE"},
                         3,
                         "no adapter"},
        AdapterStateCase{"ReadNoLibrary",
                         [](AdapterEmulator& a) { a.setLibraryMissing(true); },
                         {"device", "read", "101"},
                         3,
                         "the HID library"},
        AdapterStateCase{
            "FormatWithoutYes", [](AdapterEmulator&) {}, {"device", "format"}, 2, "zmutool: "}),
    [](const ::testing::TestParamInfo<AdapterStateCase>& row) {
        return std::string(row.param.label);
    });

}  // namespace
}  // namespace zmu::tool::testing
