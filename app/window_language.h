// SPDX-License-Identifier: GPL-3.0-or-later
// The window's language: which captions it shows, the texts it writes itself, the titles of its
// boxes, and Qt's own texts (Yes, No, the file dialogs) in the same language.
#pragma once

#include <QString>
#include <memory>

#include "app/captions.h"
#include "app/diagnostic_texts.h"

class QTranslator;

namespace zmu {

// The kinds of title the window's boxes carry, one pattern in each language.
enum class BoxTitle {
    Application,  // errors and notes: the application title
    Attention,    // a failed device operation
    Question,     // the confirmations
    NamePrompt,   // the name of a zone's program
};

class WindowLanguage {
  public:
    WindowLanguage();
    ~WindowLanguage();
    WindowLanguage(const WindowLanguage&) = delete;
    WindowLanguage& operator=(const WindowLanguage&) = delete;

    void set(TextLanguage language);
    TextLanguage language() const { return language_; }
    bool russian() const { return language_ == TextLanguage::Russian; }
    const CaptionSet& captions() const { return russian() ? kRussianCaptions : kEnglishCaptions; }

    // A text in the current language; both are UTF-8 literals.
    QString text(const char* english, const char* russian) const {
        return QString::fromUtf8(this->russian() ? russian : english);
    }
    // The application title (the window caption without its notes): the caption of error boxes.
    QString applicationTitle() const { return QString::fromUtf8(captions().window); }
    QString boxTitle(BoxTitle kind) const;

  private:
    void useQtTranslations();

    TextLanguage language_ = TextLanguage::English;
    std::unique_ptr<QTranslator> qtTranslator_;
};

}  // namespace zmu
