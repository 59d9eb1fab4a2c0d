// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/link/fake_win_hid.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace zmu::test {

// Plays the Windows HID, SetupAPI and file calls over a plain list of interfaces in memory.
// calls() hands out a table of function pointers, and each function finds its object through this
// pointer, because the Windows signatures have no room for a context argument. Openings, closings
// and device lists are only ever appended to the records here, and whether a handle or list is
// still live is worked out from them. Wrong use by the caller is noted in misuse instead of
// stopping the run, so a test has to look at it. A FakeWinHid must exist whenever the table is
// used.
FakeWinHid* FakeWinHid::current = nullptr;

namespace {

// Any GUID will do, as long as the enumeration is asked for the one the backend was given.
constexpr GUID kHidClass = {
    0x4d1e55b2, 0xf16f, 0x11cf, {0x88, 0xcb, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

// Opening n gets 0x1000 + 4 * n, so the third one is 0x1008. Failed openings take up an index too,
// and a closed handle's number is not given out again, which keeps a stale handle recognisable.
HANDLE handleNumber(std::size_t n) {
    return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x1000 + 4 * n));
}

// Starts well above the file handles, so the two kinds stay apart for the first 6144 openings.
HDEVINFO listNumber(std::size_t n) {
    return reinterpret_cast<HDEVINFO>(static_cast<std::uintptr_t>(0x7000 + 8 * n));
}

// A bytewise comparison is exact here because a GUID has no padding: 4 + 2 + 2 + 8 = 16 bytes.
bool sameGuid(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

// Counts the bytes before DevicePath, then the path and its terminating zero in wide characters.
// With DevicePath at offset 4, a path of 10 characters needs 4 + 11 * 2 = 26 bytes.
DWORD detailBytesFor(const std::wstring& path) {
    return static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) +
                              (path.size() + 1) * sizeof(WCHAR));
}

}  // namespace

// Static members, because the table takes plain function pointers.
struct FakeWinHidCalls {
    static FakeWinHid& fake() { return *FakeWinHid::current; }

    static void WINAPI getHidGuid(LPGUID guid) { *guid = kHidClass; }

    static HDEVINFO WINAPI getClassDevs(const GUID* classGuid, PCWSTR enumerator, HWND window,
                                        DWORD flags) {
        FakeWinHid& f = fake();
        // A wrong request is noted but still answered, so the caller runs on and the test sees the
        // misuse entry.
        if (!sameGuid(*classGuid, kHidClass) || enumerator != nullptr || window != nullptr ||
            flags != (DIGCF_PRESENT | DIGCF_DEVICEINTERFACE)) {
            f.misuse.push_back("SetupDiGetClassDevsW: not the present HID interfaces");
        }
        if (f.listFails) {
            SetLastError(ERROR_INVALID_PARAMETER);
            // SetupDiGetClassDevsW reports failure with INVALID_HANDLE_VALUE and not with null, so
            // a caller that tests for null would miss it.
            return INVALID_HANDLE_VALUE;
        }
        f.listsBuilt.push_back(listNumber(f.listsBuilt.size()));
        return f.listsBuilt.back();
    }

    static BOOL WINAPI enumInterfaces(HDEVINFO list, PSP_DEVINFO_DATA device, const GUID* classGuid,
                                      DWORD index, PSP_DEVICE_INTERFACE_DATA record) {
        FakeWinHid& f = fake();
        if (!f.listAlive(list) || device != nullptr || !sameGuid(*classGuid, kHidClass) ||
            record->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) {
            f.misuse.push_back("SetupDiEnumDeviceInterfaces: refused");
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // This error is how the caller learns that the enumeration is complete, as opposed to a
        // call that went wrong.
        if (index >= f.interfaces.size()) {
            SetLastError(ERROR_NO_MORE_ITEMS);
            return FALSE;
        }
        record->InterfaceClassGuid = kHidClass;
        record->Flags = SPINT_ACTIVE;
        record->Reserved = index + 1;  // tells the detail call which interface is meant
        return TRUE;
    }

    static BOOL WINAPI getDetail(HDEVINFO list, PSP_DEVICE_INTERFACE_DATA record,
                                 PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail, DWORD detailBytes,
                                 PDWORD required, PSP_DEVINFO_DATA device) {
        FakeWinHid& f = fake();
        // Reserved holds the index plus one, so 0 marks a record that no enumeration has filled
        // in. The upper bound also catches a record whose interface has since left the list.
        if (!f.listAlive(list) || record->Reserved == 0 || record->Reserved > f.interfaces.size()) {
            f.misuse.push_back("SetupDiGetDeviceInterfaceDetailW: no such interface");
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        if (device != nullptr) {
            f.misuse.push_back("SetupDiGetDeviceInterfaceDetailW: asked for the device record");
        }
        const FakeHidInterface& entry = f.interfaces[record->Reserved - 1];
        const DWORD needed = detailBytesFor(entry.path);
        // The size query: no buffer and a size of 0. Failing with ERROR_INSUFFICIENT_BUFFER is its
        // normal outcome, and the needed size comes back through required.
        if (detail == nullptr) {
            if (detailBytes != 0) {
                f.misuse.push_back("SetupDiGetDeviceInterfaceDetailW: a size without a buffer");
            }
            // Returns before required is written, so the caller is left with whatever value it had
            // put there.
            if (entry.fault == FakeHidInterface::Fault::DetailSizeCallSucceeds) {
                return TRUE;
            }
            if (required != nullptr) {
                *required = needed;
            }
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        // Recorded before the check, so that a test can also see a wrong value. cbSize must be the
        // size of the fixed structure, not of the whole buffer with the path.
        f.detailSizeFields.push_back(detail->cbSize);
        if (detail->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) {
            SetLastError(ERROR_INVALID_USER_BUFFER);
            return FALSE;
        }
        if (detailBytes < needed) {
            f.misuse.push_back("SetupDiGetDeviceInterfaceDetailW: buffer too small");
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        // Comes after the argument checks, so a wrong call is reported as such even for an
        // interface set to fail.
        if (entry.fault == FakeHidInterface::Fault::DetailFails) {
            SetLastError(ERROR_NOT_FOUND);
            return FALSE;
        }
        std::copy(entry.path.begin(), entry.path.end(), detail->DevicePath);
        // Stays inside the buffer, because needed already includes the terminating zero.
        detail->DevicePath[entry.path.size()] = L'\0';
        return TRUE;
    }

    static BOOL WINAPI destroyList(HDEVINFO list) {
        FakeWinHid& f = fake();
        // Also catches a list that is destroyed twice, since it is then among the destroyed ones.
        if (!f.listAlive(list)) {
            f.misuse.push_back("SetupDiDestroyDeviceInfoList: not a live list");
            return FALSE;
        }
        f.listsDestroyed.push_back(list);
        return TRUE;
    }

    static HANDLE WINAPI createFile(LPCWSTR path, DWORD access, DWORD share,
                                    LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                    HANDLE templateFile) {
        FakeWinHid& f = fake();
        if (security != nullptr || templateFile != nullptr) {
            f.misuse.push_back("CreateFileW: security attributes or a template");
        }
        // Starts out as a failed opening. Failures are recorded as well, with
        // INVALID_HANDLE_VALUE, so a test can check the access and share flags of every attempt.
        FakeWinHid::Opening opening{path, access, share, disposition, flags, INVALID_HANDLE_VALUE};
        const auto entry =
            std::find_if(f.interfaces.begin(), f.interfaces.end(),
                         [&](const FakeHidInterface& candidate) { return candidate.path == path; });
        if (entry != f.interfaces.end() && entry->fault != FakeHidInterface::Fault::OpenFails) {
            // Uses the size before the push below, so the number matches the opening's own index.
            opening.handle = handleNumber(f.openings.size());
        } else {
            SetLastError(ERROR_FILE_NOT_FOUND);
        }
        f.openings.push_back(opening);
        return opening.handle;
    }

    static BOOL WINAPI closeHandle(HANDLE handle) {
        FakeWinHid& f = fake();
        if (!f.handleOpen(handle)) {
            f.misuse.push_back("CloseHandle: not an open handle");
            return FALSE;
        }
        f.closings.push_back(handle);
        return TRUE;
    }

    static BOOLEAN WINAPI getAttributes(HANDLE handle, PHIDD_ATTRIBUTES attributes) {
        FakeWinHid& f = fake();
        const FakeHidInterface* entry = f.interfaceOf(handle);
        if (entry == nullptr) {
            f.misuse.push_back("HidD_GetAttributes: not an open handle");
            return FALSE;
        }
        if (entry->fault == FakeHidInterface::Fault::AttributesFail) {
            return FALSE;
        }
        attributes->Size = sizeof(HIDD_ATTRIBUTES);
        attributes->VendorID = entry->vendorId;
        attributes->ProductID = entry->productId;
        attributes->VersionNumber = 0x0100;
        return TRUE;
    }

    static BOOLEAN WINAPI setFeature(HANDLE handle, PVOID report, ULONG length) {
        FakeWinHid& f = fake();
        if (!f.handleOpen(handle)) {
            f.misuse.push_back("HidD_SetFeature: not an open handle");
            return FALSE;
        }
        const auto* bytes = static_cast<const std::uint8_t*>(report);
        // The report is copied before the result is decided, so a send that is set to fail is
        // still recorded.
        f.featuresSent.emplace_back(bytes, bytes + length);
        f.featureHandles.push_back(handle);
        return f.setFeatureFails ? FALSE : TRUE;
    }

    static BOOLEAN WINAPI getFeature(HANDLE handle, PVOID report, ULONG length) {
        FakeWinHid& f = fake();
        if (!f.handleOpen(handle)) {
            f.misuse.push_back("HidD_GetFeature: not an open handle");
            return FALSE;
        }
        f.featureLengthsAsked.push_back(length);
        f.featureHandles.push_back(handle);
        auto* bytes = static_cast<std::uint8_t*>(report);
        if (f.getFeatureFails) {
            // A failed read may leave anything in the buffer.
            std::fill(bytes, bytes + length, std::uint8_t{0xEE});
            return FALSE;
        }
        // Copies the shorter of the two lengths. If the reply has 10 bytes and 64 are asked for,
        // the other 54 keep what the caller had in them.
        std::copy_n(f.featureReply.begin(), std::min<std::size_t>(length, f.featureReply.size()),
                    bytes);
        return TRUE;
    }
};

// Only one object may live at a time: a second would take over the pointer, and destroying either
// of them clears it.
FakeWinHid::FakeWinHid() {
    current = this;
}

FakeWinHid::~FakeWinHid() {
    current = nullptr;
}

// The table does not refer to this object, so it works on whichever FakeWinHid is alive when a
// call is made.
WinHidCalls FakeWinHid::calls() const {
    WinHidCalls calls;
    calls.HidD_GetHidGuid = &FakeWinHidCalls::getHidGuid;
    calls.HidD_GetAttributes = &FakeWinHidCalls::getAttributes;
    calls.HidD_SetFeature = &FakeWinHidCalls::setFeature;
    calls.HidD_GetFeature = &FakeWinHidCalls::getFeature;
    calls.SetupDiGetClassDevsW = &FakeWinHidCalls::getClassDevs;
    calls.SetupDiEnumDeviceInterfaces = &FakeWinHidCalls::enumInterfaces;
    calls.SetupDiGetDeviceInterfaceDetailW = &FakeWinHidCalls::getDetail;
    calls.SetupDiDestroyDeviceInfoList = &FakeWinHidCalls::destroyList;
    calls.CreateFileW = &FakeWinHidCalls::createFile;
    calls.CloseHandle = &FakeWinHidCalls::closeHandle;
    return calls;
}

WinHidBinding FakeWinHid::binding() const {
    WinHidBinding binding;
    binding.moduleLoaded = true;
    binding.calls = calls();
    return binding;
}

// Lists the paths in the order they were opened. A path that is held open twice appears twice.
std::vector<std::wstring> FakeWinHid::pathsHeldOpen() const {
    std::vector<std::wstring> paths;
    for (const Opening& opening : openings) {
        if (handleOpen(opening.handle)) {
            paths.push_back(opening.path);
        }
    }
    return paths;
}

// A handle is open if an opening produced it and no closing names it. INVALID_HANDLE_VALUE is
// ruled out explicitly, because failed openings are stored with that value and would match.
bool FakeWinHid::handleOpen(HANDLE handle) const {
    const bool opened = std::any_of(openings.begin(), openings.end(), [&](const Opening& o) {
        return o.handle == handle && handle != INVALID_HANDLE_VALUE;
    });
    return opened && std::find(closings.begin(), closings.end(), handle) == closings.end();
}

bool FakeWinHid::listAlive(HDEVINFO list) const {
    return std::find(listsBuilt.begin(), listsBuilt.end(), list) != listsBuilt.end() &&
           std::find(listsDestroyed.begin(), listsDestroyed.end(), list) == listsDestroyed.end();
}

// Goes from the handle to its path and from there to the interface. The result is null for a
// closed handle and also when the interface was taken out of the list while the handle was open.
// The pointer leads into the interfaces list, so it must not be kept across changes to that list.
const FakeHidInterface* FakeWinHid::interfaceOf(HANDLE handle) const {
    if (!handleOpen(handle)) {
        return nullptr;
    }
    for (const Opening& opening : openings) {
        if (opening.handle == handle) {
            for (const FakeHidInterface& entry : interfaces) {
                if (entry.path == opening.path) {
                    return &entry;
                }
            }
        }
    }
    return nullptr;
}

}  // namespace zmu::test
