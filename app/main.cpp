// zmu: the cassette tool on the machine's own HID adapter.
#include "app/run_window.h"
#include "link/hidapi_backend.h"

int main(int argc, char* argv[]) {
    return zmu::runWindow(argc, argv, [] { return zmu::makeHidapiBackend(); });
}
