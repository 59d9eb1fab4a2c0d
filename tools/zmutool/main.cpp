#include <iostream>

#include "tools/zmutool/commands.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const zmu::tool::Args args(argv + 1, argv + argc);
    const int status = zmu::tool::runZmutool(args, zmu::tool::Io{std::cout, std::cerr});
    std::cout.flush();
    if (!std::cout) {
        // Output that did not arrive (a full disk, a closed pipe) must not look like success.
        std::cerr << "zmutool: standard output: cannot be written\n";
        return 2;
    }
    return status;
}
