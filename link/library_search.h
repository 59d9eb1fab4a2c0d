// SPDX-License-Identifier: GPL-3.0-or-later
// Where the process looks for the libraries it loads by name.
#pragma once

namespace zmu {

// On Windows, from here on a library named without a folder is looked for only beside the program
// (where Qt's DLLs and plugins are shipped) and in the system folder, never in the current folder
// or along PATH: a DLL dropped into a Downloads folder or a cassette's folder is not loaded in
// place of the system's. Called first thing by every program. Nothing to do elsewhere.
void limitLibrarySearch();

}  // namespace zmu
