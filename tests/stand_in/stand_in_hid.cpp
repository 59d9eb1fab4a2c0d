// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in hid.dll for running the Windows programs against the adapter emulator: the adapter's
// feature reports go to the emulator, whose cassette starts from the image file named by
// ZMU_STAND_IN_CASSETTE and is written back to it, when changed, as the process ends, so that a
// script of several device commands sees one cassette.
#include <windows.h>

// mingw's header declares the entry points without C linkage, which they have.
extern "C" {
#include <hidsdi.h>
}

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "layout/memory_map.h"
#include "link/adapter_emulator.h"
#include "session/demo_cassette.h"
#include "storage/cassette_image.h"
#include "storage/file_io.h"
#include "storage/image_file_reader.h"
#include "storage/image_listing.h"
#include "tests/stand_in/stand_in_device.h"

namespace {

constexpr USHORT kVendorId = 0x0483;
constexpr USHORT kProductId = 0x5711;

struct StandInAdapter {
    zmu::AdapterEmulator emulator;
    zmu::HidHandle handle = zmu::kNoHidHandle;
    std::string imagePath;
    std::string startedFrom;  // the image file's bytes as the cassette started
};

std::string imageBytesOf(const zmu::AdapterEmulator& emulator) {
    const zmu::CassetteImage image = zmu::cassetteImageOf(emulator);
    return image.fileBytes(zmu::listingNames(image.names()));
}

// Made on the first call rather than as the library loads; nullptr without a readable cassette,
// and every call then fails as for a device that went away.
StandInAdapter* adapter() {
    static const std::unique_ptr<StandInAdapter> made = [] {
        const char* path = std::getenv("ZMU_STAND_IN_CASSETTE");
        if (path == nullptr) {
            return std::unique_ptr<StandInAdapter>();
        }
        const zmu::ImageFileRead read = zmu::readCassetteImageFile(path);
        if (!read.image) {
            return std::unique_ptr<StandInAdapter>();
        }
        auto standIn = std::make_unique<StandInAdapter>();
        standIn->emulator.setLogging(false);
        zmu::loadCassetteImage(standIn->emulator, *read.image);
        standIn->imagePath = path;
        standIn->startedFrom = imageBytesOf(standIn->emulator);
        standIn->emulator.plugIn();
        standIn->emulator.insertCassette();
        standIn->emulator.load();
        standIn->handle = standIn->emulator.open(zmu::AdapterEmulator::kAdapterPath);
        return standIn;
    }();
    return made.get();
}

void keepChanges() {
    StandInAdapter* const made = adapter();
    if (made == nullptr) {
        return;
    }
    const std::string now = imageBytesOf(made->emulator);
    if (now != made->startedFrom) {
        zmu::replaceFileAtomically(made->imagePath, now);
        made->startedFrom = now;
    }
}

}  // namespace

extern "C" {

__declspec(dllexport) void WINAPI HidD_GetHidGuid(LPGUID guid) {
    *guid = zmu::stand_in::kHidInterfaceClass;
}

__declspec(dllexport) BOOLEAN WINAPI
    HidD_GetAttributes(HANDLE /*device*/, PHIDD_ATTRIBUTES attributes) {
    if (attributes == nullptr || attributes->Size != sizeof(HIDD_ATTRIBUTES)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    attributes->VendorID = kVendorId;
    attributes->ProductID = kProductId;
    attributes->VersionNumber = 0x0200;
    return TRUE;
}

__declspec(dllexport) BOOLEAN WINAPI
    HidD_SetFeature(HANDLE /*device*/, PVOID report, ULONG length) {
    StandInAdapter* const made = adapter();
    if (made == nullptr || !made->emulator.sendFeatureReport(
                               made->handle, static_cast<const std::uint8_t*>(report), length)) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return FALSE;
    }
    return TRUE;
}

__declspec(dllexport) BOOLEAN WINAPI
    HidD_GetFeature(HANDLE /*device*/, PVOID report, ULONG length) {
    StandInAdapter* const made = adapter();
    if (made == nullptr || !made->emulator.getFeatureReport(
                               made->handle, static_cast<std::uint8_t*>(report), length)) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI DllMain(HINSTANCE /*self*/, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_DETACH) {
        keepChanges();
    }
    return TRUE;
}

}  // extern "C"
