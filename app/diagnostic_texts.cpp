#include "app/diagnostic_texts.h"

#include "app/command_text.h"

namespace zmu {
namespace {

struct ReasonTexts {
    const char* english;
    const char* russian;
};

// %1 is the subject, %2 the hint; texts are UTF-8.
ReasonTexts reasonTexts(DiagnosticReason reason) {
    switch (reason) {
        case DiagnosticReason::CharacterNotAllowed:
            return {"The character %1 is not allowed in program text.",
                    "Символ %1 недопустим в тексте программы."};
        case DiagnosticReason::FrameNumberNotInteger:
            return {"The frame number %1 is not a whole number: the text cannot be written.",
                    "Номер кадра %1 не является целым числом: текст нельзя записать."};
        case DiagnosticReason::FramePastZoneEnd:
            return {"%1 lies past frame 999, the last frame of a zone.",
                    "%1 выходит за кадр 999, последний кадр зоны."};
        case DiagnosticReason::TooManyBcdDigits:
            return {"%1 has more than six digits: G, M, S and T take at most six.",
                    "В %1 больше шести цифр: у G, M, S и T их не более шести."};
        case DiagnosticReason::CyrillicLookAlike:
            return {"%1 is a Cyrillic letter; the program needs the Latin %2.",
                    "%1 — русская буква; в программе нужна латинская %2."};
        case DiagnosticReason::TabOrNoBreakSpace:
            return {"%1 between words: frames are separated by ordinary spaces.",
                    "%1 между словами: кадры разделяются обычными пробелами."};
        case DiagnosticReason::DashForMinus:
            return {"%1 is a dash, not the minus sign %2.", "%1 — это тире, а не знак минус %2."};
        case DiagnosticReason::DecimalSeparator:
            return {"%1 in a number: NC-31 numbers are whole units, without a decimal point.",
                    "%1 в числе: числа НЦ-31 целые, без десятичной точки."};
        case DiagnosticReason::NotAFlag:
            return {"%1 is not a flag: the flags are # \" > <.",
                    "%1 — не признак: признаки — это # \" > <."};
        case DiagnosticReason::Utf8Text:
            return {"%1 is UTF-8 text read as Windows-1251: save the file as Windows-1251.",
                    "%1 — текст в UTF-8, прочитанный как Windows-1251: сохраните файл в "
                    "Windows-1251."};
        case DiagnosticReason::LetterStandsAlone:
            return {
                "%1 stands alone: the letter gets 0 and the number after the space is a frame "
                "of its own.",
                "%1 стоит отдельно: буква получает 0, а число после пробела становится "
                "отдельным кадром."};
        case DiagnosticReason::FrameNumberStandsAlone:
            return {"The frame number %1 stands alone: it is lost and the frames follow on.",
                    "Номер кадра %1 стоит отдельно: он теряется, и кадры идут подряд."};
        case DiagnosticReason::LineSkippedBySign:
            return {"%1 in this line makes the whole line skipped: it writes no frame.",
                    "Из-за %1 вся строка пропускается: кадры из неё не записываются."};
        case DiagnosticReason::ByteOrderMark:
            return {"The text starts with a UTF-8 byte-order mark.",
                    "Текст начинается с метки порядка байтов UTF-8."};
        case DiagnosticReason::Utf8Comment:
            return {"This comment is UTF-8 text: it reads as other letters.",
                    "Этот комментарий в UTF-8: он читается другими буквами."};
    }
    return {"%1", "%1"};
}

QString quoted(const QString& text, TextLanguage language) {
    return language == TextLanguage::Russian ? QStringLiteral("«%1»").arg(text)
                                             : QStringLiteral("“%1”").arg(text);
}

}  // namespace

QString visibleSubject(const std::string& cp1251, TextLanguage language) {
    const bool russian = language == TextLanguage::Russian;
    if (cp1251 == "\t") {
        return russian ? QStringLiteral("Табуляция") : QStringLiteral("A tab");
    }
    if (cp1251 == "\xA0") {
        return russian ? QStringLiteral("Неразрывный пробел")
                       : QStringLiteral("A non-breaking space");
    }
    QString shown;
    for (const QChar c : fromCp1251(cp1251)) {
        if (c.unicode() < 32 || c.unicode() == 127) {
            shown += QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        } else {
            shown += c;
        }
    }
    return quoted(shown, language);
}

QString diagnosticText(const ProgramDiagnostic& diagnostic, TextLanguage language) {
    const ReasonTexts texts = reasonTexts(diagnostic.reason);
    const bool russian = language == TextLanguage::Russian;
    QString text = QString::fromUtf8(russian ? texts.russian : texts.english);
    const QString subject = visibleSubject(diagnostic.subject, language);
    const QString hint = quoted(fromCp1251(diagnostic.hint), language);
    // One pass of arg(), so that a "%" in the subject is never taken for a place holder.
    if (text.contains(QStringLiteral("%2"))) {
        return text.arg(subject, hint);
    }
    if (text.contains(QStringLiteral("%1"))) {
        text = text.arg(subject);
    }
    if (!diagnostic.hint.empty()) {
        text += (russian ? QStringLiteral(" Вероятно, имелось в виду %1.")
                         : QStringLiteral(" Probably meant: %1."))
                    .arg(hint);
    }
    return text;
}

QString labelledDiagnosticText(const ProgramDiagnostic& diagnostic, TextLanguage language) {
    const bool russian = language == TextLanguage::Russian;
    const bool error = diagnostic.severity == DiagnosticSeverity::Error;
    const QString label =
        russian ? (error ? QStringLiteral("Ошибка: ") : QStringLiteral("Предупреждение: "))
                : (error ? QStringLiteral("Error: ") : QStringLiteral("Warning: "));
    return label + diagnosticText(diagnostic, language);
}

QString reportMarkText(TextLanguage language) {
    return language == TextLanguage::Russian
               ? QStringLiteral("Щелчок по метке переводит к строке с ошибкой.")
               : QStringLiteral("Click the mark to go to the faulty line.");
}

QString notFoundText(TextLanguage language) {
    return language == TextLanguage::Russian ? QStringLiteral("Не найдено")
                                             : QStringLiteral("Not found");
}

}  // namespace zmu
