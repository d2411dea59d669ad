// SPDX-License-Identifier: MIT
#include "document/recoveryFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>

#include "document/ballFields.h"
#include "document/checksum.h"
#include "document/figureText.h"
#include "document/linkFields.h"
#include "document/numberText.h"
#include "document/tensionFields.h"

namespace tumbla {

namespace {

// Where pattern first stands in text, skipping ahead by the last byte of
// each window as a Horspool search does: most of a recovery file is its
// figure, in short lines, so the look for the section keeps up with the read.
std::size_t findSkipping(std::string_view text, std::string_view pattern) {
    const std::size_t m = pattern.size();
    if (m == 0 || text.size() < m) return m == 0 ? 0 : std::string_view::npos;
    std::size_t skip[256];
    for (std::size_t& s : skip) s = m;
    for (std::size_t i = 0; i + 1 < m; ++i)
        skip[static_cast<unsigned char>(pattern[i])] = m - 1 - i;
    for (std::size_t at = 0; at + m <= text.size();) {
        if (text.compare(at, m, pattern) == 0) return at;
        at += skip[static_cast<unsigned char>(text[at + m - 1])];
    }
    return std::string_view::npos;
}

constexpr std::string_view sectionLine = "Recovery 1";
constexpr std::string_view checkTag = "check ";
constexpr std::size_t checkLineSize = 16;  // "check ", eight hex digits, CR LF
// A world position or motion beyond this is none the editor makes: squares
// and sums of such values stay finite, so no step can overflow on them.
constexpr double largestWorldValue = 1e100;
// The jump states the step gives the main ball: 1 while a jump waits,
// counting up from -5 to 0 after one.
constexpr int lowestJumpState = -5;
constexpr int highestJumpState = 1;

// A file name may hold any byte but NUL: the bytes that would end or bend a
// line, and "%" itself, are written as "%" and two hex digits.
std::string encodedName(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f || c == '%') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool decodeName(std::string_view text, std::string& name) {
    name.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            name += text[i];
            continue;
        }
        unsigned value = 0;
        if (i + 2 >= text.size()) return false;
        auto r = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
        if (r.ptr != text.data() + i + 3) return false;
        name += static_cast<char>(value);
        i += 2;
    }
    return true;
}

void appendReals(std::string& line, std::initializer_list<double> values) {
    for (double v : values) {
        line += ' ';
        appendRealText(line, v);
    }
}

void appendIntegers(std::string& line, std::initializer_list<long long> values) {
    for (long long v : values) line += ' ' + std::to_string(v);
}

// A word of an extras line: a space, then the value; a colour is a word
// for each part.
template <typename T>
void appendWord(std::string& line, const T& v) {
    if constexpr (std::is_array_v<T>)
        for (const auto& part : v) appendWord(line, part);
    else if constexpr (std::is_floating_point_v<T>)
        appendReals(line, {v});
    else
        appendIntegers(line, {v});
}

// The words of an extras line: the fields the table gives the extras, in
// its order, from the entity's records.
template <typename Table, typename Fixed, typename Values>
void appendExtras(std::string& line, const Fixed& fixed, const Values& values) {
    forEachField<Table>([&](auto field) {
        using F = decltype(field);
        if constexpr (carries(F::use, fieldUse::extras)) appendWord(line, recordField<F>(fixed, values));
    });
}

void writeSession(textLines& out, const sessionState& s) {
    out.line(sectionLine);
    out.line(s.mode == figureMode::play ? "mode play" : "mode draw");
    out.text() += "view";
    const viewState& v = s.view;
    appendReals(out.text(), {v.zoom, v.centreX, v.centreY, v.edges.left, v.edges.right, v.edges.top, v.edges.bottom});
    out.endLine();
    out.line("jump " + std::to_string(s.jumpState));
    out.line("file " + encodedName(s.fileName));
}

void writeExtras(textLines& out, const figureSnapshot& f) {
    out.line("links " + std::to_string(f.links.size()));
    out.line("tensions " + std::to_string(f.tensions.size()));
    out.line("balls " + std::to_string(f.balls.size()));
    f.balls.forEach([&](std::uint64_t, const ballFixed& fixed, const ballValues& v) {
        out.text() += 'b';
        appendExtras<ballFieldTable>(out.text(), fixed, v);
        out.endLine();
    });
    out.line("virtual " + std::to_string(f.virtualLinks.size()));
    f.virtualLinks.forEach([&](std::uint64_t, const linkFixed& fixed, const linkValues& v) {
        out.text() += 'v';
        appendExtras<linkFieldTable>(out.text(), fixed, v);
        out.endLine();
    });
}

// The lines after the figure's records, read strictly: anything out of
// place makes the file damaged.
class extrasParser {
public:
    explicit extrasParser(std::string_view text) : rest(text) {}

    bool nextLine(std::string_view& line) {
        const std::size_t end = rest.find("\r\n");
        if (end == std::string_view::npos) return false;
        line = rest.substr(0, end);
        rest.remove_prefix(end + 2);
        return true;
    }

    // "tag v1 v2 ...": the words after the tag, one by one.
    bool tagged(std::string_view tag) {
        if (!nextLine(words) || words.substr(0, tag.size()) != tag) return false;
        words.remove_prefix(tag.size());
        return true;
    }

    template <typename T, std::size_t N>
    bool word(T (&parts)[N]) {
        return std::all_of(parts, parts + N, [&](T& part) { return word(part); });
    }

    template <typename T>
    bool word(T& value) {
        if (words.empty() || words.front() != ' ') return false;
        words.remove_prefix(1);
        const char* end = words.data() + words.size();
        std::from_chars_result r;
        if constexpr (std::is_floating_point_v<T>)
            r = realFromChars(words.data(), end, value);
        else
            r = std::from_chars(words.data(), end, value);
        if (r.ec != std::errc{}) return false;
        words.remove_prefix(static_cast<std::size_t>(r.ptr - words.data()));
        return true;
    }

    bool lineDone() const { return words.empty(); }
    std::string_view restOfLine() const { return words; }
    bool atEnd() const { return rest.empty(); }

private:
    std::string_view rest;
    std::string_view words;
};

template <typename... T>
bool words(extrasParser& p, T&... values) {
    return (p.word(values) && ...) && p.lineDone();
}

// The words of an extras line, into the record fields that keep them.
template <typename Table, typename Fixed, typename Values>
bool readExtras(extrasParser& p, Fixed& fixed, Values& values) {
    bool read = true;
    forEachField<Table>([&](auto field) {
        using F = decltype(field);
        if constexpr (carries(F::use, fieldUse::extras)) read = read && p.word(recordField<F>(fixed, values));
    });
    return read && p.lineDone();
}

bool isWorldValue(double v) { return std::isfinite(v) && std::fabs(v) <= largestWorldValue; }

template <typename... T>
bool worldValues(T... values) {
    return (isWorldValue(values) && ...);
}

// Whether a value is one the editor holds under the rule.
bool holds(valueRule rule, double v) {
    switch (rule) {
        case valueRule::any: return true;
        case valueRule::finite: return std::isfinite(v);
        case valueRule::nonNegative: return std::isfinite(v) && v >= 0.0;
        case valueRule::worldValue: return isWorldValue(v);
        case valueRule::nonNegativeWorldValue: return isWorldValue(v) && v >= 0.0;
        case valueRule::ballRadius: return ballRadiusRange.holds(v);
        case valueRule::ballMass: return ballMassRange.holds(v);
        case valueRule::angleStrength: return angleStrengthRange.holds(v);
        case valueRule::linkWidth: return linkWidthRange.holds(v);
    }
    return false;
}

// Whether every field of the part (the text's or the extras') holds a
// value its rule allows; valueOf(field) is where the field is kept.
template <typename Table, fieldUse Part, typename ValueOf>
bool holdsRules(ValueOf valueOf) {
    bool sound = true;
    forEachField<Table>([&](auto field) {
        using F = decltype(field);
        constexpr valueRule rule = Part == fieldUse::extras ? F::extrasRule : F::keptRule;
        if constexpr (carries(F::use, Part) && rule != valueRule::any)
            sound = sound && holds(rule, static_cast<double>(valueOf(field)));
    });
    return sound;
}

template <typename Table, typename Fixed, typename Values>
bool soundExtras(const Fixed& fixed, const Values& values) {
    return holdsRules<Table, fieldUse::extras>(
        [&](auto field) -> const auto& { return recordField<decltype(field)>(fixed, values); });
}

template <typename Table, typename Entity>
bool soundEntity(const Entity* e) {
    return holdsRules<Table, fieldUse::text>([&](auto field) -> const auto& { return e->*decltype(field)::onEntity; });
}

// A file name the editor can hold: no control characters (a file chosen in
// a dialog or named on the command line has none).
bool isFileName(const std::string& name) {
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

bool isSession(const sessionState& s, const valueRange& zoomRange) {
    const worldRect& v = s.view.edges;
    return zoomRange.holds(s.view.zoom) && worldValues(s.view.centreX, s.view.centreY, v.left, v.right, v.top, v.bottom) &&
           v.left < v.right && v.top < v.bottom && lowestJumpState <= s.jumpState &&
           s.jumpState <= highestJumpState && isFileName(s.fileName);
}

// A ball's extras are all kept in its changing record (ballFields.h).
bool isMotion(const ballValues& m) { return soundExtras<ballFieldTable>(ballFixed{}, m); }

bool isVirtualLinkLook(const virtualLinkLook& v) { return soundExtras<linkFieldTable>(v, v); }

bool parseExtras(std::string_view text, recoveryExtras& x, std::string& why,
                 const valueRange& zoomRange) {
    why = "its recovery section is not in order";
    extrasParser p(text);
    std::string_view line;
    if (!p.nextLine(line) || line != sectionLine) return false;
    if (!p.nextLine(line)) return false;
    if (line == "mode play") {
        x.session.mode = figureMode::play;
    } else if (line == "mode draw") {
        x.session.mode = figureMode::draw;
    } else {
        return false;
    }
    sessionState& s = x.session;
    viewState& v = s.view;
    if (!p.tagged("view") ||
        !words(p, v.zoom, v.centreX, v.centreY, v.edges.left, v.edges.right, v.edges.top, v.edges.bottom))
        return false;
    if (!p.tagged("jump") || !words(p, s.jumpState)) return false;
    if (!p.tagged("file") || p.restOfLine().substr(0, 1) != " " ||
        !decodeName(p.restOfLine().substr(1), s.fileName))
        return false;
    std::size_t count = 0;
    // No record takes fewer than eight bytes.
    const std::size_t mostRecords = text.size() / 8;
    if (!p.tagged("links") || !words(p, x.links) || x.links > mostRecords) return false;
    if (!p.tagged("tensions") || !words(p, x.tensions) || x.tensions > mostRecords) return false;
    if (!p.tagged("balls") || !words(p, count) || count > text.size() / 16) return false;
    x.balls.resize(count);
    ballFixed noFixedFields;  // a ball's extras are all in its changing record
    for (ballValues& m : x.balls)
        if (!p.tagged("b") || !readExtras<ballFieldTable>(p, noFixedFields, m)) return false;
    if (!p.tagged("virtual") || !words(p, count) || count > mostRecords) return false;
    x.virtualLinks.resize(count);
    for (virtualLinkLook& v : x.virtualLinks)
        if (!p.tagged("v") || !readExtras<linkFieldTable>(p, v, v)) return false;
    if (!p.atEnd()) return false;
    why = "it holds values the editor never writes";
    return isSession(s, zoomRange) && std::all_of(x.balls.begin(), x.balls.end(), isMotion) &&
           std::all_of(x.virtualLinks.begin(), x.virtualLinks.end(), isVirtualLinkLook);
}

// Reads the file through once: the checksum of everything before its last
// line, and the recovery section from its line to there, which is all that
// is kept. The last line is read first, so a file that is no recovery file
// at all is told at once.
class recoveryStream {
public:
    recoveryStream(placedSource& bytes, std::uint64_t size, const recoveryReading& how)
        : bytes(bytes), size(size), how(how) {}

    recoveryFound read(std::string& section, std::string& error) {
        if (!readCheckLine(error)) return recoveryFound::damaged;
        const std::uint64_t checked = size - checkLineSize;
        std::string chunk(std::min<std::uint64_t>(chunkSize, checked), '\0');
        std::uint64_t at = 0;
        std::string carry;  // the end of the last piece, where a section line may begin
        bool inSection = false;
        while (at < checked) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), checked - at));
            if (!readAt(chunk.data(), want, at, error)) return recoveryFound::damaged;
            crc = crc32Update(crc, chunk.data(), want);
            const std::string_view piece(chunk.data(), want);
            if (inSection) {
                section.append(piece);
            } else {
                inSection = startSection(carry, piece, section);
            }
            if (section.size() > how.memoryShare) return recoveryFound::tooLarge;
            at += want;
            if (!how.goesOn(static_cast<double>(at) / static_cast<double>(size)))
                return recoveryFound::cancelled;
        }
        if (crc != stored) {
            error = "its contents do not match its checksum";
            return recoveryFound::damaged;
        }
        // The last section line is the recovery section's.
        const std::size_t last = section.rfind(sectionStart());
        if (!inSection) {
            error = "its recovery section is not in order";
            return recoveryFound::damaged;
        }
        if (last != std::string::npos) section.erase(0, last + 2);
        return recoveryFound::whole;
    }

private:
    static constexpr std::size_t chunkSize = std::size_t{4} << 20;
    static const std::string& sectionStart() {
        static const std::string line = "\r\n" + std::string(sectionLine) + "\r\n";
        return line;
    }

    // Looks for the section line in the next piece of the file, and across
    // its start, where the line may begin in the end of the last piece
    // (carry). Once found, the section starts at its line; until then the
    // piece's end is carried to the next.
    static bool startSection(std::string& carry, std::string_view piece, std::string& section) {
        const std::string& line = sectionStart();
        const std::string edge =
            carry + std::string(piece.substr(0, std::min(piece.size(), line.size() - 1)));
        if (const std::size_t found = edge.find(line); found != std::string::npos) {
            section.assign(edge, found + 2).append(piece.substr(edge.size() - carry.size()));
            return true;
        }
        if (const std::size_t found = findSkipping(piece, line); found != std::string_view::npos) {
            section.assign(piece.substr(found + 2));
            return true;
        }
        carry += piece.substr(piece.size() - std::min(piece.size(), line.size() - 1));
        if (carry.size() > line.size() - 1) carry.erase(0, carry.size() - (line.size() - 1));
        return false;
    }

    bool readAt(char* into, std::size_t want, std::uint64_t from, std::string& error) {
        return bytes.readAt(into, want, from, error);
    }

    // The last line holds the checksum of everything before it, and starts
    // a line of its own.
    bool readCheckLine(std::string& error) {
        error = "it is cut short or is not a recovery file";
        if (size < checkLineSize) return false;
        char tail[checkLineSize + 2];
        const std::size_t before = size > checkLineSize ? 2 : 0;
        if (!readAt(tail, checkLineSize + before, size - checkLineSize - before, error))
            return false;
        const std::string_view line(tail + before, checkLineSize);
        if ((before == 2 && std::string_view(tail, 2) != "\r\n") || !line.starts_with(checkTag) ||
            !line.ends_with("\r\n"))
            return false;
        const char* digits = line.data() + checkTag.size();
        auto parsed = std::from_chars(digits, digits + 8, stored, 16);
        return parsed.ec == std::errc{} && parsed.ptr == digits + 8;
    }

    placedSource& bytes;
    std::uint64_t size;
    const recoveryReading& how;
    unsigned stored = 0;
    std::uint32_t crc = 0;
};

}  // namespace

void writeRecoveryText(textLines& out, const figureSnapshot& figure, const sessionState& session) {
    out.keepChecksum();
    writeSnapshotRecords(out, figure, ballNumbers::byPlace);
    writeSession(out, session);
    writeExtras(out, figure);
    char check[16];
    std::snprintf(check, sizeof check, "%08X", static_cast<unsigned>(out.checksum()));
    out.line(std::string(checkTag) + check);
}

recoveryFound readRecoveryText(placedSource& bytes, std::uint64_t size, recoveryExtras& extras,
                               std::string& error, const recoveryReading& how,
                               const valueRange& zoomRange) {
    recoveryFound found = recoveryFound::damaged;
    std::string section;
    try {
        found = recoveryStream(bytes, size, how).read(section, error);
        if (found == recoveryFound::whole && !parseExtras(section, extras, error, zoomRange))
            found = recoveryFound::damaged;
    } catch (const std::bad_alloc&) {
        found = recoveryFound::tooLarge;
    }
    if (found == recoveryFound::tooLarge) error = "it is too large for this machine's memory";
    if (found == recoveryFound::cancelled) error = "cancelled";
    return found;
}

bool recoveredFigureIsSound(const figure& f, std::string& why) {
    why = "its figure holds values the editor never keeps";
    return std::all_of(f.allBalls.begin(), f.allBalls.end(), soundEntity<ballFieldTable, ball>) &&
           std::all_of(f.allLinks.begin(), f.allLinks.end(), soundEntity<linkFieldTable, link>) &&
           std::all_of(f.allTensions.begin(), f.allTensions.end(), soundEntity<tensionFieldTable, tension>);
}

namespace {

// A multiply-and-mix over 64-bit words: the records are whole words with no
// padding, so equal fields give equal words.
struct fingerprint {
    std::uint64_t value = 14695981039346656037u;
    void addWord(std::uint64_t w) { value = (value ^ w) * 1099511628211u; }
    template <class T>
    void add(const T& record) {
        static_assert(sizeof record % 8 == 0, "a record of whole words");
        std::uint64_t words[sizeof record / 8];
        std::memcpy(words, &record, sizeof record);
        for (std::uint64_t w : words) addWord(w);
    }
    void addText(const std::string& text) {
        addWord(text.size());
        for (unsigned char c : text) addWord(c);
    }
};

}  // namespace

std::uint64_t recoveryFingerprint(const figureSnapshot& s, const sessionState& session) {
    fingerprint f;
    s.balls.forEach([&](std::uint64_t, const ballFixed& fixed, const ballValues& v) { f.add(fixed), f.add(v); });
    s.links.forEach([&](std::uint64_t, const linkFixed& fixed, const linkValues& v) { f.add(fixed), f.add(v); });
    s.virtualLinks.forEach([&](std::uint64_t, const linkFixed& fixed, const linkValues& v) { f.add(fixed), f.add(v); });
    s.tensions.forEach([&](std::uint64_t, const tensionFixed& fixed, const tensionValues& v) { f.add(fixed), f.add(v); });
    f.addWord(static_cast<std::uint64_t>(static_cast<std::int64_t>(session.mode)));
    f.add(session.view);
    f.addWord(static_cast<std::uint64_t>(static_cast<std::int64_t>(session.jumpState)));
    f.addText(session.fileName);
    return f.value;
}

}  // namespace tumbla
