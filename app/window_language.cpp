// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_language.h"

#include <QCoreApplication>
#include <QTranslator>

#include "app/qt_translations.h"

namespace zmu {

// Defined here because the header only declares QTranslator, and unique_ptr needs the complete
// type to destroy it.
WindowLanguage::WindowLanguage() = default;

WindowLanguage::~WindowLanguage() {
    if (qtTranslator_) {
        QCoreApplication::removeTranslator(qtTranslator_.get());
    }
}

void WindowLanguage::set(TextLanguage language) {
    // Stored first: useQtTranslations reads the new language through russian().
    language_ = language;
    useQtTranslations();
}

QString WindowLanguage::boxTitle(BoxTitle kind) const {
    switch (kind) {
        case BoxTitle::Attention:
            return QString::fromUtf8(captions().attentionTitle);
        case BoxTitle::Question:
            return QString::fromUtf8(captions().questionTitle);
        case BoxTitle::NamePrompt:
            return QString::fromUtf8(captions().namePromptTitle);
        case BoxTitle::Application:
            break;
    }
    return applicationTitle();
}

void WindowLanguage::useQtTranslations() {
    // The old translator goes first, so setting Russian twice does not stack two, and English ends
    // with none installed.
    if (qtTranslator_) {
        QCoreApplication::removeTranslator(qtTranslator_.get());
        qtTranslator_.reset();
    }
    if (!russian()) {
        return;
    }
    // If nothing is loaded, the captions still turn Russian and only Qt's own texts stay
    // untranslated.
    if (std::unique_ptr<QTranslator> translator = loadQtRussian()) {
        QCoreApplication::installTranslator(translator.get());
        // Qt keeps a plain pointer without owning it, so the member must hold the translator while
        // it is installed.
        qtTranslator_ = std::move(translator);
    }
}

}  // namespace zmu
