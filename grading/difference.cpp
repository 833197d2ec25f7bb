/*
 * Finds the first line where an output departs from the expected one, in two ways that must agree.
 * firstDifference takes both lists whole; OutputComparison gets the output line by line through
 * add, keeps the first mismatch and some counts instead of the lines, and answers in difference. A
 * change to what Trim ignores has to be made for both.
 */
#include "difference.h"

#include "blanks.h"
#include "cp1251.h"

#include <algorithm>

namespace zuro {

namespace {

// The lines as the comparison sees them; trailing empty lines count when more than blanks
// follow them.
std::vector<std::string> compared(const std::vector<std::string>& lines, Comparison comparison,
                                  bool nonBlankLinesCut) {
    if (comparison == Comparison::Exact)
        return lines;
    std::vector<std::string> trimmed;
    trimmed.reserve(lines.size());
    for (const std::string& line : lines)
        trimmed.emplace_back(withoutTrailingBlanks(line));
    while (!nonBlankLinesCut && !trimmed.empty() && trimmed.back().empty())
        trimmed.pop_back();
    return trimmed;
}

} // namespace

std::optional<Difference> firstDifference(const std::vector<std::string>& expected,
                                          const std::vector<std::string>& output,
                                          Comparison comparison, bool nonBlankLinesCut) {
    const std::vector<std::string> want = compared(expected, comparison, false);
    const std::vector<std::string> got = compared(output, comparison, nonBlankLinesCut);
    const std::size_t common = std::min(want.size(), got.size());
    std::size_t i = 0;
    while (i < common && want[i] == got[i])
        ++i;
    if (i == want.size() && i == got.size())
        return std::nullopt;
    Difference difference{i + 1, std::nullopt, std::nullopt};
    if (i < want.size())
        difference.expected = want[i];
    if (i < got.size())
        difference.got = got[i];
    return difference;
}

OutputComparison::OutputComparison(const std::vector<std::string>& expected, Comparison comparison,
                                   std::size_t keptBytes)
    : comparison_(comparison), keptBytes_(keptBytes) {
    want_.reserve(expected.size());
    // Converted once here, because add compares bytes in Windows-1251; difference turns the lines
    // it reports back into UTF-8.
    for (const std::string& line : expected)
        want_.emplace_back(compared(utf8ToCp1251(line)));
    while (comparison == Comparison::Trim && !want_.empty() && want_.back().empty())
        want_.pop_back();
}

std::string_view OutputComparison::compared(std::string_view line) const {
    if (comparison_ == Comparison::Exact)
        return line;
    return withoutTrailingBlanks(line);
}

void OutputComparison::add(std::string_view line) {
    const std::string_view seen = compared(line);
    const uint64_t at = lines_++;
    // Under Trim an empty line counts only once a non-empty one follows it, which then takes all
    // the lines before it into counted_.
    if (comparison_ == Comparison::Exact || !seen.empty())
        counted_ = lines_;
    // An empty line past the expected ones is recorded too, although it may turn out to be part of
    // the dropped tail; difference settles that with counted_.
    if (!mismatch_ && (at >= want_.size() || seen != want_[at])) {
        mismatch_ = at;
        mismatchGot_ = seen.substr(0, keptBytes_);
        gotCharacters_ = seen.size();
    }
}

void OutputComparison::clear() {
    // want_ stays, so the same object can compare another output from its first line.
    lines_ = 0;
    counted_ = 0;
    mismatch_.reset();
    mismatchGot_.clear();
    gotCharacters_ = 0;
}

// As firstDifference: the output the comparison sees is its first `counted_` lines, the
// empty lines after them dropped under "trim"; the first line that differs among them is
// the first mismatch, unless they end before it.
std::optional<Difference> OutputComparison::difference() const {
    if (mismatch_ && *mismatch_ < counted_) {
        Difference difference{static_cast<std::size_t>(*mismatch_ + 1), std::nullopt,
                              cp1251ToUtf8(mismatchGot_)};
        if (*mismatch_ < want_.size())
            difference.expected = cp1251ToUtf8(want_[*mismatch_]);
        return difference;
    }
    if (counted_ == want_.size())
        return std::nullopt;
    // The index is in range: had more lines counted than were expected, the first extra one would
    // be a mismatch below counted_ and have returned above.
    return Difference{static_cast<std::size_t>(counted_ + 1),
                      cp1251ToUtf8(want_[static_cast<std::size_t>(counted_)]), std::nullopt};
}

} // namespace zuro
