// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/diagnostic_warnings.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "codec/cp1251.h"
#include "codec/diagnostic_utf8.h"
#include "codec/frame.h"
#include "codec/frame_token.h"
#include "codec/program_line.h"
#include "codec/sentence_view_check.h"
#include "codec/word_shapes.h"

namespace zmu {

namespace {

// In the warnings, as in the parser, a comment is read as UTF-8 when the whole text is, or when
// it holds at least this many likely characters of it on its own.
constexpr std::size_t kLikelyCharactersOfAUtf8Comment = 2;

using word_shapes::isAddressLetter;

// One minus is allowed before the digit: "-5" and "5*" pass, "-", "--5" and "+5" do not. The view
// is a copy, so dropping its first character leaves the caller's token alone.
bool startsWithNumber(std::string_view token) {
    if (!token.empty() && token.front() == '-') {
        token.remove_prefix(1);
    }
    return !token.empty() && token.front() >= '0' && token.front() <= '9';
}

// The address letter that a token ends with ("X", "#X", "G*"), or 0.
char trailingLetter(std::string_view token) {
    // Stars are peeled off first, so "G**" still gives 'G'. In "G1*" a digit is left at the end,
    // and the result is 0.
    while (!token.empty() && token.back() == '*') {
        token.remove_suffix(1);
    }
    return !token.empty() && isAddressLetter(token.back()) ? token.back() : '\0';
}

// Checks one line and appends what it finds to the list shared by the whole text. Columns count
// bytes in the line as written, while words are recognised in a trimmed, upper-cased copy;
// lineStart carries offsets from the copy back to the line. partedWords fills that copy and its
// tokens, so the private helpers that take a token index work only after it has done so.
class LineWarnings {
  public:
    LineWarnings(std::size_t lineIndex, std::string_view line,
                 std::vector<ProgramDiagnostic>& diagnostics)
        : lineIndex_(lineIndex), line_(line), diagnostics_(diagnostics) {}

    // A zone read's own note that its sentence view cannot give every frame back.
    void sentenceViewInexact(long frame) {
        // The whole line is marked. warn has no parameter for the frame, so it is set on the entry
        // just pushed, before anything else can be appended.
        warn(DiagnosticReason::SentenceViewInexact, 0, line_.size(), "");
        diagnostics_.back().frame = frame;
    }

    void byteOrderMark() {
        warn(DiagnosticReason::ByteOrderMark, 0, diagnostic_utf8::kByteOrderMark.size(), "");
    }

    // A line that holds a sign is skipped whole; report lines and headers start with it, so one
    // standing further on drops frames that the operator wrote.
    void lineSkippedBySign() {
        // "N5 X10%" is reported at its "%". Lines that begin with a sign or a comment are let
        // pass, since no frames of the operator's stand in front.
        std::string_view text = line_;
        // Without this the mark's bytes would count as the start of the text, and a first line of
        // mark and "%" would be warned about as if it held frames.
        if (lineIndex_ == 0 && text.starts_with(diagnostic_utf8::kByteOrderMark)) {
            text.remove_prefix(diagnostic_utf8::kByteOrderMark.size());
        }
        text = program_line::trim(text);
        if (text.empty() || text.front() == '%' || text.front() == '^' || text.front() == '(') {
            return;
        }
        // The search runs over the full line, not the trimmed text, because the column counts from
        // the line's first byte. The line must hold one of the two signs: a failed search would
        // give npos, and substr in warn would throw.
        const std::size_t sign = line_.find_first_of("%^");
        warn(DiagnosticReason::LineSkippedBySign, sign, 1, "");
    }

    // Each token gets at most one warning from the loop, by the first branch that fits, so the
    // order of the branches decides which reason is told. The trimmed line must not be empty, as
    // the first token is read without a check.
    void partedWords() {
        const std::string_view trimmed = program_line::trim(line_);
        const auto lineStart = static_cast<std::size_t>(trimmed.data() - line_.data());
        // Upper-casing keeps each byte in its place, so an offset in this copy is also valid in
        // the trimmed line. It has to be stored before the split, because the tokens are views
        // into it.
        lineText_ = cp1251::toUpper(trimmed);
        program_line::splitTokens(lineText_, tokens_);
        std::size_t firstFrameToken = 0;
        if (tokens_.front().starts_with('N')) {
            firstFrameToken = 1;
            // "N 10 X5" gets one mark over "N 10" with the hint "N10". The loop below still starts
            // at "10", where afterLoneLetter keeps it from being reported a second time.
            if (tokens_.front() == "N" && tokens_.size() > 1 && startsWithNumber(tokens_[1])) {
                warnParted(DiagnosticReason::FrameNumberStandsAlone, lineStart, 0);
            }
        }
        // Counts the tokens apart from the N token and an empty last one. It tells a star that is
        // the line's whole content from a stray one: "N5 *" gives 1 and no warning, "X5 *" gives 2
        // and a warning.
        const std::size_t frameTokens = tokens_.size() - firstFrameToken -
                                        (tokens_.back().empty() && tokens_.size() > 1 ? 1 : 0);
        for (std::size_t t = firstFrameToken; t < tokens_.size(); ++t) {
            const std::string_view token = tokens_[t];
            const bool hasNext = t + 1 < tokens_.size();
            // Tested first so that "X 20" is told as one slip, at the letter; its number is then
            // passed over by the bare number branch.
            if (hasNext && trailingLetter(token) != '\0' && startsWithNumber(tokens_[t + 1])) {
                warnParted(DiagnosticReason::LetterStandsAlone, lineStart, t);
            } else if (word_shapes::isOnlyStars(token) && frameTokens > 1) {
                // The star belongs to the word before it, so "X5 *" suggests "X5*". As the first
                // frame token it has no such word and gets no hint.
                warnToken(DiagnosticReason::StarStandsAlone, lineStart, t,
                          t > firstFrameToken ? rawToken(lineStart, t - 1) + "*" : "");
            } else if (word_shapes::isOnlyFlags(token)) {
                // A flag is written before its word, so it is joined to the next token: "# X5"
                // suggests "#X5". When no frame word follows, the hint stays empty.
                const bool wordFollows = hasNext && word_shapes::isFrameWord(tokens_[t + 1]);
                warnToken(DiagnosticReason::FlagStandsAlone, lineStart, t,
                          wordFollows ? rawToken(lineStart, t) + rawToken(lineStart, t + 1) : "");
            } else if (word_shapes::isBareNumber(token) && !afterLoneLetter(t, firstFrameToken)) {
                // Digits after a word that ends in a digit look like one number split by a space:
                // "X1 000" suggests "X1000". A token that is not digits only cannot be joined that
                // way and is reported without a hint.
                warnToken(DiagnosticReason::DigitsWithoutLetter, lineStart, t,
                          t > firstFrameToken && word_shapes::endsWithDigit(tokens_[t - 1]) &&
                                  word_shapes::isDigitsOnly(token)
                              ? rawToken(lineStart, t - 1) + rawToken(lineStart, t)
                              : "");
            } else {
                wordWarnings(lineStart, t);
            }
        }
    }

    // Everything after the comment's ")" that reads as frames: the parser takes it for comment.
    void textAfterComment() {
        const std::size_t open = line_.find('(');
        if (open == std::string_view::npos) {
            return;
        }
        // The first ")" after the first "(" ends the comment. Without one, the rest of the line is
        // an open comment and there is nothing after it to check.
        const std::size_t close = line_.find(')', open);
        if (close == std::string_view::npos) {
            return;
        }
        const std::string_view rest = line_.substr(close + 1);
        // Kept in a variable because the words are views into it and their offsets are measured
        // from its start.
        const std::string upper = cp1251::toUpper(rest);
        std::vector<std::string_view> words;
        program_line::splitTokens(program_line::trim(upper), words);
        for (std::string_view word : words) {
            // Words that do not read as frames are passed over, so an ordinary remark after the
            // bracket raises nothing. The first that does starts the mark, which runs to the end
            // of the trimmed line. In "X5 (a) Z10" the bracket closes at column 5, so the mark
            // starts at 6 + 1 = 7 and ends at 6 + 1 + 3 = 10, three bytes long. One warning covers
            // the rest.
            if (word_shapes::isFrameWord(word)) {
                const std::string_view trimmedRest = program_line::trim(rest);
                const std::size_t from =
                    close + 1 + static_cast<std::size_t>(word.data() - upper.data());
                const std::size_t to = close + 1 +
                                       static_cast<std::size_t>(trimmedRest.data() - rest.data()) +
                                       trimmedRest.size();
                warn(DiagnosticReason::TextAfterComment, from, to - from, "");
                return;
            }
        }
    }

    void utf8Comment(bool utf8Text) {
        const std::size_t open = line_.find('(');
        if (open == std::string_view::npos) {
            return;
        }
        // The cut begins at the bracket, so trimming can shorten only the end, and the column
        // stays that of "(".
        const std::string_view comment = program_line::trim(line_.substr(open));
        const std::size_t likely = diagnostic_utf8::likelySequences(comment);
        // One likely character is enough once the whole text is known to be UTF-8; otherwise two
        // are asked for, as a single pair of Windows-1251 letters can match by chance. A malformed
        // byte anywhere in the comment makes the count 0, so no warning follows.
        if (likely >= (utf8Text ? 1 : kLikelyCharactersOfAUtf8Comment)) {
            warn(DiagnosticReason::Utf8Comment, open, comment.size(), "");
        }
    }

  private:
    // Words run together and values past the 24-bit field, in a token the parser accepts.
    void wordWarnings(std::size_t lineStart, std::size_t t) {
        const std::string_view token = tokens_[t];
        // Most tokens are one plain word: the cheap looks first, the parser's reading only for a
        // likely warning (a rejected token is an error, told as such).
        if (word_shapes::holdsSeveralLetters(token)) {
            // The hint is built from the raw token, so it keeps the operator's own upper or lower
            // case. The return below holds for a rejected token too, so a token with several
            // letters is not also checked for its value.
            if (!encodeFrameToken(token).rejected()) {
                warnToken(DiagnosticReason::WordsRunTogether, lineStart, t,
                          word_shapes::spacedWords(rawToken(lineStart, t)));
            }
            return;
        }
        const std::optional<std::int64_t> written = word_shapes::writtenBinaryValue(token);
        // The value is compared as 64-bit, since it may lie far outside what a frame can hold.
        // Values exactly on either limit are accepted.
        if (written && (*written < kLowestBinaryValue || *written > kHighestBinaryValue)) {
            const EncodedToken encoded = encodeFrameToken(token);
            if (encoded.rejected()) {
                return;
            }
            // Letter and value are read back from the encoded frame rather than worked out here,
            // so the hint shows what is really stored.
            std::string stored(1, addressLetter(encoded.frame.control));
            stored += std::to_string(binaryValue(encoded.frame));
            warnToken(DiagnosticReason::ValueOutOfRange, lineStart, t, std::move(stored));
        }
    }

    // Digits right after a letter standing alone are told by that letter's warning.
    bool afterLoneLetter(std::size_t t, std::size_t firstFrameToken) const {
        if (t == 0) {
            return false;
        }
        // After a leading N token, only a bare "N" counts as a lone letter. In "N10 20" the first
        // token has its number, so "20" is still reported as digits without a letter.
        if (t == 1 && firstFrameToken == 1) {
            return tokens_.front() == "N";
        }
        return trailingLetter(tokens_[t - 1]) != '\0';
    }

    // Token t as the operator wrote it (before upper-casing).
    std::string rawToken(std::size_t lineStart, std::size_t t) const {
        // The upper-cased token gives only the position and the size; the text is cut from the
        // line itself.
        const auto from = static_cast<std::size_t>(tokens_[t].data() - lineText_.data());
        return std::string(line_.substr(lineStart + from, tokens_[t].size()));
    }

    void warnToken(DiagnosticReason reason, std::size_t lineStart, std::size_t t,
                   std::string hint) {
        const auto from = static_cast<std::size_t>(tokens_[t].data() - lineText_.data());
        warn(reason, lineStart + from, tokens_[t].size(), std::move(hint));
    }

    // Token t and the number after it, as one mark; the hint joins them.
    void warnParted(DiagnosticReason reason, std::size_t lineStart, std::size_t t) {
        // Token t + 1 must exist; both callers check that first. The mark covers the gap between
        // the two as well, while the hint leaves it out: "X  20" is marked over five bytes and
        // suggests "X20".
        const std::string_view word = tokens_[t];
        const std::string_view number = tokens_[t + 1];
        const auto from = static_cast<std::size_t>(word.data() - lineText_.data());
        const auto to = static_cast<std::size_t>(number.data() + number.size() - lineText_.data());
        const std::string_view raw = line_.substr(lineStart);
        std::string hint(raw.substr(from, word.size()));
        hint.append(
            raw.substr(static_cast<std::size_t>(number.data() - lineText_.data()), number.size()));
        warn(reason, lineStart + from, to - from, std::move(hint));
    }

    // The one place where warnings are made, so severity, line index and subject are set alike for
    // each. The column must lie within the line or substr throws; a length that runs past the end
    // only shortens the subject.
    void warn(DiagnosticReason reason, std::size_t column, std::size_t length, std::string hint) {
        ProgramDiagnostic diagnostic;
        diagnostic.severity = DiagnosticSeverity::Warning;
        diagnostic.reason = reason;
        diagnostic.line = lineIndex_;
        diagnostic.column = column;
        diagnostic.length = length;
        diagnostic.subject.assign(line_.substr(column, length));
        diagnostic.hint = std::move(hint);
        diagnostics_.push_back(std::move(diagnostic));
    }

    std::size_t lineIndex_;
    // A view of the caller's string, which must outlive this object.
    std::string_view line_;
    std::vector<ProgramDiagnostic>& diagnostics_;
    std::string lineText_;
    // Views into lineText_: changing that string, or copying this object, would leave them
    // pointing at the wrong text.
    std::vector<std::string_view> tokens_;
};

}  // namespace

// Appends after what the list already holds, line by line; within a parsed line the words come
// first, then text after the comment, then the comment's encoding.
void addWarnings(const std::vector<std::string>& lines, bool utf8Text,
                 std::vector<ProgramDiagnostic>& diagnostics) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        LineWarnings warnings(i, lines[i], diagnostics);
        if (program_line::isSkipped(lines[i])) {
            // The note stands on a line that is skipped, so it is looked for before the general
            // checks, and the line then gets no other warning.
            if (const std::optional<long> frame = sentenceViewNoteFrame(lines[i])) {
                warnings.sentenceViewInexact(*frame);
                continue;
            }
            // Only a skipped first line gets the mark as a warning. On a parsed one
            // explainRejections reports it as an error, by the opposite test, so the mark is not
            // told twice.
            if (i == 0 && lines[i].starts_with(diagnostic_utf8::kByteOrderMark)) {
                warnings.byteOrderMark();
            }
            warnings.lineSkippedBySign();
            continue;
        }
        const std::string_view trimmed = program_line::trim(lines[i]);
        // A blank line has no first character for the test below and no words for partedWords to
        // read.
        if (trimmed.empty()) {
            continue;
        }
        // A line that starts with a comment has no words before it to check, but the two comment
        // checks below still apply.
        if (trimmed.front() != '(') {
            warnings.partedWords();
        }
        warnings.textAfterComment();
        warnings.utf8Comment(utf8Text);
    }
}

}  // namespace zmu
