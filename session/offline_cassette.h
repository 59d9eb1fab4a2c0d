// The cassette held in an image file, reached through the same adapter protocol as a real one:
// an emulated adapter whose cassette is the file's, so that nothing above the link can tell.
#pragma once

#include <memory>

#include "link/adapter_emulator.h"
#include "storage/image_file_store.h"

namespace zmu {

// A plugged-in adapter with the image's cassette inserted. Each block a commit writes is written
// to the file before the commit reports success; a commit the file refuses (read-only, a failed
// write, a block outside the image) fails with the adapter's write error and changes nothing.
std::unique_ptr<AdapterEmulator> adapterOnImageFile(std::shared_ptr<ImageFileStore> store);

}  // namespace zmu
