// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/session/session_rig.h"

#include <fstream>
#include <iterator>

namespace zmu::test {

// Binary mode keeps CR LF pairs and zero bytes as they are on disk, so whole files can be compared
// byte by byte. A file that cannot be opened fails the test and still gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good()) << "cannot write " << path;
}

bool fileExists(const std::string& path) {
    return std::filesystem::exists(path);
}

}  // namespace zmu::test
