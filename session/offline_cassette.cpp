#include "session/offline_cassette.h"

#include "layout/memory_map.h"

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
    adapter->setCommitHandler([store](std::uint16_t block, const AdapterEmulator::Block& bytes) {
        return store->writeBlock(block, bytes);
    });
    // The adapter owns this handler, so the pointer to it stays valid as long as the handler.
    AdapterEmulator* const cassette = adapter.get();
    adapter->setWritesEndedHandler([store, cassette] {
        std::vector<int> restored;
        if (store->flush(restored)) {
            return true;
        }
        // The file keeps what it had; so must the cassette, or a later read would show blocks
        // that were never written.
        for (int block : restored) {
            cassette->writeBlock(static_cast<std::uint16_t>(block), store->block(block));
        }
        return false;
    });
    adapter->plugIn();
    adapter->insertCassette();
    return adapter;
}

}  // namespace zmu
