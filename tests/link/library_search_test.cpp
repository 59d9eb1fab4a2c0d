// SPDX-License-Identifier: GPL-3.0-or-later
// Libraries dropped where the program runs are never loaded in place of the system's: this test
// program runs with a planted hid.dll beside it, which leaves a mark when any process loads it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "link/library_search.h"
#include "link/platform_hid_backend.h"
#include "tests/support/child_run.h"

namespace zmu::test {
namespace {

std::filesystem::path programFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(path).parent_path();
}

std::filesystem::path markOf(const std::filesystem::path& library) {
    return library.wstring() + L".loaded";
}

// A folder of its own for one test, with a copy of the plant named name in it.
class PlantFolder {
  public:
    explicit PlantFolder(const std::wstring& name) {
        folder_ = std::filesystem::temp_directory_path() /
                  (L"zmu-plant-" + std::to_wstring(GetCurrentProcessId()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        plant_ = folder_ / name;
        std::filesystem::copy_file(programFolder() / L"hid.dll", plant_);
    }
    ~PlantFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    PlantFolder(const PlantFolder&) = delete;
    PlantFolder& operator=(const PlantFolder&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    const std::filesystem::path& plant() const { return plant_; }

  private:
    std::filesystem::path folder_;
    std::filesystem::path plant_;
};

std::wstring loadedFrom(HMODULE module) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(module, path, MAX_PATH);
    return path;
}

std::wstring systemFolder() {
    wchar_t path[MAX_PATH] = {};
    GetSystemDirectoryW(path, MAX_PATH);
    return path;
}

bool startsWithIgnoringCase(const std::wstring& text, const std::wstring& start) {
    return text.size() >= start.size() &&
           CompareStringOrdinal(text.c_str(), static_cast<int>(start.size()), start.c_str(),
                                static_cast<int>(start.size()), TRUE) == CSTR_EQUAL;
}

// The other tests rely on the mark: loading the plant at all must leave it.
TEST(LibrarySearch, ThePlantMarksItsLoading) {
    const PlantFolder plant(L"probe.dll");
    const HMODULE module = LoadLibraryW(plant.plant().c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(std::filesystem::exists(markOf(plant.plant())));
    FreeLibrary(module);
}

TEST(LibrarySearch, HidLibraryComesFromTheSystemFolderNotBesideTheProgram) {
    const std::filesystem::path planted = programFolder() / L"hid.dll";
    ASSERT_TRUE(std::filesystem::exists(planted)) << "the build plants it beside the test";
    std::filesystem::remove(markOf(planted));

    const std::unique_ptr<HidBackend> backend = makePlatformHidBackend();
    const HidLibraryBinding binding = backend->load();
    EXPECT_TRUE(binding.moduleLoaded);
    EXPECT_TRUE(binding.allBound);
    EXPECT_FALSE(std::filesystem::exists(markOf(planted)));
    const HMODULE hid = GetModuleHandleW(L"hid.dll");
    ASSERT_NE(hid, nullptr);
    EXPECT_TRUE(startsWithIgnoringCase(loadedFrom(hid), systemFolder())) << loadedFrom(hid);
}

// Once limited, a library named without a folder is not looked for in the current folder (the
// folder of a file the operator opened, say), which Windows searches otherwise: a child of this
// test, started in the plant's folder without the limit, loads it by name.
TEST(LibrarySearch, TheCurrentFolderIsNotSearchedOnceLimited) {
    constexpr wchar_t kPlantName[] = L"zmu-planted.dll";
    if (childPart() == "unlimited") {
        std::_Exit(LoadLibraryW(kPlantName) != nullptr ? 0 : 1);
    }
    const PlantFolder plant(kPlantName);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(plant.folder());
    const int unlimited = runChildTest(currentTestName(), "unlimited");
    const bool markedByChild = std::filesystem::exists(markOf(plant.plant()));
    std::filesystem::remove(markOf(plant.plant()));
    limitLibrarySearch();
    const HMODULE module = LoadLibraryW(kPlantName);
    std::filesystem::current_path(before);

    EXPECT_EQ(unlimited, 0) << "without the limit the current folder is searched";
    EXPECT_TRUE(markedByChild);
    EXPECT_EQ(module, nullptr);
    EXPECT_FALSE(std::filesystem::exists(markOf(plant.plant())));
    if (module != nullptr) {
        FreeLibrary(module);
    }
}

}  // namespace
}  // namespace zmu::test
