// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/line_diff.h"

#include <algorithm>
#include <cstdint>

namespace zmu {

// Compares two texts line by line and prints the result as a unified diff. diffLines trims the
// common ends, fills a table of common subsequence lengths for the middle and walks it forward
// into an edit script. unifiedDiff then works from that script alone, grouping its changes into
// hunks and using the stored indices to fetch the text of each line. Both rely on the script
// holding each line of either text once and in order, with -1 on the side where a line is absent.
std::vector<DiffLine> diffLines(const std::vector<std::string>& first,
                                const std::vector<std::string>& second) {
    // The common prefix and suffix are taken off first: two versions of a program mostly share
    // them, and the table below then covers only the changed middle.
    std::size_t prefix = 0;
    while (prefix < first.size() && prefix < second.size() && first[prefix] == second[prefix]) {
        ++prefix;
    }
    std::size_t suffix = 0;
    // Measuring against what the prefix left keeps a line from being matched twice: for {A} and
    // {A, A} the prefix takes one line and the suffix none, leaving one added line.
    while (suffix < first.size() - prefix && suffix < second.size() - prefix &&
           first[first.size() - 1 - suffix] == second[second.size() - 1 - suffix]) {
        ++suffix;
    }
    const std::size_t n = first.size() - prefix - suffix;
    const std::size_t m = second.size() - prefix - suffix;
    // common[i][j]: the longest common subsequence of the middle's lines from i and from j on.
    std::vector<std::uint32_t> common((n + 1) * (m + 1), 0);
    const auto at = [m](std::size_t i, std::size_t j) { return i * (m + 1) + j; };
    // Filled from the end because each cell needs its neighbours below and to the right; the extra
    // row and column stay 0, the length when one side has run out.
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = m; j-- > 0;) {
            common[at(i, j)] = first[prefix + i] == second[prefix + j]
                                   ? common[at(i + 1, j + 1)] + 1
                                   : std::max(common[at(i + 1, j)], common[at(i, j + 1)]);
        }
    }
    std::vector<DiffLine> script;
    script.reserve(first.size() + m);
    const auto same = [&](std::size_t a, std::size_t b) {
        script.push_back({DiffLine::Kind::Same, static_cast<int>(a), static_cast<int>(b)});
    };
    for (std::size_t k = 0; k < prefix; ++k) {
        same(k, k);
    }
    std::size_t i = 0;
    std::size_t j = 0;
    // Added lines wait here while removed ones go straight to the script, so a run of changes
    // lists its removals first whatever order the walk meets them in.
    std::vector<DiffLine> added;
    const auto flushAdded = [&] {
        script.insert(script.end(), added.begin(), added.end());
        added.clear();
    };
    while (i < n || j < m) {
        if (i < n && j < m && first[prefix + i] == second[prefix + j]) {
            flushAdded();
            same(prefix + i, prefix + j);
            ++i;
            ++j;
        } else if (j < m && (i == n || common[at(i, j + 1)] >= common[at(i + 1, j)])) {
            // A tie also lands here: for {A} against {B} both neighbours are 0, so B is held, A is
            // pushed as removed, and the last flush puts B after it.
            added.push_back({DiffLine::Kind::Added, -1, static_cast<int>(prefix + j)});
            ++j;
        } else {
            script.push_back({DiffLine::Kind::Removed, static_cast<int>(prefix + i), -1});
            ++i;
        }
    }
    // Additions after the last common line of the middle are still held and must go out before the
    // suffix.
    flushAdded();
    for (std::size_t k = 0; k < suffix; ++k) {
        same(prefix + n + k, prefix + m + k);
    }
    return script;
}

namespace {

// "start,count" of a hunk's side as diff -u writes it: lines from 1, and the line before an empty
// side.
std::string hunkRange(int start, int count) {
    // start counts from 0, so it equals the number of lines before the hunk: (4, 3) gives "5,3",
    // (4, 1) gives "5" and (4, 0) gives "4,0".
    const int shown = count == 0 ? start : start + 1;
    return count == 1 ? std::to_string(shown) : std::to_string(shown) + "," + std::to_string(count);
}

}  // namespace

std::vector<std::string> unifiedDiff(const std::vector<std::string>& first,
                                     const std::vector<std::string>& second,
                                     const std::string& firstName, const std::string& secondName,
                                     int context) {
    const std::vector<DiffLine> script = diffLines(first, second);
    std::vector<std::string> out;
    const auto changed = [&](std::size_t k) { return script[k].kind != DiffLine::Kind::Same; };
    const std::size_t size = script.size();
    // A negative context counts as 0, which also keeps the conversion to an unsigned type from
    // giving a huge reach.
    const auto reach = static_cast<std::size_t>(std::max(context, 0));
    std::size_t k = 0;
    while (k < size) {
        while (k < size && !changed(k)) {
            ++k;
        }
        if (k == size) {
            break;
        }
        // A hunk runs from `context` lines before its first change to `context` lines after its
        // last, taking in changes whose context would touch it.
        const std::size_t begin = k > reach ? k - reach : 0;
        std::size_t end = k;
        for (;;) {
            while (end < size && changed(end)) {
                ++end;
            }
            std::size_t next = end;
            while (next < size && !changed(next)) {
                ++next;
            }
            // With a context of 3, changes parted by 6 unchanged lines share a hunk, while 7 part
            // them. Trailing unchanged lines never extend it, as next then equals size.
            if (next < size && next - end <= 2 * reach) {
                end = next;
                continue;
            }
            end = std::min(size, end + reach);
            break;
        }
        // The headers wait for the first hunk, so equal texts give an empty result.
        if (out.empty()) {
            out.push_back("--- " + firstName);
            out.push_back("+++ " + secondName);
        }
        int firstStart = -1;
        int secondStart = -1;
        int firstCount = 0;
        int secondCount = 0;
        std::vector<std::string> body;
        for (std::size_t h = begin; h < end; ++h) {
            const DiffLine& line = script[h];
            if (line.firstLine >= 0) {
                firstStart = firstStart < 0 ? line.firstLine : firstStart;
                ++firstCount;
            }
            if (line.secondLine >= 0) {
                secondStart = secondStart < 0 ? line.secondLine : secondStart;
                ++secondCount;
            }
            switch (line.kind) {
                case DiffLine::Kind::Same:
                    body.push_back(" " + first[static_cast<std::size_t>(line.firstLine)]);
                    break;
                case DiffLine::Kind::Removed:
                    body.push_back("-" + first[static_cast<std::size_t>(line.firstLine)]);
                    break;
                case DiffLine::Kind::Added:
                    body.push_back("+" + second[static_cast<std::size_t>(line.secondLine)]);
                    break;
            }
        }
        // An empty side starts after the lines before the hunk on that side.
        const auto linesBefore = [&](bool onFirst) {
            // Both sides keep their order in the script, so this count is also the index the
            // side's next line would have. With no context, a line inserted after the fourth gives
            // "@@ -4,0 +5 @@".
            int count = 0;
            for (std::size_t h = 0; h < begin; ++h) {
                count += (onFirst ? script[h].firstLine : script[h].secondLine) >= 0 ? 1 : 0;
            }
            return count;
        };
        if (firstStart < 0) {
            firstStart = linesBefore(true);
        }
        if (secondStart < 0) {
            secondStart = linesBefore(false);
        }
        out.push_back("@@ -" + hunkRange(firstStart, firstCount) + " +" +
                      hunkRange(secondStart, secondCount) + " @@");
        out.insert(out.end(), body.begin(), body.end());
        // The next change lies more than twice the reach past this hunk's last one, so its leading
        // context cannot overlap the lines already printed.
        k = end;
    }
    return out;
}

}  // namespace zmu
