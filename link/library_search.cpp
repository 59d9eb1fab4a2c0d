// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/library_search.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace zmu {

void limitLibrarySearch() {
#ifdef _WIN32
    // The program's folder, the system folder and folders added with AddDllDirectory.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
#endif
}

}  // namespace zmu
