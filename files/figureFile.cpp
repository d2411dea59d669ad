// SPDX-License-Identifier: MIT
// Figure files: ball numbering, the writer and the reader.
//
// The writer never leaves a half-written figure behind: it writes a
// temporary file next to the target, flushes it to the disk and renames it
// over the target, so the old file stays whole until the new one is
// complete. The reader streams the file through a bounded line buffer and
// turns every byte sequence into a defined figure: malformed values read by
// the rules of numberText, records that name a missing ball are dropped, and
// a file whose first line is not "2" is refused without touching the figure.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "app/editorState.h"
#include "files/numberText.h"
#include "files/safeFileWriter.h"

namespace tumbla {

void editorState::numberBalls() {
    int n = 0;
    for (ball* b : fig.allBalls) b->number = ++n;
}

namespace {

// ---------------------------------------------------------------- writing

struct headerForms {
    std::string_view ball, link, tension, virtualLink;
};
constexpr headerForms spacedHeaders{"New Ball ", "New Link ", "New Tension ", "New Virtual Link "};
constexpr headerForms plainHeaderForms{"New Ball", "New Link", "New Tension", "New Virtual Link"};

int numberOf(const ball* b) { return b ? b->number : 0; }

// A figure file's lines kept in memory: a part of the figure as text for
// the clipboard.
class textLines {
public:
    std::string text;
    void line(std::string_view s) {
        text += s;
        endLine();
    }
    void integerLine(long long v) {
        appendIntegerText(text, v);
        endLine();
    }
    void realLine(double v) {
        appendRealText(text, v);
        endLine();
    }

private:
    void endLine() { text += "\r\n"; }
};

template <typename lines>
void writeColour(lines& out, const int* colour) {
    for (int i = 0; i < 3; ++i) out.integerLine(colour[i]);
}

// The fields of each record, as the live figure or a snapshot holds them.
struct ballFields {
    int number;
    double mass, x, y, radius;
    int anchored;
    double anchorX, anchorY, angleStrength;
    const int* colour;
    entityKind kind;
    int rolls;
};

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

ballFields fieldsOf(const ball& b) {
    return {b.number, b.mass, b.x, b.y, b.radius, b.anchored, b.anchorX, b.anchorY, b.angleStrength,
            b.colour, b.kind, b.rolls};
}

// Links and tensions name their balls by the number the file gives them.
template <typename Number = int (*)(const ball*)>
linkFields fieldsOf(const link& l, Number number = numberOf) {
    return {number(l.ballA), number(l.ballB), l.restLength, l.width, l.colour, l.kind};
}

template <typename Number = int (*)(const ball*)>
tensionFields fieldsOf(const tension& t, Number number = numberOf) {
    return {number(t.ballA), number(t.centre), number(t.ballB), t.restAngle, t.strength};
}

template <typename lines>
void writeBall(lines& out, std::string_view header, const ballFields& b) {
    out.line(header);
    out.integerLine(b.number);
    out.realLine(b.mass);
    out.realLine(b.x);
    out.realLine(b.y);
    out.realLine(b.radius);
    out.integerLine(b.anchored);
    out.realLine(b.anchorX);
    out.realLine(b.anchorY);
    out.realLine(b.angleStrength);
    writeColour(out, b.colour);
    out.line(kindName(b.kind));
    out.integerLine(b.rolls);
    out.line("");
    out.line("");
}

template <typename lines>
void writeLink(lines& out, std::string_view header, const linkFields& l) {
    out.line(header);
    out.integerLine(l.ballA);
    out.integerLine(l.ballB);
    out.realLine(l.restLength);
    out.realLine(l.width);
    writeColour(out, l.colour);
    out.line(kindName(l.kind));
    out.line("");
}

template <typename lines>
void writeTension(lines& out, std::string_view header, const tensionFields& t) {
    out.line(header);
    out.integerLine(t.ballA);
    out.integerLine(t.centre);
    out.integerLine(t.ballB);
    out.realLine(t.restAngle);
    out.realLine(t.strength);
    out.line("");
}

template <typename lines>
void writeVirtualLink(lines& out, std::string_view header, int ballA, int ballB) {
    out.line(header);
    out.integerLine(ballA);
    out.integerLine(ballB);
}

}  // namespace

bool editorState::writeFigureFile(const std::string& path, figurePart part, headerStyle style) {
    safeFileWriter out;
    if (!out.open(path)) {
        lastWriteError = out.error();
        return false;
    }
    const headerForms& headers = style == headerStyle::plain ? plainHeaderForms : spacedHeaders;
    const bool onScreenOnly = part == figurePart::onScreen;
    out.line("2");
    for (const ball* b : onScreenOnly ? fig.activeBalls : fig.allBalls) writeBall(out, headers.ball, fieldsOf(*b));
    for (const link* l : onScreenOnly ? fig.activeLinks : fig.allLinks) writeLink(out, headers.link, fieldsOf(*l));
    for (const tension* t : onScreenOnly ? fig.activeTensions : fig.allTensions)
        writeTension(out, headers.tension, fieldsOf(*t));
    if (!onScreenOnly)
        for (const link* l : fig.virtualLinks)
            writeVirtualLink(out, headers.virtualLink, numberOf(l->ballA), numberOf(l->ballB));
    if (out.commit()) return true;
    lastWriteError = out.error();
    return false;
}

std::string editorState::figureTextOf(const std::vector<ball*>& part) const {
    // The part's balls are numbered 1, 2, ... in figure order, whatever
    // numbers they carry, so the text reads as a figure of its own.
    std::unordered_map<const ball*, int> numberIn;
    numberIn.reserve(part.size());
    auto inPart = [&](const ball* b) { return std::binary_search(part.begin(), part.end(), b); };
    auto number = [&](const ball* b) { return numberIn.at(b); };
    auto allIn = [&](std::initializer_list<const ball*> balls) {
        return std::all_of(balls.begin(), balls.end(), [&](const ball* b) { return numberIn.count(b) > 0; });
    };
    textLines out;
    out.line("2");
    for (const ball* b : fig.allBalls) {
        if (!inPart(b)) continue;
        const int n = static_cast<int>(numberIn.size()) + 1;
        numberIn[b] = n;
        ballFields fields = fieldsOf(*b);
        fields.number = n;
        writeBall(out, spacedHeaders.ball, fields);
    }
    for (const link* l : fig.allLinks)
        if (allIn({l->ballA, l->ballB})) writeLink(out, spacedHeaders.link, fieldsOf(*l, number));
    for (const tension* t : fig.allTensions)
        if (allIn({t->ballA, t->centre, t->ballB})) writeTension(out, spacedHeaders.tension, fieldsOf(*t, number));
    for (const link* l : fig.virtualLinks)
        if (allIn({l->ballA, l->ballB}))
            writeVirtualLink(out, spacedHeaders.virtualLink, number(l->ballA), number(l->ballB));
    return std::move(out.text);
}

void writeSnapshotRecords(safeFileWriter& out, const figureSnapshot& s, ballNumbers numbering) {
    static_assert(std::is_same_v<std::int32_t, int>, "snapshot colours are written as the figure's");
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
        writeBall(out, headers.ball,
                  {written, v.mass, v.x, v.y, v.radius, v.anchored, v.anchorX, v.anchorY, v.angleStrength, f.colour,
                   static_cast<entityKind>(v.kind), v.rolls});
    });
    s.links.forEach([&](std::uint64_t, const linkFixed& f, const linkValues& v) {
        writeLink(out, headers.link,
                  {number(f.ballA), number(f.ballB), v.restLength, v.width, f.colour, static_cast<entityKind>(v.kind)});
    });
    s.tensions.forEach([&](std::uint64_t, const tensionFixed& f, const tensionValues& v) {
        writeTension(out, headers.tension, {number(f.ballA), number(f.centre), number(f.ballB), f.restAngle, v.strength});
    });
    s.virtualLinks.forEach([&](std::uint64_t, const linkFixed& f, const linkValues&) {
        writeVirtualLink(out, headers.virtualLink, number(f.ballA), number(f.ballB));
    });
}

bool writeSnapshotFile(const figureSnapshot& s, const std::string& path) {
    safeFileWriter out;
    if (!out.open(path)) return false;
    writeSnapshotRecords(out, s, ballNumbers::asTaken);
    return out.commit();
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

    explicit lineReader(int fd) : fd(fd) {
        line.reserve(maxKept);
        struct stat st;
        if (fstat(fd, &st) == 0 && st.st_size > 0) size = static_cast<std::uint64_t>(st.st_size);
    }
    explicit lineReader(std::string_view text)
        : fd(-1), block(text.data()), len(text.size()), consumed(text.size()), size(text.size()) {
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

    // The errno of a read that failed, which ends the reading; 0 when none did.
    int readError() const { return failedWith; }

    // What share of the file has been read, for a long read's progress.
    double fractionRead() const { return size > 0 ? static_cast<double>(consumed) / static_cast<double>(size) : 1.0; }

private:
    static constexpr std::size_t unknown = ~std::size_t{0};

    // Where the line at pos ends in the block: the first LF or NUL. Each is
    // searched for once and remembered until pos passes it, so lines of
    // either end cost time linear in the block, not in the block per line.
    const char* lineEnd() {
        if (lfAt == unknown || lfAt < pos) lfAt = static_cast<std::size_t>(firstOf('\n', block + pos, block + len) - block);
        if (nulAt == unknown || nulAt < pos) nulAt = static_cast<std::size_t>(firstOf('\0', block + pos, block + len) - block);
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
        while (!exhausted && fd >= 0) {
            ssize_t n = read(fd, storage, sizeof storage);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // A failed read is no end of file: the reading stops and the
                // caller refuses the file.
                if (n < 0) failedWith = errno;
                exhausted = true;
                break;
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

    int fd;  // -1: a text in memory, all in block from the start
    char storage[1 << 16];
    const char* block = storage;
    std::size_t pos = 0, len = 0;
    std::size_t lfAt = unknown, nulAt = unknown;
    std::uint64_t consumed = 0, size = 0;
    bool exhausted = false;
    int failedWith = 0;
    std::string line;
};

// Opens a regular file for reading; -1, and why, for anything else. Not
// blocking on the open keeps a named pipe from stalling the editor; devices
// and pipes are refused since they can stream without end.
int openRegularFile(const std::string& path, std::string& problem) {
    if (path.empty()) {
        problem = "no file was chosen";
        return -1;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = std::strerror(errno);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = "not a regular file";
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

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

// What one read makes, kept apart from the figure until the whole file has
// been read: a file that cannot be read to its end, or would not fit in
// memory, leaves the figure as it was. Unless committed, it is freed.
struct stagedFigure {
    std::vector<ball*> balls;
    std::vector<link*> links, virtualLinks;
    std::vector<tension*> tensions;
    bool committed = false;

    stagedFigure() = default;
    stagedFigure(const stagedFigure&) = delete;
    stagedFigure& operator=(const stagedFigure&) = delete;
    ~stagedFigure() {
        if (committed) return;
        for (ball* b : balls) delete b;
        for (link* l : links) delete l;
        for (link* l : virtualLinks) delete l;
        for (tension* t : tensions) delete t;
    }

    // Room in the figure's lists for what appendTo adds: a lack of memory
    // then leaves them as they were rather than with part of the read added.
    void makeRoomIn(figure& f) const {
        f.allBalls.reserve(f.allBalls.size() + balls.size());
        f.allLinks.reserve(f.allLinks.size() + links.size());
        f.allTensions.reserve(f.allTensions.size() + tensions.size());
        f.virtualLinks.reserve(f.virtualLinks.size() + virtualLinks.size());
    }

    void appendTo(figure& f) {
        makeRoomIn(f);
        f.allBalls.insert(f.allBalls.end(), balls.begin(), balls.end());
        f.allLinks.insert(f.allLinks.end(), links.begin(), links.end());
        f.allTensions.insert(f.allTensions.end(), tensions.begin(), tensions.end());
        f.virtualLinks.insert(f.virtualLinks.end(), virtualLinks.begin(), virtualLinks.end());
        committed = true;
    }
};

// What a read may spend on entities: the figure, its lists and the look-up
// of ball numbers, with room for what regrouping derives from them.
constexpr std::size_t ballCost = 2 * (sizeof(ball) + 96);
constexpr std::size_t linkCost = 2 * (sizeof(link) + 32);
constexpr std::size_t tensionCost = 2 * (sizeof(tension) + 32);

// The state of one read: where values come from, how file numbers map to
// balls, and which balls this read added.
struct figureReading {
    editorState& editor;
    lineReader& in;
    bool fromViewCentre;  // positions read as offsets from the view centre ("Add Object")
    long long offset;
    std::size_t bytesLeft;
    stagedFigure staged;
    // Each ball number to the last ball that carries it (those of the figure
    // when adding, then this read's in order), kept up to date as balls are
    // read, so a reference resolves as a walk of the balls taking the last
    // match would, in constant time.
    std::unordered_map<int, ball*> byNumber;
    bool tooLarge = false;
    bool cancelled = false;
    const std::string& path;
    int startedAt;
    unsigned records = 0;

    // Every so many records, a long read shows how far it is and may be
    // cancelled; the clock is not asked at every record.
    bool goesOn() {
        if ((++records & 1023) != 0) return true;
        cancelled = !editor.showReadProgress(path, in.fractionRead(), startedAt);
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

    // Why the records were not read to their end; "" when they were.
    std::string stoppedShort() const {
        if (tooLarge) return "the figure is too large for this machine's memory";
        if (cancelled) return "cancelled";
        return "";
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

    void readBall() {
        ball* b = editor.newBall();
        staged.balls.push_back(b);
        b->number = offsetNumber(integer(), offset);
        b->mass = real();
        b->x = real();
        if (fromViewCentre) b->x = b->x + editor.viewCentreX;
        b->y = real();
        if (fromViewCentre) b->y = b->y + editor.viewCentreY;
        b->radius = real();
        b->anchored = integer();
        b->anchorX = real();
        if (fromViewCentre) b->anchorX = b->anchorX + editor.viewCentreX;
        b->anchorY = real();
        if (fromViewCentre) b->anchorY = b->anchorY + editor.viewCentreY;
        b->angleStrength = real();
        for (int& c : b->colour) c = integer();
        b->kind = ballKindFromText(in.next());
        b->rolls = integer();
        b->prevX = b->x;
        b->prevY = b->y;
        byNumber[b->number] = b;
    }

    // A link record starts with its two ends; the record is kept only when
    // both name a ball.
    link* linkWithEnds() {
        link* l = editor.newLink();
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
        tension* t = editor.fig.newTension();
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
    // view centre. Anchor points go with their balls, so what the file
    // anchors stays anchored where the figure now is: released, a ramp or a
    // floor would fall away from the figure it carries.
    void placeAtViewCentre() {
        double minX = 9999999.0, minY = 9999999.0;
        for (const ball* b : staged.balls) {
            if (b->x < minX) minX = b->x;
            if (b->y < minY) minY = b->y;
        }
        const double shiftX = editor.viewCentreX - minX;
        const double shiftY = editor.viewCentreY - minY;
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

// Half of the machine's memory, or of the process's own limit where one is set.
std::size_t memoryShare() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // Counted in 64 bits: a 32-bit build's size_t holds neither a large
    // machine's memory nor the fallback.
    std::uint64_t most = pages > 0 && pageSize > 0
                             ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize)
                             : std::uint64_t{1} << 32;
    for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        struct rlimit limit;
        if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            most = std::min<std::uint64_t>(most, limit.rlim_cur);
    }
    return static_cast<std::size_t>(std::min<std::uint64_t>(most / 2, SIZE_MAX));
}

constexpr int progressAfterMillisecs = 500;

// Why a file could not be read, for the status line.
std::string readFailure(const std::string& path, const std::string& why) {
    return "Cannot open " + path + ": " + why;
}

}  // namespace

std::uint64_t lineSearchWork() { return searchedBytes; }

bool figureTextHasBalls(std::string_view text) {
    lineReader in(text);
    if (in.next() != "2") return false;
    while (!in.atEnd())
        if (headerKind(in.next()) == recordKind::ball) return true;
    return false;
}

editorState::addedPart editorState::addFigureText(std::string text, std::string& problem) {
    static const std::string fromClipboard = "the clipboard";
    lineReader in(text);
    addedPart part;
    std::vector<ball*>& added = part.balls;
    problem = "not a figure";
    if (in.next() != "2") return part;
    const int startedAt = io.millisecs();
    {
        // Positions as written, numbers after the figure's, as "Add Object"
        // reads, and into the figure only when the whole text has been read:
        // a text too large, or cancelled, leaves the figure and its undo
        // steps as they were. The reading's look-up of ball numbers is freed
        // before the figure regroups.
        figureReading reading{*this, in, false, static_cast<long long>(fig.allBalls.size()),
                              readMemoryShare(), {}, {}, false, false, fromClipboard, startedAt};
        try {
            reading.knowBallsByPlace(fig);
            reading.readRecords();
            problem = reading.stoppedShort();
            if (problem.empty()) {
                added = reading.staged.balls;
                part.links = reading.staged.links;
                part.links.insert(part.links.end(), reading.staged.virtualLinks.begin(),
                                  reading.staged.virtualLinks.end());
                reading.staged.makeRoomIn(fig);
                noteChange();
                reading.staged.appendTo(fig);
            }
        } catch (const std::bad_alloc&) {
            added.clear();
            part.links.clear();
            problem = "out of memory";
        }
        if (reading.cancelled) escapeAnswered = true;
    }
    std::string().swap(text);  // nor is the text kept while the figure regroups
    if (added.empty()) return part;
    // Grouping a large paste into bodies takes a while after its read: the
    // window says what it does rather than keep the last progress.
    if (io.millisecs() - startedAt >= progressAfterMillisecs)
        showInPlaceOfFrame("Adding " + std::to_string(added.size()) + " balls from the clipboard");
    fig.regroup();
    numberBalls();
    return part;
}

bool editorState::showReadProgress(const std::string& path, double fraction, int startedAt) {
    // A quit (a hangup, the window closed) does not wait for the read: the
    // figure as it was before the read is the work the frame then keeps.
    if (io.quitRequested()) quitPending = true;
    if (quitPending) return false;
    if (io.millisecs() - startedAt < progressAfterMillisecs) return true;
    showInPlaceOfFrame("Reading " + path + ": " + std::to_string(static_cast<int>(fraction * 100.0)) +
                       "% (Escape cancels)");
    return !io.keyDown(keyEscape);
}

void editorState::showInPlaceOfFrame(const std::string& text) {
    io.clearScreen();
    io.setScale(1, 1);
    io.setColour(255, 255, 255);
    io.drawText(text, (displayWidth - static_cast<double>(io.textWidth(text))) / 2, displayHeight / 2.0);
    io.present();
}

std::size_t editorState::readMemoryShare() const { return readBudget != 0 ? readBudget : memoryShare(); }

bool editorState::readFigureFile(readMode how, const std::string& path, std::string* problem) {
    const bool replace = how == readMode::replace;
    numberBalls();
    std::string chosen = path;
    if (chosen.empty()) {
        chosen = lastFilePath = io.requestFile("Open file:", figureFileFilter(), false, lastFilePath);
        noteDialogAnswer(chosen);
    }

    bool read = false;
    std::string why;  // when nothing is read
    int fd = openRegularFile(chosen, why);
    if (fd >= 0) {
        lineReader in(fd);
        if (in.next() == "2") {
            figureReading reading{*this, in, !replace, replace ? 0LL : static_cast<long long>(fig.allBalls.size()),
                                  readMemoryShare(), {}, {}, false, false, chosen, io.millisecs()};
            try {
                if (!replace) reading.knowBallsOf(fig);
                reading.readRecords();
                if (in.readError() != 0) {
                    why = std::string("reading failed: ") + std::strerror(in.readError());
                } else if (why = reading.stoppedShort(); !why.empty()) {
                    if (reading.cancelled) escapeAnswered = true;
                } else {
                    if (!replace) reading.placeAtViewCentre();
                    if (replace) {
                        currentFileName = chosen;
                        fig.retireFigure();
                    }
                    reading.staged.appendTo(fig);
                    read = true;
                }
            } catch (const std::bad_alloc&) {
                why = "out of memory";
            }
        } else {
            why = in.readError() != 0 ? std::strerror(in.readError()) : "not a figure file";
        }
        close(fd);
    }

    fig.regroup();
    io.flushKeys();
    numberBalls();
    picked.clearSelected();
    // A caller that asks why reports it itself; a cancelled dialog is no failure.
    if (problem != nullptr)
        *problem = read ? "" : why;
    else if (!read && !chosen.empty())
        showStatus(readFailure(chosen, why), {chosen});
    return read;
}
}  // namespace tumbla
