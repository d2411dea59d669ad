// SPDX-License-Identifier: MIT
// The records the simulation runs on. Plain fields in record order; the
// operations are defined in the subsystem that owns each behaviour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tumbla {

struct body;

// Kinds are texts in files and on the toolbar; in memory they are one of
// these values, which map one to one onto the texts.
enum class entityKind : unsigned char { normal, background, damaging, stop, virtualLink };

const char* kindName(entityKind kind);

// How many entities of each type have been made so far in this run of the
// program; a new entity takes the count as its serial number, which no other
// entity of its type gets. The undo history names entities by it: an
// address may be reused once its entity is freed, and an undo rebuilds
// entities at new addresses but gives them back their serial numbers.
std::uint64_t& ballsMade();
std::uint64_t& linksMade();
std::uint64_t& tensionsMade();

// Draw mode holds figures still (their tensions act ten thousand times
// harder and nothing falls); Play mode lets them move. The values are those
// the mode has always had as a number.
enum class figureMode : int { draw = 1, play = -1 };

// Whether a ball is held at its anchor point, as the number files keep. A
// file may give another number, which is kept as it is: the ball then
// weighs as an anchored ball does but follows no anchor point.
enum class anchoring : int { free = 0, anchored = 1 };

// Whether a ball rolls along a link it touches or meets it with friction, as
// the number files keep; any number a file gives but 0 rolls.
enum class rolling : int { friction = 0, rolls = 1 };

struct ball {
    rolling rolls = rolling::friction;
    tumbla::body* body = nullptr;
    bool active = false;  // in the active set this frame
    entityKind kind = entityKind::normal;
    double effectiveMass = 0.0;
    double angleStrength = 0.0;
    double anchorX = 0.0, anchorY = 0.0;
    anchoring anchored = anchoring::anchored;
    int tensionCount = 0;
    int bodyNumber = 0;
    int number = 0;
    double mass = 1.0;
    double shiftX = 0.0, shiftY = 0.0;
    int colour[3] = {0, 0, 0};

    // Bookkeeping, not part of the figure: set when the ball has left the
    // figure and waits to be freed; scratch index for near-linear passes.
    bool dead = false;
    int scratch = 0;
    std::uint64_t serial = ++ballsMade();

    // The motion last: in a pooled record of 192 bytes these fields share
    // one cache line, which every step and every recorded frame read.
    double vx = 0.0, vy = 0.0;
    double prevX = 0.0, prevY = 0.0;
    double x = 0.0, y = 0.0;
    double radius = 15.0;

    // Pooled: a large figure allocates many at once (lifetime.cpp).
    static void* operator new(std::size_t size);
    static void operator delete(void* p);

    void deriveVelocity(double dt);
    // Puts back what carries the ball's motion into the next step besides
    // its place: its velocity and its place before the last step.
    void restoreMotion(double velocityX, double velocityY, double previousX, double previousY) {
        vx = velocityX;
        vy = velocityY;
        prevX = previousX;
        prevY = previousY;
    }
};

struct link {
    entityKind kind = entityKind::normal;
    ball* ballA = nullptr;
    ball* ballB = nullptr;
    double restLength = 0.0;
    double width = 3.0;
    int colour[3] = {0, 0, 0};

    bool dead = false;
    std::uint64_t serial = ++linksMade();

    static void* operator new(std::size_t size);
    static void operator delete(void* p);

    bool containsPoint(double px, double py) const;
};

// A virtual link is shown this wide, whatever width it was made with, and
// keeps that width once it has been shown: its collisions and the pointer's
// hit test use it from then on.
constexpr double virtualLinkWidth = 7.0;

// The virtual links among these have just been shown: they take the width
// they were shown at. A link without both ends is never shown and keeps its
// own.
void settleShownVirtualLinks(std::span<link* const> shown);

struct tension {
    ball* ballA = nullptr;
    ball* centre = nullptr;
    ball* ballB = nullptr;
    double restAngle = 0.0;
    double strength = 0.0;

    bool dead = false;
    std::uint64_t serial = ++tensionsMade();

    static void* operator new(std::size_t size);
    static void operator delete(void* p);

    void apply(figureMode mode, double dt);
};

struct body {
    int number = 0;
    int clusterNumber = 0;
    std::vector<ball*> balls;
    std::vector<link*> links;
    double maxX = 0.0, minX = 0.0, maxY = 0.0, minY = 0.0;

    bool active = false;  // in activeBodies this frame
};

struct bodyPair {
    body* bodyA = nullptr;
    body* bodyB = nullptr;
};

struct cluster {
    std::vector<body*> bodies;
    int number = 0;
    double maxX = 0.0, minX = 0.0, maxY = 0.0, minY = 0.0;
};

}  // namespace tumbla
