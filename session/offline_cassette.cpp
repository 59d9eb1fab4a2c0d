#include "session/offline_cassette.h"

#include "storage/memory_map.h"

namespace zmu {

std::unique_ptr<AdapterEmulator> adapterOnImageFile(std::shared_ptr<ImageFileStore> store) {
    auto adapter = std::make_unique<AdapterEmulator>();
    adapter->setLogging(false);  // a window may stay open for days
    for (int zone = 0; zone < kZoneCount; ++zone) {
        for (int b = 0; b < kZoneBlocks; ++b) {
            const int block = zoneFirstBlock(zone) + b;
            adapter->writeBlock(static_cast<std::uint16_t>(block), store->block(block));
        }
    }
    for (int b = 0; b < kCatalogBlocks; ++b) {
        const int block = kCatalogFirstBlock + b;
        adapter->writeBlock(static_cast<std::uint16_t>(block), store->block(block));
    }
    adapter->setCommitHandler(
        [store = std::move(store)](std::uint16_t block, const AdapterEmulator::Block& bytes) {
            return store->writeBlock(block, bytes);
        });
    adapter->plugIn();
    adapter->insertCassette();
    return adapter;
}

}  // namespace zmu
