// What the commands share at the window's edge: Windows-1251 <-> Unicode, file names for the C
// library and the dialog filters.
#pragma once

#include <QString>
#include <string>

namespace zmu {

// The file dialogs' two filters: program text files, and cassette image files.
QString textFileFilter();
QString imageFileFilter();

QString fromCp1251(const std::string& bytes);
std::string toCp1251(const QString& text);

// A file name as the C library takes it (the platform's 8-bit file name encoding).
std::string localFilePath(const QString& fileName);

// Puts the image filter into a dialog's state and the text filter back when it goes out of scope,
// so that every way out of an image dialog leaves the text-file setting in place.
class ImageFilterScope {
  public:
    explicit ImageFilterScope(QString& filter) : filter_(filter) { filter_ = imageFileFilter(); }
    ~ImageFilterScope() { filter_ = textFileFilter(); }
    ImageFilterScope(const ImageFilterScope&) = delete;
    ImageFilterScope& operator=(const ImageFilterScope&) = delete;

  private:
    QString& filter_;
};

}  // namespace zmu
