// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows HID backend over a fake Windows: discovery, the detail record, handles, lists and
// feature reports, as the device link and the link monitor use them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "link/Uusb.h"
#include "link/link_monitor.h"
#include "link/win_hid_calls.h"
#include "tests/link/fake_win_hid.h"
#include "tests/support/case_name.h"
#include "tests/support/stepping_link_clock.h"

namespace zmu::test {
namespace {

using Fault = FakeHidInterface::Fault;

// The vid and pid inside these paths are only text to the tests. The fake takes its ids from the
// fields that adapter(), mouse() and the other helpers fill, so a path and its ids could disagree
// without any compile error.
const std::wstring kAdapterPath = L"\\\\?\\hid#vid_0483&pid_5711#7&1a2b&0&0000#{4d1e55b2}";
const std::wstring kSecondAdapterPath = L"\\\\?\\hid#vid_0483&pid_5711#7&3c4d&0&0000#{4d1e55b2}";
const std::wstring kMousePath = L"\\\\?\\hid#vid_845e&pid_0001#1&0&0000#{4d1e55b2}";
const std::wstring kKeyboardPath = L"\\\\?\\hid#vid_845e&pid_0002#1&0&0001#{4d1e55b2}";
const std::wstring kSiblingPath = L"\\\\?\\hid#vid_0483&pid_5712#2&0&0000#{4d1e55b2}";
// Three Cyrillic letters written as hex escapes; the '#' ends the last one because it is not a hex
// digit. The path holds no vid or pid at all, so finding an adapter on it shows that the match
// goes by the attributes read from the device and not by the path's text.
const std::wstring kCyrillicPath = L"\\\\?\\hid#\x0432\x0430\x043b#{4d1e55b2}";

FakeHidInterface adapter(const std::wstring& path, Fault fault = Fault::None) {
    return {path, kAdapterVendorId, kAdapterProductId, fault};
}

FakeHidInterface mouse(Fault fault = Fault::None) {
    return {kMousePath, 0x845e, 0x0001, fault};
}

FakeHidInterface keyboard() {
    return {kKeyboardPath, 0x845e, 0x0002, Fault::None};
}

// Same vendor, another product.
FakeHidInterface sibling() {
    return {kSiblingPath, kAdapterVendorId, 0x5712, Fault::None};
}

// The backend on the fake, the link over it, the library bound.
struct WinLink {
    // The default hands over the fake's complete binding. A test passes its own function to change
    // the binding first, for example to clear moduleLoaded or one entry point.
    explicit WinLink(std::function<WinHidBinding(const FakeWinHid&)> bind =
                         [](const FakeWinHid& fake) { return fake.binding(); })
        : backend(makeWinHidBackend(WinHidBinder([this, bind] {
              // Runs when the backend binds, not in this constructor, and counts each run so a
              // test can prove that binding happens once. The lambda holds this, so a WinLink has
              // to stay at the address where it was built.
              ++bindings;
              return bind(windows);
          }))) {}

    // Declaration order matters here: link is built from *backend and clock, so both must come
    // before it. Destruction runs the other way, so link goes first and the fake is still there
    // while link and backend are destroyed.
    FakeWinHid windows;
    int bindings = 0;
    std::unique_ptr<HidBackend> backend;
    SteppingLinkClock clock;
    Uusb link{*backend, clock};
};

// Whatever discovery did, it left no list behind and no handle open but the one it kept.
void expectTidy(const FakeWinHid& windows) {
    // Compares the two records whole, so a list destroyed twice, or never, fails the test just as
    // a wrong count would. It does not look at open handles; tests check those with
    // pathsHeldOpen().
    EXPECT_EQ(windows.listsDestroyed, windows.listsBuilt);
    EXPECT_EQ(windows.misuse, std::vector<std::string>{});
}

// One row of the discovery table: what the fake presents, in the order it lists it, and what must
// be left afterwards.
struct DiscoveryCase {
    std::string name;
    std::vector<FakeHidInterface> interfaces;
    bool listFails;
    LinkStatus expected;
    std::vector<std::wstring> keptOpen;  // the adapter's path, or nothing
};

// GoogleTest finds this overload by argument lookup and prints the case's name in failure messages
// instead of dumping the fields.
void PrintTo(const DiscoveryCase& c, std::ostream* out) {
    *out << c.name;
}

class WinHidDiscovery : public ::testing::TestWithParam<DiscoveryCase> {};

// Runs one discovery through the link and checks the result, the handles and the lists, then
// closes the device and checks again.
TEST_P(WinHidDiscovery, KeepsTheFirstAdapterAndClosesEverythingElse) {
    const DiscoveryCase& c = GetParam();
    WinLink win;
    win.windows.interfaces = c.interfaces;
    win.windows.listFails = c.listFails;
    ASSERT_EQ(win.link.LoadHidLibrary(), LinkStatus::Ok);

    EXPECT_EQ(win.link.FindDevice(), c.expected);
    EXPECT_EQ(win.link.hasDevice(), c.expected == LinkStatus::Ok);
    // Compares the whole set of open paths, so a handle left on a rejected interface fails the
    // case even when the right adapter was found.
    EXPECT_EQ(win.windows.pathsHeldOpen(), c.keptOpen);
    // One discovery walks a single list. When building it fails there is nothing to walk and
    // nothing to free, hence 0.
    EXPECT_EQ(win.windows.listsBuilt.size(), c.listFails ? 0u : 1u);
    expectTidy(win.windows);

    // Also called in the cases that found no device, where closing must do nothing that the fake
    // would record as misuse.
    win.link.CloseDevice();
    EXPECT_EQ(win.windows.pathsHeldOpen(), std::vector<std::wstring>{});
    expectTidy(win.windows);
}

// In the skip cases the faulty interface stands ahead of a good adapter, so passing needs
// discovery to go on after the fault. In DetailSizeCallSucceedingIsSkipped, for example, the
// second adapter's path comes first and is passed over, and kAdapterPath is the one kept. In
// NoAdapter the sibling shares the adapter's vendor but not its product, so a match on the vendor
// alone would fail the case.
INSTANTIATE_TEST_SUITE_P(
    Cases, WinHidDiscovery,
    ::testing::Values(
        DiscoveryCase{
            "AdapterAlone", {adapter(kAdapterPath)}, false, LinkStatus::Ok, {kAdapterPath}},
        DiscoveryCase{"OtherDevicesAheadOfTheAdapter",
                      {mouse(), sibling(), keyboard(), adapter(kAdapterPath)},
                      false,
                      LinkStatus::Ok,
                      {kAdapterPath}},
        DiscoveryCase{"TheFirstOfTwoAdapters",
                      {mouse(), adapter(kAdapterPath), adapter(kSecondAdapterPath)},
                      false,
                      LinkStatus::Ok,
                      {kAdapterPath}},
        DiscoveryCase{"NoInterfaces", {}, false, LinkStatus::LinkFailure, {}},
        DiscoveryCase{
            "NoAdapter",
            {mouse(), keyboard(), sibling(), {L"\\\\?\\hid#x", 0x1234, 0x5711, Fault::None}},
            false,
            LinkStatus::LinkFailure,
            {}},
        DiscoveryCase{"NoListBuilt", {adapter(kAdapterPath)}, true, LinkStatus::LinkFailure, {}},
        DiscoveryCase{
            "DetailSizeCallSucceedingIsSkipped",
            {adapter(kSecondAdapterPath, Fault::DetailSizeCallSucceeds), adapter(kAdapterPath)},
            false,
            LinkStatus::Ok,
            {kAdapterPath}},
        DiscoveryCase{"UnreadableDetailIsSkipped",
                      {adapter(kSecondAdapterPath, Fault::DetailFails), adapter(kAdapterPath)},
                      false,
                      LinkStatus::Ok,
                      {kAdapterPath}},
        DiscoveryCase{"InterfaceGoneBeforeOpeningIsSkipped",
                      {adapter(kSecondAdapterPath, Fault::OpenFails), adapter(kAdapterPath)},
                      false,
                      LinkStatus::Ok,
                      {kAdapterPath}},
        DiscoveryCase{"UnreadableAttributesAreSkipped",
                      {mouse(Fault::AttributesFail), adapter(kAdapterPath)},
                      false,
                      LinkStatus::Ok,
                      {kAdapterPath}},
        DiscoveryCase{"OnlyFaultyAdapters",
                      {adapter(kAdapterPath, Fault::AttributesFail),
                       adapter(kSecondAdapterPath, Fault::DetailFails)},
                      false,
                      LinkStatus::LinkFailure,
                      {}},
        DiscoveryCase{"AdapterOnACyrillicPath",
                      {mouse(), adapter(kCyrillicPath)},
                      false,
                      LinkStatus::Ok,
                      {kCyrillicPath}}),
    CaseName{});

// Windows takes the detail record only with the size of its head as this platform lays it out;
// any other value makes it refuse every interface.
TEST(WinHidBackend, DetailRecordCarriesThePlatformsHeadSize) {
#ifdef _WIN64
    // A DWORD (4 bytes) and one WCHAR (2 bytes) make 6, which 64-bit alignment pads to 8.
    constexpr DWORD kHeadSize = 8;
#else
    // The 32-bit SetupAPI headers pack the structure to one byte, so it stays at 4 + 2 = 6.
    constexpr DWORD kHeadSize = 6;
#endif
    WinLink win;
    // The adapter comes last, so discovery reads the detail record of all three interfaces before
    // it finds its match.
    win.windows.interfaces = {mouse(), sibling(), adapter(kAdapterPath)};
    win.link.LoadHidLibrary();
    ASSERT_EQ(win.link.FindDevice(), LinkStatus::Ok);
    // One entry for each interface: three records, each with the same head size.
    EXPECT_EQ(win.windows.detailSizeFields, std::vector<DWORD>(3, kHeadSize));
}

// Access 0 opens a device that others hold (the system holds keyboards and mice) and is enough for
// feature reports.
TEST(WinHidBackend, OpensEveryPathWithoutAccessAndSharedForReadingAndWriting) {
    WinLink win;
    win.windows.interfaces = {mouse(), keyboard(), adapter(kAdapterPath)};
    win.link.LoadHidLibrary();
    ASSERT_EQ(win.link.FindDevice(), LinkStatus::Ok);
    // Without this check an empty record of openings would let the loop below pass without testing
    // anything.
    ASSERT_FALSE(win.windows.openings.empty());
    for (const FakeWinHid::Opening& opening : win.windows.openings) {
        // Copying the wide characters one by one into a narrow string is good enough here because
        // the paths in this test are plain ASCII.
        SCOPED_TRACE(std::string(opening.path.begin(), opening.path.end()));
        EXPECT_EQ(opening.access, 0u);
        EXPECT_EQ(opening.share, static_cast<DWORD>(FILE_SHARE_READ | FILE_SHARE_WRITE));
        EXPECT_EQ(opening.disposition, static_cast<DWORD>(OPEN_EXISTING));
        EXPECT_EQ(opening.flags, 0u);
    }
}

TEST(WinHidBackend, EnumerationGivesUtf8PathsAndIdsInWindowsOrder) {
    WinLink win;
    // Placed in the middle of the list, so the test also shows that an interface left out does not
    // shift or end the rest.
    const FakeHidInterface unreadable{L"\\\\?\\hid#vid_845e&pid_0003#1&0&0002", 0x845e, 0x0003,
                                      Fault::AttributesFail};
    win.windows.interfaces = {mouse(), adapter(kCyrillicPath), unreadable, sibling(),
                              adapter(kAdapterPath)};
    win.backend->load();

    // Zero for both ids means no filter: five interfaces are present and the one with unreadable
    // attributes is dropped, which leaves four.
    const std::vector<HidDeviceInfo> all = win.backend->enumerate(0, 0);
    ASSERT_EQ(all.size(), 4u);
    // The same three letters in UTF-8: U+0432 becomes D0 B2, U+0430 becomes D0 B0 and U+043B
    // becomes D0 BB.
    const std::string cyrillicUtf8 = "\\\\?\\hid#\xD0\xB2\xD0\xB0\xD0\xBB#{4d1e55b2}";
    const std::vector<std::pair<std::string, std::uint16_t>> expected = {
        {std::string(kMousePath.begin(), kMousePath.end()), 0x0001},
        {cyrillicUtf8, kAdapterProductId},
        {std::string(kSiblingPath.begin(), kSiblingPath.end()), 0x5712},
        {std::string(kAdapterPath.begin(), kAdapterPath.end()), kAdapterProductId}};
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].path, expected[i].first) << i;
        EXPECT_EQ(all[i].productId, expected[i].second) << i;
    }

    const std::vector<HidDeviceInfo> adapters =
        win.backend->enumerate(kAdapterVendorId, kAdapterProductId);
    ASSERT_EQ(adapters.size(), 2u);
    EXPECT_EQ(adapters[0].path, cyrillicUtf8);
    EXPECT_EQ(adapters[1].vendorId, kAdapterVendorId);
    // Product 0 leaves only the vendor filter, so the sibling joins the two adapters and makes
    // three.
    EXPECT_EQ(win.backend->enumerate(kAdapterVendorId, 0).size(), 3u);

    // Enumeration keeps nothing open and frees each list it built.
    EXPECT_EQ(win.windows.pathsHeldOpen(), std::vector<std::wstring>{});
    // Three calls to enumerate, each with a fresh list of its own; nothing is cached between them.
    EXPECT_EQ(win.windows.listsBuilt.size(), 3u);
    expectTidy(win.windows);
}

TEST(WinHidBackend, PathThatIsNotUtf8OpensNothing) {
    WinLink win;
    win.windows.interfaces = {adapter(kAdapterPath)};
    win.backend->load();
    // The bytes C0 and FF cannot occur in valid UTF-8, so the path has no wide form. The open must
    // fail before any call to Windows, which the empty record of openings confirms.
    EXPECT_EQ(win.backend->open("\\\\?\\hid#\xC0\xFF"), kNoHidHandle);
    EXPECT_TRUE(win.windows.openings.empty());
}

// One status request: which of the two feature calls fails, the status byte the device would
// answer with, and what the link must make of it.
struct FeatureCase {
    std::string name;
    bool setFails;
    bool getFails;
    std::uint8_t statusByte;
    LinkStatus expected;
    bool handleKept;  // after the link monitor's tick
};

void PrintTo(const FeatureCase& c, std::ostream* out) {
    *out << c.name;
}

class WinHidFeatureReports : public ::testing::TestWithParam<FeatureCase> {};

// Drives one monitor tick on a link that already holds the adapter, so the tick asks for status
// instead of searching.
TEST_P(WinHidFeatureReports, StatusRequestThroughTheLinkMonitor) {
    const FeatureCase& c = GetParam();
    WinLink win;
    win.windows.interfaces = {mouse(), adapter(kAdapterPath)};
    win.link.LoadHidLibrary();
    ASSERT_EQ(win.link.FindDevice(), LinkStatus::Ok);
    // The faults are set only after FindDevice, so they act on the status request alone.
    win.windows.setFeatureFails = c.setFails;
    win.windows.getFeatureFails = c.getFails;
    win.windows.featureReply[kReportStatusOffset] = c.statusByte;
    // The adapter is the last interface and so the last one opened; this is the handle the link
    // kept.
    const HANDLE adapterHandle = win.windows.openings.back().handle;

    LinkMonitor monitor;
    EXPECT_EQ(monitor.tick(win.link).status, c.expected);
    // A link failure makes the tick drop the handle, while a missing cassette is an ordinary
    // answer and keeps it.
    EXPECT_EQ(win.link.hasDevice(), c.handleKept);
    EXPECT_EQ(win.windows.pathsHeldOpen(),
              c.handleKept ? std::vector<std::wstring>{kAdapterPath} : std::vector<std::wstring>{});

    // The status request: 65 bytes, report ID 0 in byte 0, command 5 after it, on the adapter.
    ASSERT_EQ(win.windows.featuresSent.size(), 1u);
    const std::vector<std::uint8_t>& sent = win.windows.featuresSent[0];
    ASSERT_EQ(sent.size(), 65u);
    EXPECT_EQ(sent[0], 0);
    EXPECT_EQ(sent[kReportCommandOffset], kCmdStatus);
    EXPECT_EQ(sent[kReportCommandOffset + 1], 0);
    // A failed send ends the exchange: no reply is asked for, so the list of requested lengths
    // stays empty.
    EXPECT_EQ(win.windows.featureLengthsAsked,
              c.setFails ? std::vector<ULONG>{} : std::vector<ULONG>{65});
    for (HANDLE handle : win.windows.featureHandles) {
        EXPECT_EQ(handle, adapterHandle);
    }
    expectTidy(win.windows);
}

// Both failure cases still offer a status byte that says a cassette is present. A LinkFailure
// there can only come from the failed call, not from the reply's content.
INSTANTIATE_TEST_SUITE_P(
    Cases, WinHidFeatureReports,
    ::testing::Values(FeatureCase{"CassetteReady", false, false, kStatusBitPresent, LinkStatus::Ok,
                                  true},
                      FeatureCase{"NoCassette", false, false, 0, LinkStatus::NoCassette, true},
                      FeatureCase{"SetFeatureFailed", true, false, kStatusBitPresent,
                                  LinkStatus::LinkFailure, false},
                      FeatureCase{"GetFeatureFailed", false, true, kStatusBitPresent,
                                  LinkStatus::LinkFailure, false}),
    CaseName{});

TEST(WinHidBackend, FailedReadLeavesTheCallersReportAsItWas) {
    WinLink win;
    win.windows.interfaces = {adapter(kAdapterPath)};
    win.backend->load();
    const HidHandle handle =
        win.backend->open(std::string(kAdapterPath.begin(), kAdapterPath.end()));
    ASSERT_NE(handle, kNoHidHandle);
    Uusb::Report report{};
    // A nonzero marker, so a failed read that cleared or overwrote the buffer would show. The
    // link's write poll relies on this rule: it presets 5 and reads that value back as a write
    // error when the receive fails.
    report[kReportStatusOffset] = 5;
    const Uusb::Report before = report;

    win.windows.getFeatureFails = true;
    EXPECT_FALSE(win.backend->getFeatureReport(handle, report.data(), report.size()));
    EXPECT_EQ(report, before);

    // The same handle and buffer now take a successful read, which shows that the earlier report
    // stayed unchanged because of the failure and not because reads never reach it.
    win.windows.getFeatureFails = false;
    win.windows.featureReply[kReportStatusOffset] = kStatusBitPresent;
    win.windows.featureReply[kReportDataOffset] = 0x42;
    EXPECT_TRUE(win.backend->getFeatureReport(handle, report.data(), report.size()));
    EXPECT_EQ(report[kReportStatusOffset], kStatusBitPresent);
    EXPECT_EQ(report[kReportDataOffset], 0x42);
    // This handle was opened on the backend directly, so the link does not know of it and the test
    // has to close it.
    win.backend->close(handle);
    expectTidy(win.windows);
}

TEST(WinHidBackend, LibraryNotLoadedBuildsNoListAndOpensNothing) {
    WinLink win([](const FakeWinHid& fake) {
        WinHidBinding binding = fake.binding();
        // The entry points stay filled in, so the backend has to go by this flag and cannot infer
        // a loaded library from pointers that are set.
        binding.moduleLoaded = false;
        return binding;
    });
    win.windows.interfaces = {adapter(kAdapterPath)};
    EXPECT_EQ(win.link.LoadHidLibrary(), LinkStatus::LinkFailure);
    EXPECT_FALSE(win.backend->moduleLoaded());
    EXPECT_EQ(win.link.FindDevice(), LinkStatus::LinkFailure);
    EXPECT_TRUE(win.windows.listsBuilt.empty());
    EXPECT_TRUE(win.windows.openings.empty());
}

TEST(WinHidBackend, BindsOnceAndNothingBeforeBinding) {
    WinLink win;
    win.windows.interfaces = {adapter(kAdapterPath)};
    const std::string path(kAdapterPath.begin(), kAdapterPath.end());
    // No load() has run yet. Neither enumerate nor open may bind on its own; they give an empty
    // list and no handle, and the binding count stays 0.
    EXPECT_TRUE(win.backend->enumerate(0, 0).empty());
    EXPECT_EQ(win.backend->open(path), kNoHidHandle);
    EXPECT_TRUE(win.windows.openings.empty());
    EXPECT_EQ(win.bindings, 0);

    EXPECT_TRUE(win.backend->load().allBound);
    // The second load answers from the first binding, so the count below stays at 1.
    EXPECT_TRUE(win.backend->load().allBound);
    EXPECT_EQ(win.bindings, 1);
}

// An entry point binding did not find is never called (calling it would crash the test): the
// operations that need it fail, and those that do not still work.
struct MissingEntryCase {
    std::string name;
    // Clears one entry of the call table; each row points to its own instance of the unbind
    // template below.
    void (*unbind)(WinHidCalls&);
    LinkStatus discovery;    // what FindDevice gives with the adapter present
    LinkStatus statusQuery;  // what the status request then gives
};

// The entry is a pointer to member passed as a template argument. Each instance is therefore a
// plain function that fits the table's function pointer, with no captured state.
template <auto Entry>
void unbind(WinHidCalls& calls) {
    calls.*Entry = nullptr;
}

void PrintTo(const MissingEntryCase& c, std::ostream* out) {
    *out << c.name;
}

class WinHidMissingEntryPoint : public ::testing::TestWithParam<MissingEntryCase> {};

TEST_P(WinHidMissingEntryPoint, IsNeverCalled) {
    const MissingEntryCase& c = GetParam();
    // Changes the binding before the backend receives it, so the backend sees the entry as missing
    // from the start. The parameter outlives the link, so holding it by reference is fine.
    WinLink win([&c](const FakeWinHid& fake) {
        WinHidBinding binding = fake.binding();
        c.unbind(binding.calls);
        return binding;
    });
    win.windows.interfaces = {mouse(), adapter(kAdapterPath)};
    // With this reply a complete binding would report Ok, so a failing status query can only be
    // due to the missing entry.
    win.windows.featureReply[kReportStatusOffset] = kStatusBitPresent;

    // A single missing entry makes loading report failure although the module is loaded. Discovery
    // may still be tried afterwards, and works when the missing entry is one it does not need.
    EXPECT_EQ(win.link.LoadHidLibrary(), LinkStatus::LinkFailure);
    EXPECT_TRUE(win.backend->moduleLoaded());
    EXPECT_EQ(win.link.FindDevice(), c.discovery);
    if (c.discovery != LinkStatus::Ok) {
        // Discovery starts nothing it could not finish: no list it cannot walk or free, no handle
        // it cannot close.
        EXPECT_TRUE(win.windows.listsBuilt.empty());
        EXPECT_TRUE(win.windows.openings.empty());
    }
    // Without a device the link answers NoDevice. With one, a missing send or receive entry gives
    // LinkFailure instead.
    EXPECT_EQ(win.link.QueryStatus(), c.statusQuery);
    win.link.CloseDevice();
    EXPECT_EQ(win.windows.pathsHeldOpen(), std::vector<std::wstring>{});
    expectTidy(win.windows);
}

constexpr LinkStatus kOk = LinkStatus::Ok;
constexpr LinkStatus kFailure = LinkStatus::LinkFailure;
constexpr LinkStatus kNoDevice = LinkStatus::NoDevice;

// Only the two feature report entries are not needed for discovery, so those rows find the adapter
// and fail at the status request. The other eight stop discovery before it builds a list.
// CloseHandle is among them because a handle opened without it could not be released.
INSTANTIATE_TEST_SUITE_P(
    Cases, WinHidMissingEntryPoint,
    ::testing::Values(
        MissingEntryCase{"HidD_GetHidGuid", &unbind<&WinHidCalls::HidD_GetHidGuid>, kFailure,
                         kNoDevice},
        MissingEntryCase{"HidD_GetAttributes", &unbind<&WinHidCalls::HidD_GetAttributes>, kFailure,
                         kNoDevice},
        MissingEntryCase{"HidD_SetFeature", &unbind<&WinHidCalls::HidD_SetFeature>, kOk, kFailure},
        MissingEntryCase{"HidD_GetFeature", &unbind<&WinHidCalls::HidD_GetFeature>, kOk, kFailure},
        MissingEntryCase{"SetupDiGetClassDevsW", &unbind<&WinHidCalls::SetupDiGetClassDevsW>,
                         kFailure, kNoDevice},
        MissingEntryCase{"SetupDiEnumDeviceInterfaces",
                         &unbind<&WinHidCalls::SetupDiEnumDeviceInterfaces>, kFailure, kNoDevice},
        MissingEntryCase{"SetupDiGetDeviceInterfaceDetailW",
                         &unbind<&WinHidCalls::SetupDiGetDeviceInterfaceDetailW>, kFailure,
                         kNoDevice},
        MissingEntryCase{"SetupDiDestroyDeviceInfoList",
                         &unbind<&WinHidCalls::SetupDiDestroyDeviceInfoList>, kFailure, kNoDevice},
        MissingEntryCase{"CreateFileW", &unbind<&WinHidCalls::CreateFileW>, kFailure, kNoDevice},
        MissingEntryCase{"CloseHandle", &unbind<&WinHidCalls::CloseHandle>, kFailure, kNoDevice}),
    CaseName{});

}  // namespace
}  // namespace zmu::test
