// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/offline_cassette.h"

#include "layout/memory_map.h"
#include "link/Uusb.h"

namespace zmu {

namespace {

// The program moves a zone's 16 blocks and the catalog's 10 in one transfer each: the last block
// of either ends the transfer.
bool endsAZoneOrTheCatalog(int block) {
    // The catalog is tested first because its blocks do not follow the zone stride. With 10
    // blocks, only the one at offset 9 ends it.
    if (block >= kCatalogFirstBlock) {
        return block == kCatalogFirstBlock + kCatalogBlocks - 1;
    }
    // With 16 blocks to a zone, only offset 15 within the stride ends one.
    return block % kZoneBlockStride == kZoneBlocks - 1;
}

}  // namespace

ImageFileAdapter::ImageFileAdapter(std::shared_ptr<ImageFileStore> store)
    : cassette_(std::move(store)) {}

CassetteBlocks::Block ImageFileAdapter::FileCassette::read(std::uint16_t block) const {
    return store_->block(block);
}

bool ImageFileAdapter::FileCassette::commit(std::uint16_t block, const Block& bytes) {
    if (!store_->writeBlock(block, bytes)) {
        return false;
    }
    // Earlier blocks of a transfer succeed once the store has taken them; a file write that fails
    // is reported only by the last block's commit.
    if (!endsAZoneOrTheCatalog(block)) {
        return true;
    }
    // A failed write puts the transfer's blocks back as the file holds them, so that a later read
    // shows nothing that was never written.
    std::vector<int> restored;
    return store_->flush(restored);
}

HidLibraryBinding ImageFileAdapter::load() {
    // Until this is set, enumerate finds nothing and open refuses every path.
    loaded_ = true;
    return {true, true};
}

std::vector<HidDeviceInfo> ImageFileAdapter::enumerate(std::uint16_t vendorId,
                                                       std::uint16_t productId) {
    // A vendor or product ID of 0 matches any adapter.
    if (!loaded_ || (vendorId != 0 && vendorId != kAdapterVendorId) ||
        (productId != 0 && productId != kAdapterProductId)) {
        return {};
    }
    return {{kAdapterPath, kAdapterVendorId, kAdapterProductId}};
}

HidHandle ImageFileAdapter::open(const std::string& path) {
    if (!loaded_ || path != kAdapterPath) {
        lastError_ = {0, "no such device: " + path};
        return kNoHidHandle;
    }
    // Numbers are handed out in rising order and not reused after close, so a stale handle does
    // not match a later one.
    const HidHandle handle = nextHandle_++;
    handles_.insert(handle);
    return handle;
}

bool ImageFileAdapter::sendFeatureReport(HidHandle handle, const std::uint8_t* report,
                                         std::size_t length) {
    if (!handles_.contains(handle) || !AdapterProtocol::wellFormed(report, length)) {
        lastError_ = {0, badReport(handle)};
        return false;
    }
    adapter_.receive(report);
    return true;
}

bool ImageFileAdapter::getFeatureReport(HidHandle handle, std::uint8_t* report,
                                        std::size_t length) {
    // The buffer is checked before the answer is written into it, so the caller must set its
    // report ID to 0 beforehand.
    if (!handles_.contains(handle) || !AdapterProtocol::wellFormed(report, length)) {
        lastError_ = {0, badReport(handle)};
        return false;
    }
    adapter_.answer(report);
    return true;
}

std::string ImageFileAdapter::badReport(HidHandle handle) const {
    // Both report calls fail for one of two reasons; if the handle is open, the report's form must
    // be at fault.
    return handles_.contains(handle) ? "not a 65-byte report with report ID 0"
                                     : "the device is not open";
}

void ImageFileAdapter::close(HidHandle handle) {
    // Closing an unknown or already closed handle does nothing.
    handles_.erase(handle);
}

}  // namespace zmu
