// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/program_parser.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "codec/cp1251.h"
#include "codec/error_line.h"
#include "codec/frame.h"
#include "codec/frame_token.h"
#include "codec/program_line.h"

namespace zmu {

namespace {

// The zone holds frames 0..999 and a zone write takes only those; a frame beyond them would be
// lost without a word, so it is reported instead.
constexpr std::size_t kZoneFrames = 1000;

// A decimal integer within the signed 32-bit range, digits only: the frame number's text always
// stands after the "0" that replaced its "N", so no sign can come first and an empty text is 0.
// nullopt for any other text.
std::optional<std::int64_t> strictFrameNumber(std::string_view text) {
    std::int64_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        number = number * 10 + (c - '0');
        if (number > std::numeric_limits<std::int32_t>::max()) {
            return std::nullopt;
        }
    }
    return number;
}

class ProgramParser {
  public:
    ProgramParser(std::span<std::uint16_t> buffer, std::vector<std::string>& errorLines,
                  std::vector<ProgramDiagnostic>* diagnostics)
        : buffer_(buffer.first(std::min<std::size_t>(buffer.size(), 2 * kParseBufferFrames))),
          frameLimit_(std::min(kZoneFrames, buffer_.size() / 2)),
          errorLines_(errorLines),
          diagnostics_(diagnostics) {}

    bool parse(const std::vector<std::string>& lines) {
        fillWithEmptyFrames();
        for (lineIndex_ = 0; lineIndex_ < lines.size(); ++lineIndex_) {
            parseLine(lines[lineIndex_]);
        }
        return ok_;
    }

  private:
    void fillWithEmptyFrames() {
        std::size_t i = 0;
        for (; i + 2 <= buffer_.size(); i += 2) {
            buffer_[i] = kEmptyFrame.control;
            buffer_[i + 1] = kEmptyFrame.value;
        }
        if (i < buffer_.size()) {
            buffer_[i] = kEmptyFrame.control;
        }
    }

    void parseLine(std::string_view rawLine) {
        if (program_line::isSkipped(rawLine)) {
            return;
        }
        const std::string_view trimmed = program_line::trim(rawLine);
        // A comment on a line of its own holds no frame.
        if (trimmed.empty() || trimmed.front() == '(') {
            return;
        }
        rawLine_ = rawLine;
        lineStart_ = static_cast<std::size_t>(trimmed.data() - rawLine.data());
        cp1251::assignUpper(lineText_, trimmed);
        lineReported_ = false;
        linePastZoneMarked_ = false;
        program_line::splitTokens(lineText_, tokens_);

        std::size_t firstFrameToken = 0;
        if (!tokens_.front().empty() && tokens_.front().front() == 'N') {
            moveToFrameNumber(tokens_.front(), tokens_.size() > 1);
            firstFrameToken = 1;
        }
        const bool chained = tokens_.size() >= 3;
        for (std::size_t t = firstFrameToken; t < tokens_.size(); ++t) {
            const bool lastToken = t + 1 == tokens_.size();
            if (lastToken && t > 0 && tokens_[t].empty() && nextFrame_ < frameLimit_) {
                warnSpaceBeforeComment(tokens_[t - 1], tokens_[t]);
            }
            encodeToken(tokens_[t], chained && !lastToken);
        }
    }

    // The spaces between the word before "(" and the "(" make the empty token whose frame the
    // operator hardly meant: it shifts every later frame of an unnumbered line by one.
    void warnSpaceBeforeComment(std::string_view before, std::string_view empty) {
        const auto end = static_cast<std::size_t>(before.data() + before.size() - lineText_.data());
        const auto open = static_cast<std::size_t>(empty.data() - lineText_.data());
        std::string hint(rawLine_.substr(lineStart_ + end - before.size(), before.size()));
        hint += '(';
        warn(DiagnosticReason::SpaceBeforeComment, lineStart_ + end, open - end, std::move(hint));
    }

    void moveToFrameNumber(std::string_view token, bool lineHasFrames) {
        // The "N" stands for a leading 0, which changes neither the value nor its validity; the
        // message shows the text as converted.
        const std::optional<std::int64_t> number = strictFrameNumber(token.substr(1));
        if (!number) {
            if (diagnostics_ == nullptr) {
                throw ConversionError("'0" + std::string(token.substr(1)) +
                                      "' is not a valid integer value");
            }
            // Checking goes on past it, reading the line's frames where they would have gone
            // without the number.
            ok_ = false;
            note(DiagnosticReason::FrameNumberNotInteger, token, 0, token.size());
            return;
        }
        if (*number >= static_cast<std::int64_t>(frameLimit_)) {
            linePastZoneMarked_ = true;
            reportError(DiagnosticReason::FramePastZoneEnd, token, 0, token.size());
        }
        // A lone "N" is told as a frame number standing apart from its digits.
        if (lineHasFrames && token.size() > 1 && *number < static_cast<std::int64_t>(nextFrame_) &&
            nextFrame_ < frameLimit_) {
            // Other controls number lines; the NC-31 numbers frames, and a number already passed
            // is not followed.
            warn(DiagnosticReason::FrameNumberTaken, lineStart_, token.size(), "");
        }
        // The frames skipped over are empty already: nothing at or after the next frame index has
        // been written in this parse.
        const auto target = static_cast<std::size_t>(
            std::min<std::int64_t>(*number, static_cast<std::int64_t>(frameLimit_)));
        nextFrame_ = std::max(nextFrame_, target);
    }

    void encodeToken(std::string_view token, bool sentenceGoesOn) {
        if (nextFrame_ >= frameLimit_) {
            // One mark says it for the line: from the first frame lost to the end of the last one,
            // unless the line's frame number past the zone has said it already.
            if (linePastZoneMarked_) {
                reportError();
            } else {
                reportError(DiagnosticReason::FramePastZoneEnd, token, 0, lostFramesLength(token));
                linePastZoneMarked_ = true;
            }
            return;
        }
        EncodedToken encoded = encodeFrameToken(token);
        if (encoded.rejection == TokenRejection::CharacterNotAllowed) {
            reportError(DiagnosticReason::CharacterNotAllowed, token, encoded.rejectedAt, 1);
        } else if (encoded.rejection == TokenRejection::TooManyBcdDigits) {
            // The letter and the number it could not store.
            reportError(DiagnosticReason::TooManyBcdDigits, token, encoded.rejectedAt,
                        token.size() - encoded.rejectedAt);
        }
        if (sentenceGoesOn) {
            encoded.frame.control &= static_cast<std::uint16_t>(~kEndOfSentenceBit);
        }
        buffer_[2 * nextFrame_] = encoded.frame.control;
        buffer_[2 * nextFrame_ + 1] = encoded.frame.value;
        ++nextFrame_;
    }

    // From the first frame lost to the end of the line's last frame with text; an empty token
    // (the one before a comment) has none.
    std::size_t lostFramesLength(std::string_view firstLost) const {
        std::size_t end = 0;
        for (std::string_view t : tokens_) {
            if (!t.empty() && t.data() >= firstLost.data()) {
                end = static_cast<std::size_t>(t.data() + t.size() - firstLost.data());
            }
        }
        return end;
    }

    // One error line per line of text, however many of its tokens are rejected: a long line of
    // bad tokens would otherwise be appended again for every one of them.
    void reportError() {
        ok_ = false;
        if (lineReported_) {
            return;
        }
        lineReported_ = true;
        errorLines_.push_back(errorLineFor(lineText_));
    }

    void reportError(DiagnosticReason reason, std::string_view token, std::size_t at,
                     std::size_t length) {
        reportError();
        note(reason, token, at, length);
    }

    // Records why and where, when a caller asked for it. token points into lineText_, which has
    // the length of the trimmed line, so its offset there plus the trimmed leading bytes is its
    // column in the line as given; the subject is taken from that line, as the operator wrote it.
    void note(DiagnosticReason reason, std::string_view token, std::size_t at, std::size_t length) {
        if (diagnostics_ == nullptr) {
            return;
        }
        const std::size_t column =
            lineStart_ + static_cast<std::size_t>(token.data() - lineText_.data()) + at;
        ProgramDiagnostic diagnostic;
        diagnostic.severity = DiagnosticSeverity::Error;
        diagnostic.reason = reason;
        diagnostic.line = lineIndex_;
        diagnostic.column = column;
        // An empty token stands right before "(": its mark covers that one character.
        diagnostic.length = std::max<std::size_t>(length, 1);
        diagnostic.subject.assign(rawLine_.substr(column, length));
        diagnostics_->push_back(std::move(diagnostic));
    }

    // A warning at a column of the line as given, about the frame at the next frame index.
    void warn(DiagnosticReason reason, std::size_t column, std::size_t length, std::string hint) {
        if (diagnostics_ == nullptr) {
            return;
        }
        ProgramDiagnostic diagnostic;
        diagnostic.severity = DiagnosticSeverity::Warning;
        diagnostic.reason = reason;
        diagnostic.line = lineIndex_;
        diagnostic.column = column;
        diagnostic.length = std::max<std::size_t>(length, 1);
        diagnostic.subject.assign(rawLine_.substr(column, length));
        diagnostic.hint = std::move(hint);
        diagnostic.frame = static_cast<long>(nextFrame_);
        diagnostics_->push_back(std::move(diagnostic));
    }

    std::span<std::uint16_t> buffer_;
    const std::size_t frameLimit_;
    std::vector<std::string>& errorLines_;
    std::vector<ProgramDiagnostic>* diagnostics_;
    std::size_t nextFrame_ = 0;
    bool ok_ = true;
    bool lineReported_ = false;
    bool linePastZoneMarked_ = false;  // this line's frames past the zone have been marked
    std::size_t lineIndex_ = 0;
    std::string_view rawLine_;
    std::size_t lineStart_ = 0;  // leading bytes that trimming dropped
    std::string lineText_;
    std::vector<std::string_view> tokens_;
};

}  // namespace

bool parseProgramText(const std::vector<std::string>& lines, std::span<std::uint16_t> parseBuffer,
                      std::vector<std::string>& errorLines) {
    return ProgramParser(parseBuffer, errorLines, nullptr).parse(lines);
}

bool parseProgramText(const std::vector<std::string>& lines, std::span<std::uint16_t> parseBuffer,
                      std::vector<std::string>& errorLines,
                      std::vector<ProgramDiagnostic>& diagnostics) {
    return ProgramParser(parseBuffer, errorLines, &diagnostics).parse(lines);
}

}  // namespace zmu
