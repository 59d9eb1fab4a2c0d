// zmu: the cassette tool on the machine's own HID adapter.
#include "app/run_window.h"
#include "link/hidapi_backend.h"

int main(int argc, char* argv[]) {
    const zmu::WindowProgram program{
        "zmu",
        "Reads, writes, backs up and formats the ZMU memory cassette of the NC-31 lathe CNC\n"
        "through its USB adapter (0483:5711), opened with libhidapi-hidraw.so.0.\n"};
    return zmu::runWindow(argc, argv, program, [] { return zmu::makeHidapiBackend(); });
}
