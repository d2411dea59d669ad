// SPDX-License-Identifier: MIT
// Fitting a status text into the drawing area: the file names it holds are
// shown whole while the line fits, and shortened in the middle (their start
// and their end kept, "..." between) only as far as the line must be. A
// message too long for one line goes on the next after one of its clauses.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tumbla {

class platform;

// The scale the status line's text is drawn at; the help panel's text is
// the same size while it fits.
inline constexpr double statusTextScale = 0.6000000238418579;

// `name` with its middle replaced by "..." so that at most `keep` bytes of
// it remain; a character of several bytes is never cut.
std::string shortenedInTheMiddle(const std::string& name, std::size_t keep);

// `text` as drawn at `scale` within `width` pixels: unchanged when it fits;
// otherwise each of `fileNames` it holds (the longest first, all to one
// length) shortened in the middle until it fits or they are as short as a
// name may read. The rest of the text is never cut.
std::string fittedStatusText(platform& io, const std::string& text,
                             const std::vector<std::string>& fileNames, double scale, double width);

// The lines `text` takes within `width`: the text itself while it fits;
// otherwise broken after a ": " or ". " outside the file names into as few
// lines as hold its clauses, each line fitted as fittedStatusText fits it.
std::vector<std::string> fittedStatusLines(platform& io, const std::string& text,
                                           const std::vector<std::string>& fileNames, double scale,
                                           double width);

}  // namespace tumbla
