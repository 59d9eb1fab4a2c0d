// SPDX-License-Identifier: GPL-3.0-or-later
#include "device_fixture.h"

#include <cstdlib>
#include <sstream>

#include "layout/memory_map.h"
#include "session/demo_cassette.h"
#include "tests/support/cassette_bytes.h"
#include "tools/zmutool/commands.h"

namespace zmu::tool::testing {

void DeviceTest::SetUp() {
    // The adapter lock lies in the runtime folder: the test's own, so that no other test's
    // command holds it (tests run in parallel, each on an adapter of its own).
#ifdef _WIN32
    ASSERT_EQ(::_putenv_s("XDG_RUNTIME_DIR", path("").c_str()), 0);
#else
    ASSERT_EQ(::setenv("XDG_RUNTIME_DIR", path("").c_str(), 1), 0);
#endif
    adapter.setLogging(false);
    adapter.plugIn();
    adapter.insertCassette();
    insertImage(CassetteImage::formatted());
}

RunResult DeviceTest::runWithAdapter(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const AdapterSeam seam = [this](std::string&) -> HidBackend* { return &adapter; };
    RunResult result;
    result.exitCode = runZmutool(args, Io{out, err}, seam);
    result.out = out.str();
    result.err = err.str();
    return result;
}

void DeviceTest::insertImage(const CassetteImage& image) {
    loadCassetteImage(adapter, image);
}

CassetteImage DeviceTest::cassette() const {
    return CassetteImage::fromFileBytes(test::cassetteImageBytes(adapter)).value();
}

}  // namespace zmu::tool::testing
