// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/diagnostic_texts.h"

#include <QStringList>
#include <array>

#include "app/command_text.h"
#include "codec/counted_noun.h"

namespace zmu {
namespace {

// Both members point to string literals, which live as long as the program, so the struct can be
// returned by value and nobody frees anything. The bytes stay undecoded until diagnosticText picks
// one language.
struct ReasonTexts {
    const char* english;
    const char* russian;
};

// %1 is the subject, %2 the hint; texts are UTF-8.
ReasonTexts reasonTexts(DiagnosticReason reason) {
    // There is no default on purpose of checking: a compiler that warns about enum switches can
    // then name a reason that has no text. Each text may use any subset of the place holders, but
    // one without %2 makes diagnosticText append the hint as a sentence of its own.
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
        // %2 stands in the sentence itself, so nothing is appended: subject and hint are both read
        // in place, each in its quotes.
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
        // Without %1 the subject is not shown at all; the same goes for Utf8Comment below.
        case DiagnosticReason::ByteOrderMark:
            return {"The text starts with a UTF-8 byte-order mark.",
                    "Текст начинается с метки порядка байтов UTF-8."};
        case DiagnosticReason::Utf8Comment:
            return {"This comment is UTF-8 text: it reads as other letters.",
                    "Этот комментарий в UTF-8: он читается другими буквами."};
        case DiagnosticReason::LatinOForZero:
            return {"%1 is the letter O; the program needs the digit %2.",
                    "%1 — буква O; в программе нужна цифра %2."};
        // Place holders are chosen by their number, not by their position, so %3 may come before
        // %2, and %1 may be left out.
        case DiagnosticReason::SpaceBeforeComment:
            return {
                "A space before “(” adds an empty frame %3: write %2… to keep the frame "
                "numbers.",
                "Пробел перед «(» добавляет пустой кадр %3: пишите %2…, чтобы номера кадров "
                "не сдвинулись."};
        case DiagnosticReason::TextAfterComment:
            return {"Text after “)” is part of the comment: %1 writes no frame.",
                    "Текст после «)» — часть комментария: %1 не записывается в кадры."};
        // %2 is skipped here. QString::arg fills the lowest number left, so a chain of three would
        // put the hint where %3 stands; filledIn goes by the digit and puts the frame number
        // there.
        case DiagnosticReason::FrameNumberTaken:
            return {
                "Frame %1 is already written: this line's frames go to frame %3 and on. N "
                "numbers frames, not lines.",
                "Кадр %1 уже записан: кадры этой строки идут с кадра %3. N нумерует кадры, "
                "а не строки."};
        case DiagnosticReason::StarStandsAlone:
            return {"%1 standing apart is an empty frame of its own.",
                    "Отдельно стоящая %1 — это отдельный пустой кадр."};
        case DiagnosticReason::FlagStandsAlone:
            return {"%1 standing apart is an unreadable frame of its own.",
                    "Отдельно стоящий признак %1 — это отдельный нечитаемый кадр."};
        case DiagnosticReason::DigitsWithoutLetter:
            return {"%1 has no address letter: its digits are lost.",
                    "У %1 нет буквы адреса: эти цифры теряются."};
        // The limits are those of a signed 24-bit number, −2^23 to 2^23 − 1. The value stored
        // instead comes in as the hint, through %2.
        case DiagnosticReason::ValueOutOfRange:
            return {"%1 does not fit a frame (−8388608 to 8388607): it is stored as %2.",
                    "%1 не помещается в кадр (от −8388608 до 8388607): записывается как %2."};
        case DiagnosticReason::WordsRunTogether:
            return {"%1 is one frame: put a space between the words, %2.",
                    "%1 — это один кадр: разделите слова пробелом, %2."};
        case DiagnosticReason::SentenceViewInexact:
            return {
                "The sentence view cannot show frame %3 and others exactly: writing this text "
                "back changes them. Read the zone with “ALL kadr” checked to edit it.",
                "Вид предложениями не может точно показать кадр %3 и другие: запись этого "
                "текста их изменит. Чтобы править зону, прочтите её с флажком «Все кадры»."};
    }
    // Reached only by a value without a case above: the subject is shown alone, and a hint, if
    // there is one, is appended by diagnosticText.
    return {"%1", "%1"};
}

QString quoted(const QString& text, TextLanguage language) {
    return language == TextLanguage::Russian ? QStringLiteral("«%1»").arg(text)
                                             : QStringLiteral("“%1”").arg(text);
}

// %1, %2 and %3 replaced in one pass, whichever of them the text holds: a "%" in a value is never
// taken for a place holder.
QString filledIn(const QString& text, const std::array<QString, 3>& values) {
    QString filled;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // At the last character next is a null QChar, so nothing is read past the end and a "%"
        // that ends the text is copied as it is.
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        if (text[i] == QLatin1Char('%') && next >= QLatin1Char('1') && next <= QLatin1Char('3')) {
            // The digit gives the index: for "%3", '3' - '1' is 2, the frame number. The condition
            // above admits only 1 to 3, so the index stays inside the array.
            filled += values[static_cast<std::size_t>(next.unicode() - '1')];
            // Steps over the digit, which would otherwise be copied after the value.
            ++i;
        } else {
            filled += text[i];
        }
    }
    return filled;
}

}  // namespace

QString visibleSubject(const std::string& cp1251, TextLanguage language) {
    const bool russian = language == TextLanguage::Russian;
    // Only a subject that is exactly one tab gets the name. A tab inside a longer subject goes
    // through the loop below and shows as U+0009.
    if (cp1251 == "\t") {
        return russian ? QStringLiteral("Табуляция") : QStringLiteral("A tab");
    }
    // 0xA0 is the no-break space in Windows-1251. The names of both spaces are returned without
    // quotes, since they describe the character rather than show it.
    if (cp1251 == "\xA0") {
        return russian ? QStringLiteral("Неразрывный пробел")
                       : QStringLiteral("A non-breaking space");
    }
    QString shown;
    for (const QChar c : fromCp1251(cp1251)) {
        // Control characters would be invisible or break the line, so their code is shown: 27
        // becomes "001b" in four hexadecimal digits, then "U+001B" after toUpper, and 127 becomes
        // "U+007F".
        if (c.unicode() < 32 || c.unicode() == 127) {
            shown += QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        } else {
            shown += c;
        }
    }
    return quoted(shown, language);
}

// Picks the sentence for the reason, fills in the quoted subject, the hint and the frame number,
// and adds the hint at the end when the sentence has no place for it.
QString diagnosticText(const ProgramDiagnostic& diagnostic, TextLanguage language) {
    const ReasonTexts texts = reasonTexts(diagnostic.reason);
    const bool russian = language == TextLanguage::Russian;
    QString text = QString::fromUtf8(russian ? texts.russian : texts.english);
    const QString subject = visibleSubject(diagnostic.subject, language);
    // An empty hint still becomes a pair of quotes here, so a reason whose text holds %2 needs a
    // hint; for the other texts the empty pair is never used.
    const QString hint = quoted(fromCp1251(diagnostic.hint), language);
    // Must be asked before filledIn runs: afterwards the place holder is gone, and a "%2" within
    // the subject would be mistaken for one.
    const bool hintShown = text.contains(QStringLiteral("%2"));
    text = filledIn(text, {subject, hint, QString::number(diagnostic.frame)});
    // For a text without %2, a hint N5 adds: Probably meant: “N5”. The added sentence begins with
    // a space because the text before it ends with a full stop.
    if (!diagnostic.hint.empty() && !hintShown) {
        text += (russian ? QStringLiteral(" Вероятно, имелось в виду %1.")
                         : QStringLiteral(" Probably meant: %1."))
                    .arg(hint);
    }
    return text;
}

QString labelledDiagnosticText(const ProgramDiagnostic& diagnostic, TextLanguage language) {
    const bool russian = language == TextLanguage::Russian;
    // Every severity other than Error is labelled as a warning.
    const bool error = diagnostic.severity == DiagnosticSeverity::Error;
    const QString label =
        russian ? (error ? QStringLiteral("Ошибка: ") : QStringLiteral("Предупреждение: "))
                : (error ? QStringLiteral("Error: ") : QStringLiteral("Warning: "));
    return label + diagnosticText(diagnostic, language);
}

QString reasonName(DiagnosticReason reason, TextLanguage language) {
    if (language == TextLanguage::English) {
        // The call with one argument picks the other overload, which knows no language, so this
        // does not call itself.
        return QString::fromUtf8(zmu::reasonName(reason));
    }
    switch (reason) {
        case DiagnosticReason::LetterStandsAlone:
            return QStringLiteral("буква отдельно от числа");
        case DiagnosticReason::FrameNumberStandsAlone:
            return QStringLiteral("N отдельно от номера");
        case DiagnosticReason::LineSkippedBySign:
            // warningsQuestion passes these names through a chain of arg calls, so a name must not
            // hold "%" followed by a digit. Here a space follows it, and it stays as written.
            return QStringLiteral("строка пропущена из-за % или ^");
        case DiagnosticReason::ByteOrderMark:
            return QStringLiteral("метка порядка байтов");
        case DiagnosticReason::Utf8Comment:
            return QStringLiteral("комментарий в UTF-8");
        case DiagnosticReason::SpaceBeforeComment:
            return QStringLiteral("пробел перед комментарием");
        case DiagnosticReason::TextAfterComment:
            return QStringLiteral("текст после комментария");
        case DiagnosticReason::FrameNumberTaken:
            return QStringLiteral("номер уже пройденного кадра");
        case DiagnosticReason::StarStandsAlone:
            return QStringLiteral("отдельно стоящая «*»");
        case DiagnosticReason::FlagStandsAlone:
            return QStringLiteral("отдельно стоящий признак");
        case DiagnosticReason::DigitsWithoutLetter:
            return QStringLiteral("цифры без буквы");
        case DiagnosticReason::ValueOutOfRange:
            return QStringLiteral("значение не помещается в кадр");
        case DiagnosticReason::WordsRunTogether:
            return QStringLiteral("слова без пробела");
        case DiagnosticReason::SentenceViewInexact:
            return QStringLiteral("неточный вид предложениями");
        // A reason without a case gets its English name even in a Russian window, so a new kind of
        // warning needs a case above.
        default:
            // Errors are refused, never counted for a question.
            return QString::fromUtf8(zmu::reasonName(reason));
    }
}

// Lists each kind with its count, then puts the total and the list into one question whose answer
// decides whether the text is written.
QString warningsQuestion(const std::vector<WarningCount>& counts, TextLanguage language) {
    QStringList kinds;
    for (const WarningCount& c : counts) {
        // One entry for each kind, such as "слова без пробела: 2"; the entries are joined with
        // commas below, in the order of counts.
        kinds << QStringLiteral("%1: %2").arg(reasonName(c.reason, language)).arg(c.count);
    }
    const std::size_t total = warningTotal(counts);
    if (language == TextLanguage::Russian) {
        return QStringLiteral(
                   "В тексте %1 (%2).\nТекст разбирается, но не так, как написан: пометки в "
                   "тексте показывают где.\nВсё равно записать его в зону?")
            .arg(QString::fromStdString(
                russianCount(total, "предупреждение", "предупреждения", "предупреждений")))
            .arg(kinds.join(QStringLiteral(", ")));
    }
    return QStringLiteral(
               "The text has %1 (%2).\nIt parses, but not as it reads: the marks in the text "
               "show where.\nWrite it to the zone all the same?")
        .arg(QString::fromStdString(englishCount(total, "warning", "warnings")))
        .arg(kinds.join(QStringLiteral(", ")));
}

QString reportMarkText(TextLanguage language) {
    return language == TextLanguage::Russian
               ? QStringLiteral("Щелчок по метке переводит к строке с ошибкой.")
               : QStringLiteral("Click the mark to go to the faulty line.");
}

// FindBar::setLanguage asks for this text again to translate a message that is already on show.
QString notFoundText(TextLanguage language) {
    return language == TextLanguage::Russian ? QStringLiteral("Не найдено")
                                             : QStringLiteral("Not found");
}

}  // namespace zmu
