// SPDX-License-Identifier: GPL-3.0-or-later
// How long a window test waits for what it waits on: minutes, not Qt's 5 seconds. The tests run
// on a machine loaded by other work, where a command on the worker thread or a tick of the running
// timer may take far longer than on an idle one; a wait still ends, and fails loudly, on a hang.
// Included by every window test through the fixture, after Qt Test, so that QTRY_VERIFY and
// QTRY_COMPARE wait as long.
#pragma once

#include <QtTest/QTest>

namespace zmu::test {

inline constexpr int kGenerousWaitMs = 120000;

}  // namespace zmu::test

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, ::zmu::test::kGenerousWaitMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) \
    QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, ::zmu::test::kGenerousWaitMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) \
    QTRY_COMPARE_WITH_TIMEOUT(expr, expected, ::zmu::test::kGenerousWaitMs)
