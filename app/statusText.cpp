// SPDX-License-Identifier: MIT
#include "app/statusText.h"

#include <algorithm>

#include "platform/platform.h"

namespace tumbla {

namespace {

// Its length is taken off the bytes a shortened name keeps, so the result stays within that count.
const std::string ellipsis = "...";
// Fewer kept bytes would no longer tell one file from another.
constexpr std::size_t fewestKept = 8;

// A UTF-8 continuation byte has the bit pattern 10xxxxxx, so a cut must not fall before one.
bool continuesCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Where each file name stands in the text, in text order; names that are
// not in it, or overlap one found before, are left out.
struct namePlace {
    std::size_t at;
    const std::string* name;
};

// Only each name's first occurrence is looked for. On an overlap, the name earlier in fileNames
// wins. The sort lets withNamesShortened walk the text forward.
std::vector<namePlace> placesOf(const std::string& text,
                                const std::vector<std::string>& fileNames) {
    std::vector<namePlace> places;
    for (const std::string& name : fileNames) {
        if (name.empty()) continue;
        const std::size_t at = text.find(name);
        if (at == std::string::npos) continue;
        const bool overlaps = std::any_of(places.begin(), places.end(), [&](const namePlace& p) {
            return at < p.at + p.name->size() && p.at < at + name.size();
        });
        if (!overlaps) places.push_back({at, &name});
    }
    std::sort(places.begin(), places.end(),
              [](const namePlace& a, const namePlace& b) { return a.at < b.at; });
    return places;
}

// Needs places sorted and non-overlapping, as placesOf gives them; each gap of text between names
// is copied unchanged.
std::string withNamesShortened(const std::string& text, const std::vector<namePlace>& places,
                               std::size_t keep) {
    std::string out;
    std::size_t from = 0;
    for (const namePlace& p : places) {
        out.append(text, from, p.at - from);
        out += shortenedInTheMiddle(*p.name, keep);
        from = p.at + p.name->size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

// The text cut after each ": " and ". " that lies outside every file name.
std::vector<std::string> clausesOf(const std::string& text, const std::vector<namePlace>& places) {
    auto insideName = [&](std::size_t i) {
        return std::any_of(places.begin(), places.end(), [&](const namePlace& p) {
            return p.at <= i && i < p.at + p.name->size();
        });
    };
    std::vector<std::string> clauses;
    std::size_t from = 0;
    // The bound keeps text[i + 1] in range. Each clause keeps its ": " or ". " at its end.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if ((text[i] != ':' && text[i] != '.') || text[i + 1] != ' ' || insideName(i)) continue;
        clauses.push_back(text.substr(from, i + 2 - from));
        from = i + 2;
    }
    if (from < text.size()) clauses.push_back(text.substr(from));
    return clauses;
}

}  // namespace

std::string shortenedInTheMiddle(const std::string& name, std::size_t keep) {
    if (name.size() <= keep) return name;
    const std::size_t kept = keep > ellipsis.size() ? keep - ellipsis.size() : 0;
    // For example, a 20-byte name with keep 10 gives kept 7, a head of 4 bytes, a tail from 17 of
    // 3 bytes, so 4 + 3 + 3 = 10 bytes. Moving the cuts off a character's middle only drops bytes.
    // A keep of 3 or less leaves just "...".
    std::size_t headEnd = (kept + 1) / 2;
    std::size_t tailStart = name.size() - kept / 2;
    while (headEnd > 0 && continuesCharacter(name[headEnd])) --headEnd;
    while (tailStart < name.size() && continuesCharacter(name[tailStart])) ++tailStart;
    return name.substr(0, headEnd) + ellipsis + name.substr(tailStart);
}

std::string fittedStatusText(platform& io, const std::string& text,
                             const std::vector<std::string>& fileNames, double scale,
                             double width) {
    auto fits = [&](const std::string& line) { return io.textWidth(line) * scale <= width; };
    if (fits(text)) return text;
    const std::vector<namePlace> places = placesOf(text, fileNames);
    std::size_t longest = 0;
    for (const namePlace& p : places) longest = std::max(longest, p.name->size());
    // No name long enough to shorten: the text comes back whole even though it is too wide.
    if (longest <= fewestKept) return text;
    // The most bytes each name may keep for the line to fit: the widths
    // grow with it, so a halving search finds it.
    std::size_t lo = fewestKept, hi = longest - 1;
    // The search runs over keeps from fewestKept to longest - 1. Rounding mid up makes lo = mid
    // always move on. When nothing fits, lo stays at fewestKept, and the shortest names are
    // returned however wide the line is.
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo + 1) / 2;
        if (fits(withNamesShortened(text, places, mid)))
            lo = mid;
        else
            hi = mid - 1;
    }
    return withNamesShortened(text, places, lo);
}

std::vector<std::string> fittedStatusLines(platform& io, const std::string& text,
                                           const std::vector<std::string>& fileNames, double scale,
                                           double width) {
    auto fits = [&](const std::string& line) { return io.textWidth(line) * scale <= width; };
    if (fits(text)) return {text};
    std::vector<std::string> lines;
    std::string line;
    // Drops the space a clause's ": " or ". " leaves at the line's end before the line's names are
    // fitted.
    auto finish = [&] {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(fittedStatusText(io, line, fileNames, scale, width));
        line.clear();
    };
    // Name places come from the whole text, so no cut falls inside a name.
    for (const std::string& clause : clausesOf(text, placesOf(text, fileNames))) {
        // A clause starts a new line only when the current one holds something, so a single clause
        // too wide still gets a line of its own.
        if (!line.empty() && !fits(line + clause)) finish();
        line += clause;
    }
    if (!line.empty()) finish();
    return lines;
}

}  // namespace tumbla
