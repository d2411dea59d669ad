// SPDX-License-Identifier: MIT
#include "document/figureText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "document/ballFields.h"
#include "document/numberText.h"

namespace tumbla {

namespace {

// ---------------------------------------------------------------- writing

struct headerForms {
    std::string_view ball, link, tension, virtualLink;
};
constexpr headerForms spacedHeaders{"New Ball ", "New Link ", "New Tension ", "New Virtual Link "};
constexpr headerForms plainHeaderForms{"New Ball", "New Link", "New Tension", "New Virtual Link"};

int numberOf(const ball* b) { return b ? b->number : 0; }

void writeColour(textLines& out, const int* colour) {
    for (int i = 0; i < 3; ++i) out.integerLine(colour[i]);
}

// The fields of links and tensions, as the live figure or a snapshot holds them.
struct linkFields {
    int ballA, ballB;
    double restLength, width;
    const int* colour;
    entityKind kind;
};

struct tensionFields {
    int ballA, centre, ballB;
    double restAngle, strength;
};

// Links and tensions name their balls by the number the file gives them.
template <typename Number = int (*)(const ball*)>
linkFields fieldsOf(const link& l, Number number = numberOf) {
    return {number(l.ballA), number(l.ballB), l.restLength, l.width, l.colour, l.kind};
}

template <typename Number = int (*)(const ball*)>
tensionFields fieldsOf(const tension& t, Number number = numberOf) {
    return {number(t.ballA), number(t.centre), number(t.ballB), t.restAngle, t.strength};
}

template <typename Field, typename Value>
void writeBallField(textLines& out, int number, const Value& v) {
    if constexpr (Field::form == textForm::ballNumber)
        out.integerLine(number);
    else if constexpr (Field::form == textForm::integer)
        out.integerLine(v);
    else if constexpr (Field::form == textForm::kind)
        out.line(kindName(static_cast<entityKind>(v)));
    else if constexpr (Field::form == textForm::colour)
        writeColour(out, v);
    else
        out.realLine(v);
}

// A ball's record under the number it is written with; valueOf(field) is
// where the ball, or its snapshot records, keep each field.
template <typename ValueOf>
void writeBall(textLines& out, std::string_view header, int number, ValueOf valueOf) {
    out.line(header);
    forEachBallField([&](auto field) {
        using F = decltype(field);
        if constexpr (carries(F::use, fieldUse::text)) writeBallField<F>(out, number, valueOf(field));
    });
    out.line("");
    out.line("");
}

void writeBall(textLines& out, std::string_view header, const ball& b, int number) {
    writeBall(out, header, number, [&](auto field) -> const auto& { return b.*decltype(field)::onBall; });
}

void writeLink(textLines& out, std::string_view header, const linkFields& l) {
    out.line(header);
    out.integerLine(l.ballA);
    out.integerLine(l.ballB);
    out.realLine(l.restLength);
    out.realLine(l.width);
    writeColour(out, l.colour);
    out.line(kindName(l.kind));
    out.line("");
}

void writeTension(textLines& out, std::string_view header, const tensionFields& t) {
    out.line(header);
    out.integerLine(t.ballA);
    out.integerLine(t.centre);
    out.integerLine(t.ballB);
    out.realLine(t.restAngle);
    out.realLine(t.strength);
    out.line("");
}

void writeVirtualLink(textLines& out, std::string_view header, int ballA, int ballB) {
    out.line(header);
    out.integerLine(ballA);
    out.integerLine(ballB);
}

}  // namespace

void writeFigureText(textLines& out, const figure& f, figurePart part, headerStyle style) {
    const headerForms& headers = style == headerStyle::plain ? plainHeaderForms : spacedHeaders;
    const bool onScreenOnly = part == figurePart::onScreen;
    out.line("2");
    for (const ball* b : onScreenOnly ? f.activeBalls : f.allBalls)
        writeBall(out, headers.ball, *b, b->number);
    for (const link* l : onScreenOnly ? f.activeLinks : f.allLinks)
        writeLink(out, headers.link, fieldsOf(*l));
    for (const tension* t : onScreenOnly ? f.activeTensions : f.allTensions)
        writeTension(out, headers.tension, fieldsOf(*t));
    if (!onScreenOnly)
        for (const link* l : f.virtualLinks)
            writeVirtualLink(out, headers.virtualLink, numberOf(l->ballA), numberOf(l->ballB));
}

std::string figureTextOf(const figure& f, const std::vector<ball*>& part) {
    // The part's balls are numbered 1, 2, ... in figure order, whatever
    // numbers they carry, so the text reads as a figure of its own.
    std::unordered_map<const ball*, int> numberIn;
    numberIn.reserve(part.size());
    auto inPart = [&](const ball* b) { return std::binary_search(part.begin(), part.end(), b); };
    auto number = [&](const ball* b) { return numberIn.at(b); };
    auto allIn = [&](std::initializer_list<const ball*> balls) {
        return std::all_of(balls.begin(), balls.end(),
                           [&](const ball* b) { return numberIn.count(b) > 0; });
    };
    textInMemory out;
    out.line("2");
    for (const ball* b : f.allBalls) {
        if (!inPart(b)) continue;
        const int n = static_cast<int>(numberIn.size()) + 1;
        numberIn[b] = n;
        writeBall(out, spacedHeaders.ball, *b, n);
    }
    for (const link* l : f.allLinks)
        if (allIn({l->ballA, l->ballB})) writeLink(out, spacedHeaders.link, fieldsOf(*l, number));
    for (const tension* t : f.allTensions)
        if (allIn({t->ballA, t->centre, t->ballB}))
            writeTension(out, spacedHeaders.tension, fieldsOf(*t, number));
    for (const link* l : f.virtualLinks)
        if (allIn({l->ballA, l->ballB}))
            writeVirtualLink(out, spacedHeaders.virtualLink, number(l->ballA), number(l->ballB));
    return out.take();
}

void writeSnapshotRecords(textLines& out, const figureSnapshot& s, ballNumbers numbering) {
    static_assert(std::is_same_v<std::int32_t, int>,
                  "snapshot colours are written as the figure's");
    const headerForms& headers = spacedHeaders;
    // Links and tensions name their balls by serial number; the file names
    // them by the number each ball is written with.
    std::unordered_map<std::uint64_t, int> numberOfSerial;
    numberOfSerial.reserve(s.balls.size());
    auto number = [&](std::uint64_t serial) {
        auto found = numberOfSerial.find(serial);
        return found == numberOfSerial.end() ? 0 : found->second;
    };
    int place = 0;
    out.line("2");
    s.balls.forEach([&](std::uint64_t serial, const ballFixed& f, const ballValues& v) {
        const int written = numbering == ballNumbers::byPlace ? ++place : v.number;
        numberOfSerial[serial] = written;
        writeBall(out, headers.ball, written,
                  [&](auto field) -> const auto& { return recordField<decltype(field)>(f, v); });
    });
    s.links.forEach([&](std::uint64_t, const linkFixed& f, const linkValues& v) {
        writeLink(out, headers.link,
                  {number(f.ballA), number(f.ballB), v.restLength, v.width, f.colour,
                   static_cast<entityKind>(v.kind)});
    });
    s.tensions.forEach([&](std::uint64_t, const tensionFixed& f, const tensionValues& v) {
        writeTension(out, headers.tension,
                     {number(f.ballA), number(f.centre), number(f.ballB), f.restAngle, v.strength});
    });
    s.virtualLinks.forEach([&](std::uint64_t, const linkFixed& f, const linkValues&) {
        writeVirtualLink(out, headers.virtualLink, number(f.ballA), number(f.ballB));
    });
}

namespace {

// ---------------------------------------------------------------- reading

// Lines of a file read in blocks, or of a text in memory. A line ends at LF,
// at NUL or at the end of the file; every CR is dropped. Only the first maxKept bytes of a line are
// kept (no value, header or kind is anywhere near that long), the rest is
// consumed, so a line of any length costs bounded memory.
thread_local std::uint64_t searchedBytes = 0;

class lineReader {
public:
    static constexpr std::size_t maxKept = 4096;

    explicit lineReader(byteSource& bytes) : source(&bytes), size(bytes.size()) {
        line.reserve(maxKept);
    }
    explicit lineReader(std::string_view text)
        : block(text.data()), len(text.size()), consumed(text.size()), size(text.size()) {
        line.reserve(maxKept);
    }

    // The next line; an empty line once the file is exhausted.
    std::string_view next() {
        line.clear();
        for (;;) {
            if (pos == len && !fill()) break;
            const char* start = block + pos;
            const char* stop = block + len;
            const char* p = lineEnd();
            keep(start, p);
            pos = static_cast<std::size_t>(p - block);
            if (p < stop) {
                ++pos;  // the terminator is consumed, not kept
                break;
            }
        }
        return line;
    }

    bool atEnd() { return pos == len && !fill(); }

    // Whether a read of the source failed, which ends the reading.
    bool readFailed() const { return failed; }

    // What share of the file has been read, for a long read's progress.
    double fractionRead() const {
        return size > 0 ? static_cast<double>(consumed) / static_cast<double>(size) : 1.0;
    }

private:
    static constexpr std::size_t unknown = ~std::size_t{0};

    // Where the line at pos ends in the block: the first LF or NUL. Each is
    // searched for once and remembered until pos passes it, so lines of
    // either end cost time linear in the block, not in the block per line.
    const char* lineEnd() {
        if (lfAt == unknown || lfAt < pos)
            lfAt = static_cast<std::size_t>(firstOf('\n', block + pos, block + len) - block);
        if (nulAt == unknown || nulAt < pos)
            nulAt = static_cast<std::size_t>(firstOf('\0', block + pos, block + len) - block);
        return block + std::min(lfAt, nulAt);
    }

    static const char* firstOf(char c, const char* from, const char* to) {
        const void* found = std::memchr(from, c, static_cast<std::size_t>(to - from));
        const char* at = found ? static_cast<const char*>(found) : to;
        searchedBytes += static_cast<std::uint64_t>(at - from);
        return at;
    }

    // Appends the bytes other than CR, up to maxKept in all.
    void keep(const char* from, const char* to) {
        while (from < to && line.size() < maxKept) {
            const char* cr = firstOf('\r', from, to);
            const std::size_t room = maxKept - line.size();
            line.append(from, std::min(static_cast<std::size_t>(cr - from), room));
            from = cr + 1;
        }
    }

    bool fill() {
        if (!exhausted && source != nullptr) {
            const std::ptrdiff_t n = source->read(storage, sizeof storage);
            if (n <= 0) {
                // A failed read is no end of file: the reading stops and the
                // caller refuses the file.
                failed = n < 0;
                exhausted = true;
                return false;
            }
            block = storage;
            pos = 0;
            len = static_cast<std::size_t>(n);
            consumed += len;
            lfAt = nulAt = unknown;
            return true;
        }
        return false;
    }

    byteSource* source = nullptr;  // none: a text in memory, all in block from the start
    char storage[1 << 16];
    const char* block = storage;
    std::size_t pos = 0, len = 0;
    std::size_t lfAt = unknown, nulAt = unknown;
    std::uint64_t consumed = 0, size = 0;
    bool exhausted = false;
    bool failed = false;
    std::string line;
};

// A file number plus the offset, saturating instead of overflowing.
int offsetNumber(int number, long long offset) {
    long long n = static_cast<long long>(number) + offset;
    return static_cast<int>(std::clamp(n, -2147483648LL, 2147483647LL));
}

entityKind ballKindFromText(std::string_view text) {
    if (text == "background") return entityKind::background;
    if (text == "damaging") return entityKind::damaging;
    return entityKind::normal;
}

entityKind linkKindFromText(std::string_view text) {
    if (text == "stop") return entityKind::stop;
    if (text == "virtual") return entityKind::virtualLink;
    return ballKindFromText(text);
}

enum class recordKind { none, ball, link, tension, virtualLink };

recordKind headerKind(std::string_view line) {
    if (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    if (line == "New Ball") return recordKind::ball;
    if (line == "New Link") return recordKind::link;
    if (line == "New Tension") return recordKind::tension;
    if (line == "New Virtual Link") return recordKind::virtualLink;
    return recordKind::none;
}

// What a read may spend on entities: the figure, its lists and the look-up
// of ball numbers, with room for what regrouping derives from them.
constexpr std::size_t ballCost = 2 * (sizeof(ball) + 96);
constexpr std::size_t linkCost = 2 * (sizeof(link) + 32);
constexpr std::size_t tensionCost = 2 * (sizeof(tension) + 32);

// The state of one read: where values come from, how file numbers map to
// balls, and which balls this read added.
struct figureReading {
    figure& fig;
    figureReadHooks& hooks;
    lineReader& in;
    bool fromPoint;  // positions read as offsets from the point ("Add Object")
    double pointX, pointY;
    long long offset;
    std::size_t bytesLeft;
    stagedFigure& staged;
    // Each ball number to the last ball that carries it (those of the figure
    // when adding, then this read's in order), kept up to date as balls are
    // read, so a reference resolves as a walk of the balls taking the last
    // match would, in constant time.
    std::unordered_map<int, ball*> byNumber;
    bool tooLarge = false;
    bool cancelled = false;
    unsigned records = 0;

    figureReading(figure& f, figureReadHooks& hooks, lineReader& in, const figureReadOptions& how,
                  stagedFigure& staged)
        : fig(f),
          hooks(hooks),
          in(in),
          fromPoint(how.placement == ballPlacement::atPoint),
          pointX(how.pointX),
          pointY(how.pointY),
          offset(how.numberOffset),
          bytesLeft(how.budget),
          staged(staged) {}

    // Every so many records, a long read shows how far it is and may be
    // cancelled; the clock is not asked at every record.
    bool goesOn() {
        if ((++records & 1023) != 0) return true;
        cancelled = !hooks.goesOn(in.fractionRead());
        return !cancelled;
    }

    int integer() { return integerFromText(in.next()); }
    double real() { return realFromText(in.next()); }
    ball* resolve(int fileNumber) {
        auto found = byNumber.find(offsetNumber(fileNumber, offset));
        return found == byNumber.end() ? nullptr : found->second;
    }

    // The balls already in the figure, which the records may name.
    void knowBallsOf(const figure& f) {
        byNumber.reserve(f.allBalls.size());
        for (ball* b : f.allBalls) byNumber[b->number] = b;
    }

    // The same by the numbers numberBalls would give them, which the
    // figure's balls take only once the read is added.
    void knowBallsByPlace(const figure& f) {
        byNumber.reserve(f.allBalls.size());
        int n = 0;
        for (ball* b : f.allBalls) byNumber[++n] = b;
    }

    // The figure's balls the records may name.
    void knowBalls(namedBalls named) {
        if (named == namedBalls::byNumber) knowBallsOf(fig);
        if (named == namedBalls::byPlace) knowBallsByPlace(fig);
    }

    // False once the read has spent its share of memory.
    bool spend(std::size_t bytes) {
        if (bytes > bytesLeft) {
            tooLarge = true;
            return false;
        }
        bytesLeft -= bytes;
        return true;
    }

    template <typename Field, typename Value>
    void readBallField(Value& v) {
        if constexpr (Field::form == textForm::ballNumber) {
            v = offsetNumber(integer(), offset);
        } else if constexpr (Field::form == textForm::integer) {
            v = integer();
        } else if constexpr (Field::form == textForm::worldX) {
            v = real();
            if (fromPoint) v = v + pointX;
        } else if constexpr (Field::form == textForm::worldY) {
            v = real();
            if (fromPoint) v = v + pointY;
        } else if constexpr (Field::form == textForm::kind) {
            v = ballKindFromText(in.next());
        } else if constexpr (Field::form == textForm::colour) {
            for (int& c : v) c = integer();
        } else {
            v = real();
        }
    }

    void readBall() {
        ball* b = hooks.newBall();
        staged.balls.push_back(b);
        forEachBallField([&](auto field) {
            using F = decltype(field);
            if constexpr (carries(F::use, fieldUse::text)) readBallField<F>(b->*F::onBall);
        });
        b->prevX = b->x;
        b->prevY = b->y;
        byNumber[b->number] = b;
    }

    // A link record starts with its two ends; the record is kept only when
    // both name a ball.
    link* linkWithEnds() {
        link* l = hooks.newLink();
        l->ballA = resolve(integer());
        l->ballB = resolve(integer());
        return l;
    }

    static void keepIfWhole(std::vector<link*>& list, link* l) {
        if (l->ballA && l->ballB)
            list.push_back(l);
        else
            delete l;
    }

    void readLink() {
        link* l = linkWithEnds();
        l->restLength = real();
        l->width = real();
        for (int& c : l->colour) c = integer();
        l->kind = linkKindFromText(in.next());
        keepIfWhole(staged.links, l);
    }

    void readVirtualLink() {
        link* l = linkWithEnds();
        l->kind = entityKind::virtualLink;
        keepIfWhole(staged.virtualLinks, l);
    }

    void readTension() {
        tension* t = fig.newTension();
        t->ballA = resolve(integer());
        t->centre = resolve(integer());
        t->ballB = resolve(integer());
        t->restAngle = real();
        t->strength = real();
        if (t->ballA && t->centre && t->ballB)
            staged.tensions.push_back(t);
        else
            delete t;
    }

    void readRecords() {
        do {
            switch (headerKind(in.next())) {
                case recordKind::ball:
                    if (spend(ballCost)) readBall();
                    break;
                case recordKind::link:
                    if (spend(linkCost)) readLink();
                    break;
                case recordKind::tension:
                    if (spend(tensionCost)) readTension();
                    break;
                case recordKind::virtualLink:
                    if (spend(linkCost)) readVirtualLink();
                    break;
                case recordKind::none: break;  // empty lines and anything else
            }
        } while (!tooLarge && goesOn() && !in.atEnd());
    }

    // Puts the least x and the least y of the added ball centres on the
    // point. Anchor points go with their balls, so what the file
    // anchors stays anchored where the figure now is: released, a ramp or a
    // floor would fall away from the figure it carries.
    void placeAtPoint() {
        double minX = 9999999.0, minY = 9999999.0;
        for (const ball* b : staged.balls) {
            if (b->x < minX) minX = b->x;
            if (b->y < minY) minY = b->y;
        }
        const double shiftX = pointX - minX;
        const double shiftY = pointY - minY;
        for (ball* b : staged.balls) {
            b->x += shiftX;
            b->y += shiftY;
            b->prevX = b->x;
            b->prevY = b->y;
            b->anchorX += shiftX;
            b->anchorY += shiftY;
        }
    }
};

readOutcome readWith(lineReader& in, figure& into, const figureReadOptions& how,
                     figureReadHooks& hooks, stagedFigure& staged) {
    if (in.next() != "2") return readOutcome::notAFigure;
    try {
        figureReading reading(into, hooks, in, how, staged);
        reading.knowBalls(how.named);
        reading.readRecords();
        if (in.readFailed()) return readOutcome::readFailed;
        if (reading.tooLarge) return readOutcome::tooLarge;
        if (reading.cancelled) return readOutcome::cancelled;
        if (reading.fromPoint) reading.placeAtPoint();
        return readOutcome::read;
    } catch (const std::bad_alloc&) {
        return readOutcome::outOfMemory;
    }
}

}  // namespace

stagedFigure::~stagedFigure() {
    if (committed) return;
    for (ball* b : balls) delete b;
    for (link* l : links) delete l;
    for (link* l : virtualLinks) delete l;
    for (tension* t : tensions) delete t;
}

void stagedFigure::makeRoomIn(figure& f) const {
    f.allBalls.reserve(f.allBalls.size() + balls.size());
    f.allLinks.reserve(f.allLinks.size() + links.size());
    f.allTensions.reserve(f.allTensions.size() + tensions.size());
    f.virtualLinks.reserve(f.virtualLinks.size() + virtualLinks.size());
}

void stagedFigure::appendTo(figure& f) {
    makeRoomIn(f);
    f.allBalls.insert(f.allBalls.end(), balls.begin(), balls.end());
    f.allLinks.insert(f.allLinks.end(), links.begin(), links.end());
    f.allTensions.insert(f.allTensions.end(), tensions.begin(), tensions.end());
    f.virtualLinks.insert(f.virtualLinks.end(), virtualLinks.begin(), virtualLinks.end());
    committed = true;
}

const char* stopReason(readOutcome outcome) {
    switch (outcome) {
        case readOutcome::tooLarge:
            return "the figure is too large for this machine's memory";
        case readOutcome::cancelled:
            return "cancelled";
        case readOutcome::outOfMemory:
            return "out of memory";
        case readOutcome::notAFigure:
            return "not a figure";
        case readOutcome::read:
        case readOutcome::readFailed:
            break;
    }
    return "";
}

readOutcome readFigureText(byteSource& bytes, figure& into, const figureReadOptions& how,
                           figureReadHooks& hooks, stagedFigure& staged) {
    lineReader in(bytes);
    return readWith(in, into, how, hooks, staged);
}

readOutcome readFigureText(std::string_view text, figure& into, const figureReadOptions& how,
                           figureReadHooks& hooks, stagedFigure& staged) {
    lineReader in(text);
    return readWith(in, into, how, hooks, staged);
}

std::uint64_t lineSearchWork() { return searchedBytes; }

bool figureTextHasBalls(std::string_view text) {
    lineReader in(text);
    if (in.next() != "2") return false;
    while (!in.atEnd())
        if (headerKind(in.next()) == recordKind::ball) return true;
    return false;
}

}  // namespace tumbla
