// SPDX-License-Identifier: GPL-3.0-or-later
// A cassette session on an image file made with zmutool, as the window works on it without the
// adapter: the session reaches the file through the adapter protocol, and zmutool reads what each
// command left in the file.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "session/cassette_controller.h"
#include "session/cassette_session.h"
#include "session/offline_cassette.h"
#include "storage/image_file_store.h"
#include "tests/session/session_rig.h"
#include "tests/support/stepping_link_clock.h"
#include "tests/zmutool/tool_fixture.h"

namespace zmu::test {

// What an operator once appended to the image: it belongs to nobody's listing and must outlive
// every change the window writes.
inline const std::string kNotesAfterTheListing = "\r\nTool 3 worn, see N40 of zone 102\r\n";

// The whole file, or "<missing>".
std::string fileBytes(const std::string& path);

class OfflineCassetteTest : public tool::testing::ToolTest {
  protected:
    // c.zmu: a fresh image from "zmutool new", the sample program of zone 102 put into it with
    // its name, then the notes appended. The session is opened on it.
    void SetUp() override;
    void TearDown() override;

    // Opens the session on the image, as the window does for "zmu IMAGE".
    void openSession();
    // Lets the image go: the session, the adapter and the file's lock.
    void closeSession();

    // An image with the given program text put into a zone, made with zmutool.
    std::string makeImage(const std::string& name, const std::string& zoneLabel,
                          const std::vector<std::string>& programLines,
                          const std::string& zoneNameUtf8);
    // Program text lines as "zmutool extract" prints them (its CR LF lines split).
    std::vector<std::string> extracted(const std::string& image, const std::string& zoneLabel,
                                       bool allFrames = false);
    // "zmutool list": one line per zone (label, name in UTF-8, state).
    std::vector<std::string> listed(const std::string& image);

    // The image file on disk is whole: it reads as an image, its listing names the catalog's
    // names, the notes are still at its end, no temporary file of a write is left beside it, and
    // it holds exactly the blocks the session's cassette holds.
    void expectWholeImageOfTheCassette();

    std::string imagePath;
    TextAreaModel text;
    std::shared_ptr<ImageFileStore> store;
    std::unique_ptr<ImageFileAdapter> adapter;
    SteppingLinkClock clock;
    std::unique_ptr<CassetteController> controller;
    CassetteSession* session = nullptr;  // the controller's

    // The zone write of the controller up to the zone: planned and committed, nothing asked.
    ZoneWriteResult writeZone(int zone, const std::vector<std::string>& programLines);
};

}  // namespace zmu::test
