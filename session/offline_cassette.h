// The cassette held in an image file, reached through the same adapter protocol as a real one:
// an emulated adapter whose cassette is the file's, so that nothing above the link can tell.
#pragma once

#include <memory>

#include "link/adapter_emulator.h"
#include "storage/image_file_store.h"

namespace zmu {

// A plugged-in adapter with the image's cassette inserted. The blocks a transfer writes go to the
// file, in one atomic write, before the transfer reports success; a commit the image refuses
// (read-only, a block outside the image) and a failed file write both fail the transfer with the
// adapter's write error, and the file and the cassette keep what they held before that transfer.
std::unique_ptr<AdapterEmulator> adapterOnImageFile(std::shared_ptr<ImageFileStore> store);

}  // namespace zmu
