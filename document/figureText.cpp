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
#include "document/linkFields.h"
#include "document/numberText.h"
#include "document/tensionFields.h"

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

// Which rows of a record its text holds: a virtual link's names only its
// balls.
enum class rowsWritten { text, ballsOnly };

// A field as the figure text writes it; numbered(v) is the number a ball
// is written with, for the ball's own number and for the balls a link or a
// tension names.
template <typename Field, typename Value, typename Numbered>
void writeField(textLines& out, const Value& v, Numbered numbered) {
    if constexpr (Field::form == textForm::ballNumber || Field::form == textForm::ballReference)
        out.integerLine(numbered(v));
    else if constexpr (Field::form == textForm::integer)
        out.integerLine(static_cast<long long>(v));  // a flag's number
    else if constexpr (Field::form == textForm::kind)
        out.line(kindName(static_cast<entityKind>(v)));
    else if constexpr (Field::form == textForm::colour)
        writeColour(out, v);
    else
        out.realLine(v);
}

// A record of the table under its header, then blankLines empty lines;
// valueOf(field) is where the entity, or its snapshot records, keep each
// field.
template <typename Table, typename ValueOf, typename Numbered>
void writeRecord(textLines& out, std::string_view header, ValueOf valueOf, Numbered numbered, rowsWritten rows,
                 int blankLines) {
    out.line(header);
    forEachField<Table>([&](auto field) {
        using F = decltype(field);
        if constexpr (carries(F::use, fieldUse::text))
            if (rows == rowsWritten::text || F::form == textForm::ballReference)
                writeField<F>(out, valueOf(field), numbered);
    });
    for (int i = 0; i < blankLines; ++i) out.line("");
}

// Where a live entity keeps each field.
template <typename Entity>
auto fieldsOf(const Entity& e) {
    return [entity = &e](auto field) -> const auto& { return entity->*decltype(field)::onEntity; };
}

// Where a snapshot's records keep each field.
template <typename Fixed, typename Values>
auto fieldsOf(const Fixed& fixed, const Values& values) {
    return [f = &fixed, v = &values](auto field) -> const auto& { return recordField<decltype(field)>(*f, *v); };
}

// A ball's record under the number it is written with.
template <typename ValueOf>
void writeBall(textLines& out, std::string_view header, int number, ValueOf valueOf) {
    writeRecord<ballFieldTable>(out, header, valueOf, [number](const auto&) { return number; }, rowsWritten::text, 2);
}

// Links and tensions name their balls by the number the file gives them.
template <typename ValueOf, typename Numbered>
void writeLink(textLines& out, std::string_view header, ValueOf valueOf, Numbered numbered) {
    writeRecord<linkFieldTable>(out, header, valueOf, numbered, rowsWritten::text, 1);
}

template <typename ValueOf, typename Numbered>
void writeTension(textLines& out, std::string_view header, ValueOf valueOf, Numbered numbered) {
    writeRecord<tensionFieldTable>(out, header, valueOf, numbered, rowsWritten::text, 1);
}

template <typename ValueOf, typename Numbered>
void writeVirtualLink(textLines& out, std::string_view header, ValueOf valueOf, Numbered numbered) {
    writeRecord<linkFieldTable>(out, header, valueOf, numbered, rowsWritten::ballsOnly, 0);
}

}  // namespace

void writeFigureText(textLines& out, const figure& f, figurePart part, headerStyle style) {
    const headerForms& headers = style == headerStyle::plain ? plainHeaderForms : spacedHeaders;
    const bool onScreenOnly = part == figurePart::onScreen;
    out.line("2");
    for (const ball* b : onScreenOnly ? f.activeBalls : f.allBalls)
        writeBall(out, headers.ball, b->number, fieldsOf(*b));
    for (const link* l : onScreenOnly ? f.activeLinks : f.allLinks)
        writeLink(out, headers.link, fieldsOf(*l), numberOf);
    for (const tension* t : onScreenOnly ? f.activeTensions : f.allTensions)
        writeTension(out, headers.tension, fieldsOf(*t), numberOf);
    if (!onScreenOnly)
        for (const link* l : f.virtualLinks) writeVirtualLink(out, headers.virtualLink, fieldsOf(*l), numberOf);
}

std::string figureTextOf(const figure& f, const std::vector<ball*>& part) {
    // The part's balls are numbered 1, 2, ... in figure order, whatever
    // numbers they carry, so the text reads as a figure of its own.
    std::unordered_map<const ball*, int> numberIn;
    numberIn.reserve(part.size());
    auto inPart = [&](const ball* b) { return std::binary_search(part.begin(), part.end(), b); };
    auto number = [&](const ball* b) { return numberIn.at(b); };
    auto numbered = [&](const ball* b) { return numberIn.count(b) > 0; };
    textInMemory out;
    out.line("2");
    for (const ball* b : f.allBalls) {
        if (!inPart(b)) continue;
        const int n = static_cast<int>(numberIn.size()) + 1;
        numberIn[b] = n;
        writeBall(out, spacedHeaders.ball, n, fieldsOf(*b));
    }
    for (const link* l : f.allLinks)
        if (namesOnly<linkFieldTable>(*l, numbered)) writeLink(out, spacedHeaders.link, fieldsOf(*l), number);
    for (const tension* t : f.allTensions)
        if (namesOnly<tensionFieldTable>(*t, numbered))
            writeTension(out, spacedHeaders.tension, fieldsOf(*t), number);
    for (const link* l : f.virtualLinks)
        if (namesOnly<linkFieldTable>(*l, numbered))
            writeVirtualLink(out, spacedHeaders.virtualLink, fieldsOf(*l), number);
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
        writeBall(out, headers.ball, written, fieldsOf(f, v));
    });
    s.links.forEach([&](std::uint64_t, const linkFixed& f, const linkValues& v) {
        writeLink(out, headers.link, fieldsOf(f, v), number);
    });
    s.tensions.forEach([&](std::uint64_t, const tensionFixed& f, const tensionValues& v) {
        writeTension(out, headers.tension, fieldsOf(f, v), number);
    });
    s.virtualLinks.forEach([&](std::uint64_t, const linkFixed& f, const linkValues& v) {
        writeVirtualLink(out, headers.virtualLink, fieldsOf(f, v), number);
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

    // A field as the figure text writes it, onto an entity of the table.
    template <typename Field, typename Value>
    void readField(Value& v) {
        if constexpr (Field::form == textForm::ballNumber) {
            v = offsetNumber(integer(), offset);
        } else if constexpr (Field::form == textForm::ballReference) {
            v = resolve(integer());
        } else if constexpr (Field::form == textForm::integer) {
            v = static_cast<Value>(integer());  // a flag keeps whatever number the file gives
        } else if constexpr (Field::form == textForm::worldX) {
            v = real();
            if (fromPoint) v = v + pointX;
        } else if constexpr (Field::form == textForm::worldY) {
            v = real();
            if (fromPoint) v = v + pointY;
        } else if constexpr (Field::form == textForm::kind) {
            // A link may be of any kind; a ball of the kinds a ball has.
            if constexpr (std::is_same_v<entityOf<Field>, link>)
                v = linkKindFromText(in.next());
            else
                v = ballKindFromText(in.next());
        } else if constexpr (Field::form == textForm::colour) {
            for (int& c : v) c = integer();
        } else {
            v = real();
        }
    }

    // The rows of a record its text holds, onto the entity.
    template <typename Table, typename Entity>
    void readFields(Entity& e, rowsWritten rows) {
        forEachField<Table>([&](auto field) {
            using F = decltype(field);
            if constexpr (carries(F::use, fieldUse::text))
                if (rows == rowsWritten::text || F::form == textForm::ballReference) readField<F>(e.*F::onEntity);
        });
    }

    void readBall() {
        ball* b = hooks.newBall();
        staged.balls.push_back(b);
        readFields<ballFieldTable>(*b, rowsWritten::text);
        b->prevX = b->x;
        b->prevY = b->y;
        byNumber[b->number] = b;
    }

    // A link or a tension is kept only when every ball it names is there.
    template <typename Table, typename Entity>
    static void keepIfWhole(std::vector<Entity*>& list, Entity* e) {
        if (namesOnly<Table>(*e, [](const ball* b) { return b != nullptr; }))
            list.push_back(e);
        else
            delete e;
    }

    void readLink() {
        link* l = hooks.newLink();
        readFields<linkFieldTable>(*l, rowsWritten::text);
        keepIfWhole<linkFieldTable>(staged.links, l);
    }

    void readVirtualLink() {
        link* l = hooks.newLink();
        readFields<linkFieldTable>(*l, rowsWritten::ballsOnly);
        l->kind = entityKind::virtualLink;
        keepIfWhole<linkFieldTable>(staged.virtualLinks, l);
    }

    void readTension() {
        tension* t = fig.newTension();
        readFields<tensionFieldTable>(*t, rowsWritten::text);
        keepIfWhole<tensionFieldTable>(staged.tensions, t);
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
