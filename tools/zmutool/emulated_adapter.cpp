// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/zmutool/emulated_adapter.h"

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <limits>

#include "layout/memory_map.h"
#include "session/demo_cassette.h"
#include "storage/file_io.h"
#include "storage/image_file_reader.h"
#include "storage/image_listing.h"

namespace zmu::tool {

namespace {

// Builds an emulated adapter from two environment variables and carries its cassette's changes
// back to an image file. fromEnvironment creates the emulator, fills it from the demo or a locked
// image, plugs it in and arms the fault if one is named. takeBackend then gives the emulator away,
// while the object keeps a plain pointer, the lock and the starting image for keepChanges. So the
// object has to live until the changes are kept, and the backend has to outlive that call. An
// unset variable and an empty one are treated alike.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// "NAME:N" gives N for the name; nullopt for any other text.
std::optional<int> numberAfter(const std::string& text, std::string_view name) {
    // Checking the character after the name keeps a longer word from passing for a shorter one; it
    // is read only once the size shows that it exists.
    if (!text.starts_with(name) || text.size() <= name.size() || text[name.size()] != ':') {
        return std::nullopt;
    }
    int number = 0;
    const char* first = text.data() + name.size() + 1;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, number);
    // The number must fill the rest of the text and be at least 1: "fail-send:3" gives 3, while
    // "fail-send:", "fail-send:3x" and "fail-send:0" give nullopt, as does a number too large for
    // int.
    if (error != std::errc() || end != last || number < 1) {
        return std::nullopt;
    }
    return number;
}

}  // namespace

// The result has three cases: no value when no emulator was asked for, a null pointer when it was
// but could not be set up, and otherwise the emulator. A caller has to test the optional and then
// the pointer; problem is set only in the second case.
std::optional<std::unique_ptr<EmulatedAdapter>> EmulatedAdapter::fromEnvironment(
    std::string& problem) {
    const std::string cassette = environment(kEmulatedAdapterVariable);
    if (cassette.empty()) {
        return std::nullopt;
    }
    // The constructor is private, which std::make_unique cannot reach, hence the plain new.
    std::unique_ptr<EmulatedAdapter> emulated(new EmulatedAdapter);
    emulated->owned_ = std::make_unique<AdapterEmulator>();
    emulated->emulator_ = emulated->owned_.get();
    AdapterEmulator& adapter = *emulated->emulator_;
    adapter.setLogging(false);  // nobody reads it
    if (cassette == "demo") {
        loadDemoCassette(adapter);
    } else {
        // One writer at a time, as for the window's image mode: the image is locked before it
        // is read, and until the command's changes are written back.
        std::string whyNot;
        emulated->imageLock_ = ImageFileLock::take(cassette, "zmutool (emulated adapter)", whyNot);
        if (!emulated->imageLock_) {
            problem =
                std::string(kEmulatedAdapterVariable) + ": the image " + cassette + " " + whyNot;
            // An optional that holds a null pointer, not nullopt, which would say that no emulator
            // was wanted. Returning destroys the half-built object, and with it any lock already
            // taken.
            return std::unique_ptr<EmulatedAdapter>();
        }
        const ImageFileRead read = readCassetteImageFile(cassette);
        if (!read.image) {
            problem = std::string(kEmulatedAdapterVariable) + ": the image " + cassette + " " +
                      imageFileProblemText(read);
            return std::unique_ptr<EmulatedAdapter>();
        }
        loadCassetteImage(adapter, *read.image);
        emulated->imagePath_ = cassette;
        // As the blocks hold it, so that only a change on the cassette rewrites the file.
        emulated->startedFrom_ = cassetteImageOf(adapter);
    }
    adapter.plugIn();
    adapter.insertCassette();
    // The fault is armed last because unplugged and no-cassette undo the two calls above; armed
    // earlier, they would be undone themselves.
    const std::string fault = environment(kEmulatedFaultVariable);
    if (!fault.empty() && !emulated->armFault(fault, problem)) {
        return std::unique_ptr<EmulatedAdapter>();
    }
    return emulated;
}

// Arms exactly one fault, the first that matches; a known name with a bad number matches none and
// ends in the error that lists the choices.
bool EmulatedAdapter::armFault(const std::string& fault, std::string& problem) {
    AdapterEmulator& adapter = *emulator_;
    if (fault == "unplugged") {
        adapter.unplug();
    } else if (fault == "no-cassette") {
        adapter.removeCassette();
    } else if (const std::optional<int> exchange = numberAfter(fault, "unplug-at-exchange")) {
        adapter.unplugAtExchange(*exchange);
    } else if (const std::optional<int> block = numberAfter(fault, "fail-write-at-block")) {
        adapter.failWriteAtBlock(static_cast<std::uint16_t>(*block));
    } else if (const std::optional<int> wrong = numberAfter(fault, "wrong-byte-at-block")) {
        adapter.storeWrongByteAtBlock(static_cast<std::uint16_t>(*wrong));
    } else if (const std::optional<int> paused = numberAfter(fault, "pause-at-exchange")) {
        // The number is copied into the hook, which runs long after paused is gone. The message is
        // flushed before the wait, so that whoever watches standard error knows the pause has
        // begun.
        adapter.setExchangeHook([at = *paused](int number) {
            if (number == at) {
                std::cerr << "zmutool: the emulated adapter pauses at exchange " << at
                          << " until standard input ends" << std::endl;
                // The largest stream size means no limit on the count, so this reads until end of
                // input and a line typed meanwhile does not end the pause.
                std::cin.ignore(std::numeric_limits<std::streamsize>::max());
            }
        });
    } else if (const std::optional<int> send = numberAfter(fault, "fail-send")) {
        adapter.failSendNumber(*send);
    } else if (const std::optional<int> receive = numberAfter(fault, "fail-receive")) {
        adapter.failReceiveNumber(*receive);
    } else if (const std::optional<int> misread = numberAfter(fault, "misread-block-twice")) {
        // The second fetch of the block reads it otherwise than the first.
        adapter.corruptFetch(static_cast<std::uint16_t>(*misread), 2);
    } else {
        problem = std::string(kEmulatedFaultVariable) + ": '" + fault +
                  "' is none of unplugged, no-cassette, unplug-at-exchange:N, "
                  "fail-write-at-block:N, wrong-byte-at-block:N, pause-at-exchange:N, "
                  "fail-send:N, fail-receive:N, misread-block-twice:N";
        return false;
    }
    return true;
}

// Can be called to effect once: owned_ is null afterwards, while emulator_ still points to the
// emulator that the caller now owns.
std::unique_ptr<HidBackend> EmulatedAdapter::takeBackend() {
    return std::move(owned_);
}

// Reads the cassette through emulator_, so the backend given away by takeBackend must still exist.
// The demo cassette has no path and counts as kept.
bool EmulatedAdapter::keepChanges(std::string& problem) const {
    if (imagePath_.empty()) {
        return true;
    }
    const CassetteImage now = cassetteImageOf(*emulator_);
    // Both sides are turned into bytes in the same way, without listing names, so they differ only
    // when the cassette does. A command that only reads leaves the file untouched.
    if (startedFrom_ && now.fileBytes() == startedFrom_->fileBytes()) {
        return true;
    }
    // The file is replaced as a whole, so a failed write does not leave a half-written image. The
    // listing names come from the cassette as it is now, including zones the command has just
    // named.
    if (!replaceFileAtomically(imagePath_, now.fileBytes(listingNames(now.names())))) {
        problem = "the emulated cassette's image " + imagePath_ + " cannot be written";
        return false;
    }
    return true;
}

}  // namespace zmu::tool
