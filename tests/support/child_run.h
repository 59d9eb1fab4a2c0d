// SPDX-License-Identifier: GPL-3.0-or-later
// A test that needs a second process (one that dies holding a lock, say) runs its own test program
// again as a child, with only that test selected: the child finds its part through childPart()
// and ends with std::_Exit, as a crash would, without returning into the test.
#pragma once

#include <string>

namespace zmu::test {

// Runs this test program with --gtest_filter=TEST and the environment variable ZMU_CHILD_PART set
// to part; waits for it and returns its exit status, or -1 when it could not be started.
int runChildTest(const std::string& test, const std::string& part);

// The part this run is a child for; empty in the test program's own run.
std::string childPart();

// The full name of the running test, for runChildTest.
std::string currentTestName();

}  // namespace zmu::test
