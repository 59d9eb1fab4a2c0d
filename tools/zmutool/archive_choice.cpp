// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/zmutool/archive_choice.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "storage/utf8_path.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first: shlobj.h needs its types.
#include <shlobj.h>
#endif

namespace zmu::tool {

namespace {

// Works out from the environment where the archive and its index cache lie, and turns the folders
// held in an Io into archive objects. The folder helpers exist twice under the same names, for
// Windows and for other systems, and return an empty path when nothing names a folder; callers
// must test for that. openArchive joins the archive folder with its local index, and
// archiveRecorderFor builds a recorder on top of it.
constexpr char kArchiveFolderName[] = "ZMU archive";

#ifdef _WIN32

std::filesystem::path knownFolder(REFKNOWNFOLDERID which) {
    PWSTR folder = nullptr;
    std::filesystem::path found;
    if (SHGetKnownFolderPath(which, 0, nullptr, &folder) == S_OK) {
        found = folder;
    }
    // The shell wants this string freed whether or not the call succeeded, so the call stands
    // outside the if; freeing null does nothing.
    CoTaskMemFree(folder);
    return found;
}

std::filesystem::path documentsFolder() {
    return knownFolder(FOLDERID_Documents);
}

// The window's cache folder too, so that both keep one index.
std::filesystem::path cacheFolder() {
    const std::filesystem::path local = knownFolder(FOLDERID_LocalAppData);
    return local.empty() ? local : local / "zmu" / "cache";
}

std::optional<std::string> environmentUtf8(const wchar_t* name) {
    // Without a buffer the call returns the size including the terminating null, with one the
    // length without it. For D:\ZMU that is 7, then 6, and the resize drops the null.
    const DWORD length = GetEnvironmentVariableW(name, nullptr, 0);
    if (length == 0) {
        // Unset and set but empty must stay apart, as defaultArchiveFolder falls back to the
        // documents folder only for the first.
        return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt
                                                        : std::optional<std::string>("");
    }
    std::wstring value(length, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), length));
    return utf8FromPath(std::filesystem::path(value));
}

#else

std::filesystem::path documentsFolder() {
    if (const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
        documents != nullptr && *documents != '\0') {
        return pathFromUtf8(documents);
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return pathFromUtf8(home) / "Documents";
    }
    return {};
}

std::filesystem::path cacheFolder() {
    // Only an absolute path counts: with XDG_CACHE_HOME=cache the folder comes from HOME instead.
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && *cache == '/') {
        return pathFromUtf8(cache) / "zmu";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return pathFromUtf8(home) / ".cache" / "zmu";
    }
    return {};
}

std::optional<std::string> environmentUtf8(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

#endif

}  // namespace

std::string defaultArchiveFolder() {
#ifdef _WIN32
    const std::optional<std::string> chosen = environmentUtf8(L"ZMU_ARCHIVE");
#else
    const std::optional<std::string> chosen = environmentUtf8("ZMU_ARCHIVE");
#endif
    // An empty value is returned too and not replaced by the default; archiveRecorderFor takes an
    // empty folder as recording nowhere.
    if (chosen) {
        return *chosen;
    }
    const std::filesystem::path documents = documentsFolder();
    return documents.empty() ? "" : utf8FromPath(documents / kArchiveFolderName);
}

std::string defaultCacheFolder() {
    return utf8FromPath(cacheFolder());
}

std::shared_ptr<archive::ProgramArchive> openArchive(const Io& io) {
    const std::filesystem::path folder = pathFromUtf8(io.archiveFolder);
    return std::make_shared<archive::ProgramArchive>(
        folder, io.cacheFolder.empty()
                    ? std::filesystem::path()
                    : archive::localIndexFolder(pathFromUtf8(io.cacheFolder), folder));
}

std::unique_ptr<ArchiveRecorder> archiveRecorderFor(const Io& io) {
    if (io.archiveFolder.empty()) {
        return nullptr;
    }
    return std::make_unique<FolderArchiveRecorder>(openArchive(io),
                                                   identityOfThisProgram("zmutool"));
}

std::string absolutePath(const std::string& utf8Path) {
    std::error_code error;
    // The error code overload does not throw; on failure the path is kept as given.
    // lexically_normal works on the text alone, so /a/../b/c.zmu becomes /b/c.zmu without
    // following links.
    const std::filesystem::path absolute = std::filesystem::absolute(pathFromUtf8(utf8Path), error);
    return error ? utf8Path : utf8FromPath(absolute.lexically_normal());
}

}  // namespace zmu::tool
