// SPDX-License-Identifier: GPL-3.0-or-later
// Names parameterised cases after the name field of their case.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace zmu::test {

struct CaseName {
    template <typename Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        return info.param.name;
    }
};

}  // namespace zmu::test
