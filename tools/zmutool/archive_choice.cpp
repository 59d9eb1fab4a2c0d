// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/zmutool/archive_choice.h"

#include <cstdlib>
#include <filesystem>

#include "storage/utf8_path.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first: shlobj.h needs its types.
#include <shlobj.h>
#endif

namespace zmu::tool {

namespace {

constexpr char kArchiveFolderName[] = "ZMU archive";

#ifdef _WIN32

std::filesystem::path documentsFolder() {
    PWSTR folder = nullptr;
    std::filesystem::path documents;
    if (SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &folder) == S_OK) {
        documents = folder;
    }
    CoTaskMemFree(folder);
    return documents;
}

std::optional<std::string> environmentUtf8(const wchar_t* name) {
    const DWORD length = GetEnvironmentVariableW(name, nullptr, 0);
    if (length == 0) {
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
    if (chosen) {
        return *chosen;
    }
    const std::filesystem::path documents = documentsFolder();
    return documents.empty() ? "" : utf8FromPath(documents / kArchiveFolderName);
}

std::unique_ptr<ArchiveRecorder> archiveRecorderFor(const Io& io) {
    if (io.archiveFolder.empty()) {
        return nullptr;
    }
    return std::make_unique<FolderArchiveRecorder>(
        std::make_shared<archive::ProgramArchive>(pathFromUtf8(io.archiveFolder)),
        identityOfThisProgram("zmutool"));
}

std::string absolutePath(const std::string& utf8Path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(pathFromUtf8(utf8Path), error);
    return error ? utf8Path : utf8FromPath(absolute.lexically_normal());
}

}  // namespace zmu::tool
