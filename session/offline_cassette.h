// SPDX-License-Identifier: GPL-3.0-or-later
// The cassette held in an image file, reached through the same adapter protocol as a real one, so
// that nothing above the link can tell: the program's adapter when it is given an image file.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "link/adapter_protocol.h"
#include "link/hid_backend.h"
#include "storage/image_file_store.h"

namespace zmu {

// A plugged-in adapter with the image's cassette inserted. The image is written to the file when
// a commit completes a zone's 16 blocks or the catalog's 10, the whole of every transfer the
// program makes: a transfer's blocks reach the file in one atomic write before its last commit
// reports success. A commit the image refuses (read-only, a block outside the image) and a failed
// file write both fail that commit with the adapter's write error, and the file and the cassette
// keep what they held before the transfer.
class ImageFileAdapter final : public HidBackend {
  public:
    // The adapter's path in the enumeration.
    static constexpr const char* kAdapterPath = "image-file:adapter";

    explicit ImageFileAdapter(std::shared_ptr<ImageFileStore> store);

    HidLibraryBinding load() override;
    bool moduleLoaded() const override { return loaded_; }
    std::vector<HidDeviceInfo> enumerate(std::uint16_t vendorId, std::uint16_t productId) override;
    HidHandle open(const std::string& path) override;
    bool sendFeatureReport(HidHandle handle, const std::uint8_t* report,
                           std::size_t length) override;
    bool getFeatureReport(HidHandle handle, std::uint8_t* report, std::size_t length) override;
    void close(HidHandle handle) override;
    HidError lastError() const override { return lastError_; }

  private:
    std::string badReport(HidHandle handle) const;

    // The image's blocks as the cassette; a commit that completes a zone or the catalog writes the
    // file.
    class FileCassette final : public CassetteBlocks {
      public:
        explicit FileCassette(std::shared_ptr<ImageFileStore> store) : store_(std::move(store)) {}
        bool inserted() const override { return true; }
        Block read(std::uint16_t block) const override;
        bool commit(std::uint16_t block, const Block& bytes) override;

      private:
        std::shared_ptr<ImageFileStore> store_;
    };

    FileCassette cassette_;
    AdapterProtocol adapter_{cassette_};
    bool loaded_ = false;
    std::set<HidHandle> handles_;
    HidHandle nextHandle_ = 1;
    HidError lastError_;
};

}  // namespace zmu
