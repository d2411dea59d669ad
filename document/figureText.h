// SPDX-License-Identifier: MIT
// The figure text: a figure as the lines of a figure file, and back.
//
// Writing turns the figure, a part of it or an undo snapshot into lines.
// Reading streams the bytes through a bounded line buffer and turns every
// byte sequence into a defined figure: malformed values read by the rules
// of numberText, records that name a missing ball are dropped, and a text
// whose first line is not "2" is refused. What a read makes is kept apart
// from the figure until the whole text has been read, within a budget of
// memory, and may be cancelled; the caller then adds it or lets it go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/snapshot.h"
#include "document/textLines.h"
#include "physics/figure.h"

namespace tumbla {

// ---------------------------------------------------------------- writing

// Which entities a figure text gets: all of them, or what is on screen (the
// active balls, links and tensions, and no virtual links).
enum class figurePart { everything, onScreen };

// Record headers with a trailing space, as every figure file has them, or
// without (Save with R held).
enum class headerStyle { spaced, plain };

// The figure's lines: the version line and every record, balls under the
// numbers they carry.
void writeFigureText(textLines& out, const figure& f, figurePart part, headerStyle style);

// The text of a part of the figure (its balls sorted by address, the links,
// tensions and virtual links between them), its balls numbered 1, 2, ... in
// figure order, so it reads as a figure of its own.
std::string figureTextOf(const figure& f, const std::vector<ball*>& part);

// How a snapshot's records number their balls: with the numbers the balls
// carried when it was taken (what a save, which numbers the balls first,
// writes), or by their places in the list, whatever they carried.
enum class ballNumbers { asTaken, byPlace };

// The lines that writing the whole figure, as it was when the snapshot was
// taken, would have given, byte for byte (spaced headers). Reads nothing but
// the snapshot, so it may run on any thread while the figure goes on.
void writeSnapshotRecords(textLines& out, const figureSnapshot& s, ballNumbers numbering);

// ---------------------------------------------------------------- reading

// Where a figure text's bytes come from, a block at a time.
class byteSource {
public:
    // Up to `most` bytes into `into`: how many, 0 at the end, -1 when the
    // read failed (which ends the reading: no failed read is an end).
    virtual std::ptrdiff_t read(char* into, std::size_t most) = 0;
    // The bytes there are in all, for a long read's progress; 0 when unknown.
    virtual std::uint64_t size() const = 0;

protected:
    ~byteSource() = default;
};

// What a read asks of its caller as it goes: every entity it makes, with
// the construction defaults the caller gives (the editor draws a new ball's
// position and colour), and every so many records whether to go on, told
// what share of the bytes it has read. The defaults make plain entities
// and never stop.
class figureReadHooks {
public:
    virtual ball* newBall() { return new ball; }
    virtual link* newLink() { return new link; }
    virtual bool goesOn(double /*fractionRead*/) { return true; }

protected:
    ~figureReadHooks() = default;
};

// Which balls of the figure the records may name besides their own.
enum class namedBalls {
    none,      // the read replaces the figure
    byNumber,  // the figure's balls by the numbers they carry
    byPlace,   // the figure's balls by the numbers numberBalls would give them
};

// Where the balls read are put: as written, or with the least x and the
// least y of their centres on a point, anchors going with them ("Add Object").
enum class ballPlacement { asWritten, atPoint };

struct figureReadOptions {
    namedBalls named = namedBalls::none;
    long long numberOffset = 0;  // added to every ball number the text gives
    // Positions and anchors read as offsets from (pointX, pointY) and then
    // placed at it, with ballPlacement::atPoint.
    ballPlacement placement = ballPlacement::asWritten;
    double pointX = 0.0, pointY = 0.0;
    std::size_t budget = ~std::size_t{0};  // the memory the entities read may take
};

// What one read makes, kept apart from the figure until it is added: a
// text that cannot be read to its end, or would not fit in memory, leaves
// the figure as it was. Unless added, it is freed.
struct stagedFigure {
    std::vector<ball*> balls;
    std::vector<link*> links, virtualLinks;
    std::vector<tension*> tensions;
    bool committed = false;

    stagedFigure() = default;
    stagedFigure(const stagedFigure&) = delete;
    stagedFigure& operator=(const stagedFigure&) = delete;
    ~stagedFigure();

    // Room in the figure's lists for what appendTo adds: a lack of memory
    // then leaves them as they were rather than with part of the read added.
    void makeRoomIn(figure& f) const;
    void appendTo(figure& f);
};

enum class readOutcome {
    read,        // the whole text
    notAFigure,  // its first line is not "2", or could not be read
    readFailed,  // a read of the bytes failed after the first line
    tooLarge,    // beyond the budget
    cancelled,   // the hooks said to stop
    outOfMemory,
};

// Why a text was not read, in words: "" for a whole read, and for a failed
// read of the bytes, which the source tells.
const char* stopReason(readOutcome outcome);

// Reads a figure text into staged. The figure is only asked for the balls
// the options name and for new tensions; its lists stay as they are.
readOutcome readFigureText(byteSource& bytes, figure& into, const figureReadOptions& how,
                           figureReadHooks& hooks, stagedFigure& staged);
// The same for a text in memory, read where it lies.
readOutcome readFigureText(std::string_view text, figure& into, const figureReadOptions& how,
                           figureReadHooks& hooks, stagedFigure& staged);

// How many bytes this thread's figure reading has searched for line ends
// so far: a count that grows with the size of what was read, whatever ends
// its lines.
std::uint64_t lineSearchWork();

// Whether a text is a figure text with at least one ball: what a paste
// takes. Read by the rules of the figure reader.
bool figureTextHasBalls(std::string_view text);

}  // namespace tumbla
