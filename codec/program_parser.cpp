#include "codec/program_parser.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string_view>

#include "codec/cp1251.h"
#include "codec/frame.h"
#include "codec/frame_token.h"
#include "codec/program_line.h"

namespace zmu {

namespace {

// The zone holds frames 0..999 and a zone write takes only those; a frame beyond them would be
// lost without a word, so it is reported instead.
constexpr std::size_t kZoneFrames = 1000;

// A decimal integer within the signed 32-bit range, digits only: the frame number's text always
// starts with the "0" that replaced its "N", so no sign can come first.
std::int64_t strictFrameNumber(std::string_view text) {
    std::int64_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
        }
        number = number * 10 + (c - '0');
        if (number > std::numeric_limits<std::int32_t>::max()) {
            throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
        }
    }
    return number;
}

class ProgramParser {
  public:
    ProgramParser(std::span<std::uint16_t> buffer, std::vector<std::string>& errorLines)
        : buffer_(buffer.first(std::min<std::size_t>(buffer.size(), 2 * kParseBufferFrames))),
          frameLimit_(std::min(kZoneFrames, buffer_.size() / 2)),
          errorLines_(errorLines) {}

    bool parse(const std::vector<std::string>& lines) {
        fillWithEmptyFrames();
        for (const std::string& line : lines) {
            parseLine(line);
        }
        return ok_;
    }

  private:
    void fillWithEmptyFrames() {
        for (std::size_t i = 0; i < buffer_.size(); ++i) {
            buffer_[i] = i % 2 == 0 ? kEmptyFrame.control : kEmptyFrame.value;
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
        lineText_.assign(trimmed);
        cp1251::toUpperInPlace(lineText_);
        lineReported_ = false;
        program_line::splitTokens(lineText_, tokens_);

        std::size_t firstFrameToken = 0;
        if (!tokens_.front().empty() && tokens_.front().front() == 'N') {
            moveToFrameNumber(tokens_.front());
            firstFrameToken = 1;
        }
        const bool chained = tokens_.size() >= 3;
        for (std::size_t t = firstFrameToken; t < tokens_.size(); ++t) {
            const bool lastToken = t + 1 == tokens_.size();
            encodeToken(tokens_[t], chained && !lastToken);
        }
    }

    void moveToFrameNumber(std::string_view token) {
        numberText_.assign("0");
        numberText_.append(token.substr(1));
        const std::int64_t number = strictFrameNumber(numberText_);
        if (number >= static_cast<std::int64_t>(frameLimit_)) {
            reportError();
        }
        // The frames skipped over are empty already: nothing at or after the next frame index has
        // been written in this parse.
        const auto target = static_cast<std::size_t>(
            std::min<std::int64_t>(number, static_cast<std::int64_t>(frameLimit_)));
        nextFrame_ = std::max(nextFrame_, target);
    }

    void encodeToken(std::string_view token, bool sentenceGoesOn) {
        if (nextFrame_ >= frameLimit_) {
            reportError();
            return;
        }
        EncodedToken encoded = encodeFrameToken(token);
        if (encoded.rejected()) {
            reportError();
        }
        if (sentenceGoesOn) {
            encoded.frame.control &= static_cast<std::uint16_t>(~kEndOfSentenceBit);
        }
        buffer_[2 * nextFrame_] = encoded.frame.control;
        buffer_[2 * nextFrame_ + 1] = encoded.frame.value;
        ++nextFrame_;
    }

    // One error line per line of text, however many of its tokens are rejected: a long line of
    // bad tokens would otherwise be appended again for every one of them.
    void reportError() {
        ok_ = false;
        if (lineReported_) {
            return;
        }
        lineReported_ = true;
        errorLines_.push_back("%???? " + lineText_);
    }

    std::span<std::uint16_t> buffer_;
    const std::size_t frameLimit_;
    std::vector<std::string>& errorLines_;
    std::size_t nextFrame_ = 0;
    bool ok_ = true;
    bool lineReported_ = false;
    std::string lineText_;
    std::string numberText_;
    std::vector<std::string_view> tokens_;
};

}  // namespace

bool parseProgramText(const std::vector<std::string>& lines, std::span<std::uint16_t> parseBuffer,
                      std::vector<std::string>& errorLines) {
    return ProgramParser(parseBuffer, errorLines).parse(lines);
}

}  // namespace zmu
