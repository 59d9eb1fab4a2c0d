// SPDX-License-Identifier: GPL-3.0-or-later
// What the commands share at the window's edge: Windows-1251 <-> Unicode, file names for the C
// library and the dialog filters.
#pragma once

#include <QString>

#include <string>
#include "app/dialogs.h"

namespace zmu {

// The file dialogs' two filters: program text files, and cassette image files.
QString textFileFilter();
QString imageFileFilter();

QString fromCp1251(const std::string& bytes);
// Characters that Windows-1251 lacks come out as 0x1A: check with charactersOutsideCp1251 first
// wherever that would store or write a wrong byte.
std::string toCp1251(const QString& text);
// The characters of text that Windows-1251 cannot hold, each once, separated by spaces; empty when
// the whole text converts.
QString charactersOutsideCp1251(const QString& text);

// A file name as the C library takes it (the platform's 8-bit file name encoding).
std::string localFilePath(const QString& fileName);

// Puts the image filter into a dialog's state and the text filter back when it goes out of scope,
// so that every way out of an image dialog leaves the text-file setting in place.
// The default extension goes with the filter, so that a name typed without one gets ".zmu".
class ImageFilterScope {
  public:
    explicit ImageFilterScope(FileDialogState& state) : state_(state) {
        state_.filter = imageFileFilter();
        state_.defaultExt = QStringLiteral(".zmu");
    }
    ~ImageFilterScope() {
        state_.filter = textFileFilter();
        state_.defaultExt = QStringLiteral(".txt");
    }
    ImageFilterScope(const ImageFilterScope&) = delete;
    ImageFilterScope& operator=(const ImageFilterScope&) = delete;

  private:
    FileDialogState& state_;
};

}  // namespace zmu
