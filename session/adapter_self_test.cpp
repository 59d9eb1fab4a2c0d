// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/adapter_self_test.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

#include "layout/memory_map.h"
#include "session/cassette_session.h"
#include "session/system_description.h"
#include "storage/catalog.h"
#include "storage/zone_state.h"
#include "zmu_version.h"

namespace zmu {

namespace {

using Micros = std::chrono::microseconds;
using Bytes = std::vector<std::uint8_t>;

// ReadBlocks clears a zone's stride of its target, whatever it reads.
constexpr std::size_t kReadTargetBytes = kZoneBlockStride * kBlockBytes;

// These texts are the keys the timings are gathered under as well as the first column of the
// printed table, which pads them to 26 characters. The block counts in them are plain text and do
// not follow the constants the reads use.
const char* const kStatusKind = "status request";
const char* const kCatalogKind = "catalog read (10 blocks)";
const char* const kZoneReadKind = "zone read (16 blocks)";
const char* const kZoneWriteKind = "zone write (16 blocks)";

std::string zoneName(int zone) {
    return "zone " + std::to_string(zoneLabel(zone));
}

std::string statusByteText(std::uint8_t status) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", status);
    return text;
}

// Where two reads of the same blocks differ, as the end of a sentence.
std::string differenceText(const Bytes& first, const Bytes& second) {
    // The two must differ, and second must be at least as long as first: for equal input firstAt
    // would stay at first.size() and the lookups below would run past the end. Callers compare
    // before they call.
    std::size_t firstAt = first.size();
    int differing = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (first[i] != second[i]) {
            firstAt = std::min(firstAt, i);
            ++differing;
        }
    }
    // Byte and block both count from 0 within the blocks compared, not within the cassette. Were
    // kBlockBytes 64, a first difference at offset 130 would read as byte 2 of block 2.
    return std::to_string(differing) + " byte(s) differ, the first at byte " +
           std::to_string(firstAt % kBlockBytes) + " of block " +
           std::to_string(firstAt / kBlockBytes) + " (" + statusByteText(first[firstAt]) +
           " then " + statusByteText(second[firstAt]) + ")";
}

// One run of the test over an open session. runSteps asks for the status, reads the catalog and
// each zone twice, then does the write test if one is wanted. Every link operation goes through
// timed, which files its duration by kind. There are two sorts of trouble: a finding is added to
// report_ and the test goes on, while stop records the status, closes the device and returns
// false, which each caller passes up to run.
class SelfTest {
  public:
    SelfTest(CassetteSession& session, CommandReporter& reporter, int blocksTotal)
        : session_(session),
          link_(session.link()),
          clock_(link_.clock()),
          progress_(reporter, blocksTotal) {}

    // report_ and timings_ are not reset here, so an object serves for one run; a second would add
    // to the figures of the first.
    SelfTestReport run(const SelfTestOptions& options) {
        const auto start = clock_.now();
        report_.writeTestZone = options.writeTestZone;
        // Recorded before the first exchange, since stop or a repeated read may close the device
        // later on.
        report_.adapter = link_.device();
        // After all steps one more status request checks that the adapter still answers. Its
        // result can be dropped, because a failure has already been put into report_ by stop.
        if (runSteps(options)) {
            queryStatus();
        }
        report_.total = std::chrono::duration_cast<Micros>(clock_.now() - start);
        for (auto& [kind, timing] : timings_) {
            report_.timings.push_back(timing.figures(kind));
        }
        // The map hands the kinds out in alphabetical order, catalog first; the table is to follow
        // the order of the test, status request first.
        std::sort(report_.timings.begin(), report_.timings.end(),
                  [](const SelfTestTiming& a, const SelfTestTiming& b) {
                      return order(a.kind) < order(b.kind);
                  });
        return report_;
    }

  private:
    struct Samples {
        std::vector<Micros> durations;
        long exchanges = 0;
        long busyPolls = 0;

        SelfTestTiming figures(const std::string& kind) {
            SelfTestTiming timing;
            timing.kind = kind;
            timing.count = static_cast<int>(durations.size());
            timing.exchanges = exchanges;
            timing.busyPolls = busyPolls;
            if (!durations.empty()) {
                // Sorting in place is what makes the first, last and middle elements the figures
                // wanted; the order in which the samples came in is lost.
                std::sort(durations.begin(), durations.end());
                timing.min = durations.front();
                timing.max = durations.back();
                // With an even count this is the upper of the two middle values: 2, 5, 7 and 9 ms
                // give index 4 / 2 = 2, so 7 ms.
                timing.median = durations[durations.size() / 2];
            }
            return timing;
        }
    };

    static int order(const std::string& kind) {
        for (int i = 0;
             const char* known : {kStatusKind, kCatalogKind, kZoneReadKind, kZoneWriteKind}) {
            if (kind == known) {
                return i;
            }
            ++i;
        }
        // Larger than any index above, so a kind missing from the list sorts to the end.
        return 99;
    }

    // False when the test cannot go on.
    bool runSteps(const SelfTestOptions& options) {
        // A short exchange first: an adapter that does not answer ends the test before any block
        // is read.
        if (!queryStatus()) {
            return false;
        }
        Bytes catalog;
        Bytes catalogAgain;
        if (!readTwice(kCatalogKind, kCatalogFirstBlock, kCatalogBlocks, -1, catalog,
                       catalogAgain)) {
            return false;
        }
        // The first reading of every zone is kept, because the write test needs the former content
        // of its zone to put it back.
        std::array<Bytes, kZoneCount> zones;
        for (int zone = 0; zone < kZoneCount; ++zone) {
            Bytes again;
            if (!readTwice(kZoneReadKind, zoneFirstBlock(zone), kZoneBlocks, zone,
                           zones[static_cast<std::size_t>(zone)], again)) {
                return false;
            }
            // Counted even if the two readings differed, which is a finding and not a stop. The
            // checksum is judged on the first reading only.
            ++report_.zonesRead;
            checkChecksum(zone, zones[static_cast<std::size_t>(zone)]);
        }
        // Comes last, so nothing is written until the catalog and all zones have been read twice.
        // The zone is used as an index unchecked here; runAdapterSelfTest has checked its range.
        if (options.writeTestZone) {
            return writeTest(*options.writeTestZone,
                             zones[static_cast<std::size_t>(*options.writeTestZone)], catalog);
        }
        return true;
    }

    // Times one link operation under kind; its status is the link's last.
    LinkStatus timed(const std::string& kind, const std::function<LinkStatus()>& operation) {
        // A copy, since the link's counters run on: 120 exchanges before and 135 after give 15 for
        // this operation.
        const LinkCounters before = link_.counters();
        const auto start = clock_.now();
        const LinkStatus status = operation();
        const auto end = clock_.now();
        Samples& samples = timings_[kind];
        // Failed operations are counted too, so a read that is repeated adds two samples to its
        // kind.
        samples.durations.push_back(std::chrono::duration_cast<Micros>(end - start));
        samples.exchanges += link_.counters().exchanges - before.exchanges;
        samples.busyPolls += link_.counters().busyPolls - before.busyPolls;
        return status;
    }

    // Ends the test: the reason is taken before the device is closed, and the constant false lets
    // callers write return stop(status).
    bool stop(LinkStatus status) {
        report_.status = status;
        report_.reason = link_.lastReason();
        session_.CloseDevice();
        return false;
    }

    // The status byte the link received last, outside a commit: bit 0 set, bits 1 and 2 clear.
    void checkStatusByte(const std::string& after) {
        const std::uint8_t status = link_.incomingReport()[kReportStatusOffset];
        // Only a finding: the exchange itself succeeded, so the test goes on, but the report can
        // no longer say PASSED.
        if ((status & (kStatusBitBusy | kStatusBitWriteFailed)) != 0) {
            report_.findings.push_back(
                {SelfTestFinding::Kind::UnexpectedStatus, -1,
                 "after " + after + " the status byte was " + statusByteText(status) +
                     ": busy or a failed write, though nothing was being written"});
        }
    }

    bool queryStatus() {
        const LinkStatus status = timed(kStatusKind, [this] { return link_.QueryStatus(); });
        if (status != LinkStatus::Ok) {
            return stop(status);
        }
        checkStatusByte("a status request");
        return true;
    }

    // Reads the blocks once; a link failure is repeated once, with the adapter opened again.
    bool readOnce(const std::string& kind, int firstBlock, int count, const std::string& what,
                  Bytes& bytes) {
        // Room for the whole stride, even for the shorter catalog. After a good read the vector is
        // cut to the blocks asked for, so later comparisons see only those.
        bytes.assign(kReadTargetBytes, 0);
        // Has no end condition of its own: the second pass always returns, with the bytes or
        // through stop.
        for (int attempt = 0;; ++attempt) {
            const LinkStatus status = timed(kind, [&] {
                return link_.ReadBlocks(firstBlock, count, bytes.data(), progress_.forTransfer());
            });
            if (status == LinkStatus::Ok) {
                bytes.resize(static_cast<std::size_t>(count) * kBlockBytes);
                checkStatusByte(what);
                return true;
            }
            // Only a LinkFailure on the first attempt gets past this; any other status, or a
            // second failure, ends the test.
            if (status != LinkStatus::LinkFailure || attempt > 0) {
                return stop(status);
            }
            // Noted before the device is closed, while lastReason still belongs to the failed
            // read. The finding stays even if the repeat succeeds, so a link that drops out now
            // and then does not pass.
            report_.findings.push_back(
                {SelfTestFinding::Kind::LinkFailure, -1,
                 "reading " + what + " failed: " + link_.lastReason().text() + "; read again"});
            session_.CloseDevice();
            if (link_.FindDevice() != LinkStatus::Ok) {
                return stop(LinkStatus::LinkFailure);
            }
        }
    }

    bool readTwice(const std::string& kind, int firstBlock, int count, int zone, Bytes& first,
                   Bytes& second) {
        // A negative zone stands for the catalog, here and in the finding below.
        const std::string what = zone < 0 ? std::string("the catalog") : zoneName(zone);
        // The second read is not tried when the first has stopped the test and closed the device.
        if (!readOnce(kind, firstBlock, count, what, first) ||
            !readOnce(kind, firstBlock, count, what + " again", second)) {
            return false;
        }
        if (first != second) {
            report_.findings.push_back(
                {SelfTestFinding::Kind::ReadsDiffer, zone,
                 what + " read twice differently: " + differenceText(first, second)});
        }
        return true;
    }

    // Joins byte pairs into words, low byte first: 0x34 followed by 0x12 becomes 0x1234. zoneBytes
    // must hold at least two bytes for each of the kZoneImageWords words.
    static std::array<std::uint16_t, kZoneImageWords> words(const Bytes& zoneBytes) {
        std::array<std::uint16_t, kZoneImageWords> image{};
        for (std::size_t i = 0; i < image.size(); ++i) {
            image[i] = static_cast<std::uint16_t>(zoneBytes[2 * i] | (zoneBytes[2 * i + 1] << 8));
        }
        return image;
    }

    void checkChecksum(int zone, const Bytes& zoneBytes) {
        // Other states, an empty zone among them, add no finding.
        if (zoneState(words(zoneBytes)) == ZoneState::ChecksumMismatch) {
            report_.findings.push_back(
                {SelfTestFinding::Kind::ChecksumMismatch, zone,
                 zoneName(zone) + ": the checksum word does not match the program"});
        }
    }

    void writeFinding(int zone, const std::string& text) {
        report_.findings.push_back({SelfTestFinding::Kind::WriteTest, zone, text});
    }

    // Each byte is 37 more than the one before, modulo 256: zone 0 gets 11, 48, 85 and so on, with
    // 233 followed by 14. As 37 is odd, 256 bytes in a row are all different, so bytes that land
    // in the wrong place within such a stretch show up.
    static Bytes pattern(int zone) {
        Bytes bytes(kZoneImageBytes);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<std::uint8_t>(i * 37 + 11 + static_cast<std::size_t>(zone));
        }
        return bytes;
    }

    // Writes bytes into the zone and reads them back: false when the link stopped the test;
    // matches tells whether the zone holds them.
    bool writeAndCheck(int zone, const Bytes& bytes, const std::string& what, bool& matches) {
        // Cleared first, so that every early return leaves the caller with false.
        matches = false;
        // Unlike a read, a write is not repeated after a link failure.
        const LinkStatus status = timed(kZoneWriteKind, [&] {
            return link_.WriteBlocks(zoneFirstBlock(zone), kZoneBlocks, bytes.data(),
                                     progress_.forTransfer());
        });
        if (status != LinkStatus::Ok) {
            writeFinding(zone, "writing " + what + " into " + zoneName(zone) +
                                   " failed: " + link_.lastReason().text());
            if (status == LinkStatus::WriteError) {
                return true;  // the adapter still answers: the zone can be put back
            }
            return stop(status);
        }
        Bytes back;
        // Goes through readOnce, so the check is timed as a zone read and a link failure during it
        // is repeated once.
        if (!readOnce(kZoneReadKind, zoneFirstBlock(zone), kZoneBlocks, zoneName(zone), back)) {
            return false;
        }
        // Comparing vectors compares their sizes too, so bytes must be exactly kZoneBlocks *
        // kBlockBytes long.
        matches = back == bytes;
        if (!matches) {
            writeFinding(zone, zoneName(zone) + " does not hold " + what +
                                   " written: " + differenceText(bytes, back));
        }
        return true;
    }

    bool writeTest(int zone, const Bytes& original, Bytes& catalog) {
        const ZoneNames names = decodeCatalog(catalog.data());
        // Both conditions are needed: a zone without a program may still have a name in the
        // catalog, and then it counts as taken.
        if (zoneState(words(original)) != ZoneState::Empty ||
            !names[static_cast<std::size_t>(zone)].empty()) {
            writeFinding(zone, "the write test was not run: " + zoneName(zone) +
                                   " is not empty (it holds a program or a name)");
            // True because the link is fine and the test can go on; the finding alone keeps the
            // report from passing.
            return true;
        }
        bool patternKept = false;
        if (!writeAndCheck(zone, pattern(zone), "the test pattern", patternKept)) {
            return false;
        }
        bool restored = false;
        // Runs even when the pattern did not hold, since the zone may have been changed by then.
        // Only a stopped link skips it.
        if (!writeAndCheck(zone, original, "its former content", restored)) {
            return false;
        }
        if (!restored) {
            writeFinding(zone, zoneName(zone) + " could not be put back as it was");
        }
        // Passing takes both: the pattern was read back intact and the former content is there
        // again.
        report_.writeTestPassed = patternKept && restored;
        return true;
    }

    // Members are initialised in the order declared here: clock_ is taken from link_, so link_ has
    // to stay above it.
    CassetteSession& session_;
    Uusb& link_;
    LinkClock& clock_;
    CommandProgress progress_;
    SelfTestReport report_;
    std::map<std::string, Samples> timings_;
};

// Three decimals keep every microsecond: 12345 becomes 12.345.
std::string millisecondsText(Micros duration) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(duration.count()) / 1000.0);
    return text;
}

}  // namespace

SelfTestReport runAdapterSelfTest(CassetteSession& session, const std::string& program,
                                  const SelfTestOptions& options, CommandReporter& reporter) {
    // Checked before any exchange, because the number later serves as an index into the zones and
    // the catalog's names.
    if (options.writeTestZone &&
        (*options.writeTestZone < 0 || *options.writeTestZone >= kZoneCount)) {
        throw std::out_of_range("zone " + std::to_string(*options.writeTestZone) +
                                " is not on the cassette");
    }
    // Each read twice; the write test writes and reads the zone back twice.
    const int blocks = 2 * (kCatalogBlocks + kZoneCount * kZoneBlocks) +
                       (options.writeTestZone ? 4 * kZoneBlocks : 0);
    // The total covers a run without repeats; a read tried again after a link failure is not in
    // it.
    SelfTest test(session, reporter, blocks);
    SelfTestReport report = test.run(options);
    report.program = program + " " + kVersion;
    report.system = operatingSystemDescription();
    return report;
}

std::string selfTestText(const SelfTestReport& report) {
    std::string text = "Adapter self-test\n";
    text += "Program: " + report.program + "\n";
    text += "System:  " + report.system + "\n";
    if (report.adapter) {
        char ids[32];
        std::snprintf(ids, sizeof ids, "USB %04x:%04x", report.adapter->vendorId,
                      report.adapter->productId);
        text += "Adapter: " + report.adapter->path + " (" + ids + ")\n";
    } else {
        text += "Adapter: none open\n";
    }
    text += "Result:  ";
    // A stop outranks findings in this line; those gathered before it are still listed at the end.
    if (report.status != LinkStatus::Ok) {
        text += "STOPPED with status " + std::to_string(statusCode(report.status));
        if (!report.reason.empty()) {
            text += ": " + report.reason.text();
        }
    } else if (report.findings.empty()) {
        text += "PASSED";
    } else {
        text += "FAILED, " + std::to_string(report.findings.size()) + " finding(s)";
    }
    text += "\nZones read twice: " + std::to_string(report.zonesRead) + " of " +
            std::to_string(kZoneCount) + "\n";
    text += "Write test: ";
    if (!report.writeTestZone) {
        text += "not asked for (nothing was written)\n";
    } else {
        text += zoneName(*report.writeTestZone) + ", " +
                (report.writeTestPassed ? "passed" : "not passed") + "\n";
    }
    // The column widths are set by hand to match the format of the rows below; change the two
    // together.
    text += "\nKind of exchange            count  reports  busy polls  min ms  median ms  max ms\n";
    for (const SelfTestTiming& timing : report.timings) {
        char line[160];
        std::snprintf(line, sizeof line, "%-26s %6d %8ld %11ld %7s %10s %7s\n", timing.kind.c_str(),
                      timing.count, timing.exchanges, timing.busyPolls,
                      millisecondsText(timing.min).c_str(), millisecondsText(timing.median).c_str(),
                      millisecondsText(timing.max).c_str());
        text += line;
    }
    text += "Whole test: " + millisecondsText(report.total) + " ms\n";
    text += "\nFindings:\n";
    if (report.findings.empty()) {
        text += "  none\n";
    }
    for (const SelfTestFinding& finding : report.findings) {
        text += "  " + finding.text + "\n";
    }
    return text;
}

}  // namespace zmu
