// SPDX-License-Identifier: MIT
// Drawing the figure: active balls and links in size order, the main ball
// on top, colours by kind, selection, hover and the animated palette.
#include "render/figureDrawer.h"

#include <algorithm>
#include <cmath>

#include "editing/view.h"
#include "physics/geometry.h"

namespace tumbla {

namespace {

constexpr double ballImageScale = 0.006756756920367479;   // single-precision 1/148
constexpr double linkLengthScale = 0.0024999999441206455;  // single-precision 0.0025
constexpr double linkWidthScale = 0.019999999552965164;    // single-precision 0.02
constexpr double translucent = 0.5;
constexpr double angleFold = 45.0;
constexpr double anchorMarkArm = 5.0;      // pixels from the centre
constexpr double anchorMarkSmallest = 2.0;  // shorter arms would not read as a cross

void setPaletteColour(platform& io, const int* row) { io.setColour(row[0], row[1], row[2]); }

// The hovered item's yellow, and the colour of a picked group: a green that
// reads well on black and is neither a kind's colour, the virtual links'
// cyan nor the hover's yellow.
void setPickColour(platform& io, selection::look look) {
    if (look == selection::look::highlighted) io.setColour(255, 255, 0);
    if (look == selection::look::picked) io.setColour(pickedRed, pickedGreen, pickedBlue);
}

// Ascending by key and stable, so equal keys keep their list order: what a
// pass that exchanges neighbours only when the first compares greater
// gives. A key that is not a number sorts after all others, keeping the
// order strict.
bool drawsBefore(const drawItem& a, const drawItem& b) {
    if (std::isnan(a.sortKey)) return false;
    return a.sortKey < b.sortKey || std::isnan(b.sortKey);
}

// Stable sort by drawsBefore that keeps its buffers between frames, so a
// frame allocates nothing. It merges the ascending runs the list already has:
// a figure of one ball size and one link width is two runs, one merge.
void sortDrawList(std::vector<drawItem>& list, std::vector<drawItem>& scratch,
                  std::vector<std::size_t>& runs) {
    const std::size_t n = list.size();
    runs.clear();
    runs.push_back(0);
    for (std::size_t i = 1; i < n; ++i)
        if (drawsBefore(list[i], list[i - 1])) runs.push_back(i);
    runs.push_back(n);
    if (runs.size() <= 2) return;
    scratch.resize(n);
    drawItem* from = list.data();
    drawItem* to = scratch.data();
    while (runs.size() > 2) {
        std::size_t kept = 0;
        for (std::size_t r = 0; r + 1 < runs.size(); r += 2) {
            const std::size_t lo = runs[r], mid = runs[r + 1];
            const std::size_t hi = r + 2 < runs.size() ? runs[r + 2] : mid;
            std::size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) to[k++] = drawsBefore(from[j], from[i]) ? from[j++] : from[i++];
            while (i < mid) to[k++] = from[i++];
            while (j < hi) to[k++] = from[j++];
            runs[kept++] = lo;
        }
        runs[kept++] = n;
        runs.resize(kept);
        std::swap(from, to);
    }
    if (from != list.data()) list.swap(scratch);  // the buffers trade places: nothing copied
}

// Margins of the off-screen test, in pixels, beyond what the images reach;
// they absorb the rounding of the platform's corner arithmetic.
constexpr double cullMargin = 2.0;
// The ball image is a square as wide as the circle: drawn unturned it
// reaches the radius along each axis; 1.5 radii hold it at any turn (its
// corners are root 2 radii out) and the anchor mark, well inside.
constexpr double ballReach = 1.5;

// Whether an image that stays within `reach` of the segment from (ax, ay)
// to (bx, by) (a point for a ball) lies wholly outside the window: both ends
// beyond the same edge. A coordinate that is not a number compares false
// and keeps its item drawn, as before.
bool outsideWindow(double ax, double ay, double bx, double by, double reach, double width, double height) {
    return (ax + reach < 0 && bx + reach < 0) || (ay + reach < 0 && by + reach < 0) ||
           (ax - reach > width && bx - reach > width) || (ay - reach > height && by - reach > height);
}

// A large figure's balls and links are spread over more memory than the
// caches hold, and the passes below reach them through pointers: asking for
// the records a few items ahead lets their loads overlap.
constexpr std::size_t prefetchAhead = 8;
void touchSoon(const ball* b) {
    __builtin_prefetch(&b->serial);  // which names the ball's screen circle
    __builtin_prefetch(&b->x);
}
void touchSoon(const link* l) { __builtin_prefetch(l); }
void touchEnds(const link* l) {
    if (l->ballA) __builtin_prefetch(&l->ballA->x);
    if (l->ballB) __builtin_prefetch(&l->ballB->x);
}

}  // namespace

void figureDrawer::drawFigure(const figureLook& look) {
    platform& io = e.io;
    const figure& fig = e.fig;
    ball* const mainBall = e.mainBall;
    const double zoom = e.zoom;
    // The window as the platform shows it, or the display the editor laid
    // out when that is larger: never smaller than what is seen.
    const double width = std::max(io.windowWidth(), e.displayWidth);
    const double height = std::max(io.windowHeight(), e.displayHeight);
    drawList.clear();
    // Every active ball is projected, seen or not: the pointer's hit tests
    // read the screen circles. Off-screen items leave the list before the
    // sort, which keeps the order of those that stay.
    const std::vector<ball*>& balls = fig.activeBalls;
    for (std::size_t i = 0; i < balls.size(); ++i) {
        ball* b = balls[i];
        if (i + prefetchAhead < balls.size()) touchSoon(balls[i + prefetchAhead]);
        if (b == mainBall) continue;
        e.project(*b);
        const screenCircle c = e.screenOf(*b);
        const double reach = ballReach * std::fabs(c.radius) + cullMargin;
        if (!outsideWindow(c.x, c.y, c.x, c.y, reach, width, height))
            drawList.push_back(drawItem{b, nullptr, b->radius});
    }
    const std::vector<link*>& links = fig.activeLinks;
    for (std::size_t i = 0; i < links.size(); ++i) {
        link* l = links[i];
        if (i + 2 * prefetchAhead < links.size()) touchSoon(links[i + 2 * prefetchAhead]);
        if (i + prefetchAhead < links.size()) touchEnds(links[i + prefetchAhead]);
        if (!l->ballA || !l->ballB) continue;  // drawLink draws nothing for it
        // The bar lies along its ends and reaches half its drawn width
        // beyond them, whatever its angle.
        const double ax = worldToScreenX(l->ballA->x, e.viewCentreX, zoom, e.drawAreaWidth);
        const double ay = worldToScreenY(l->ballA->y, e.viewCentreY, zoom, e.displayHeight);
        const double bx = worldToScreenX(l->ballB->x, e.viewCentreX, zoom, e.drawAreaWidth);
        const double by = worldToScreenY(l->ballB->y, e.viewCentreY, zoom, e.displayHeight);
        const double drawnWidth = l->kind == entityKind::virtualLink ? virtualLinkWidth : l->width;
        const double reach = std::fabs(drawnWidth * zoom) / 2 + cullMargin;
        if (!outsideWindow(ax, ay, bx, by, reach, width, height))
            drawList.push_back(drawItem{nullptr, l, l->width});
    }
    sortDrawList(drawList, drawScratch, drawRuns);
    // The main ball comes last, drawn wherever it is, active or not.
    drawList.push_back(drawItem{mainBall, nullptr, 0.0});
    for (std::size_t i = 0; i < drawList.size(); ++i) {
        if (i + 2 * prefetchAhead < drawList.size()) {
            const drawItem& later = drawList[i + 2 * prefetchAhead];
            if (later.ball) touchSoon(later.ball);
            if (later.link) touchSoon(later.link);
        }
        if (i + prefetchAhead < drawList.size() && drawList[i + prefetchAhead].link)
            touchEnds(drawList[i + prefetchAhead].link);
        const drawItem& item = drawList[i];
        if (item.ball)
            drawBall(look, *item.ball);
        else if (item.link)
            drawLink(look, *item.link);
    }
}

void figureDrawer::drawBall(const figureLook& look, ball& b) {
    platform& io = e.io;
    e.project(b);
    const screenCircle c = e.screenOf(b);
    // Later rules override earlier ones.
    io.setColour(255, 255, 255);
    if (b.kind == entityKind::damaging) io.setColour(255, 0, 0);
    if (b.kind == entityKind::background) io.setAlpha(translucent);
    if (&b == e.mainBall) setPaletteColour(io, look.mainBallColour);
    setPickColour(io, e.picked.lookOf(&b));
    io.setScale(ballImageScale * c.radius, ballImageScale * c.radius);
    io.drawImage(look.ballImage, c.x, c.y);
    io.setScale(1, 1);
    io.setAlpha(1.0);
    if (e.mode == figureMode::draw && b.anchored == anchoring::anchored) drawAnchorMark(c);
}

// A small dark cross at the centre, so that an anchored ball and a free one
// no longer look alike while the figure is built.
void figureDrawer::drawAnchorMark(const screenCircle& c) {
    platform& io = e.io;
    const double arm = std::min(c.radius / 2, anchorMarkArm);
    if (arm < anchorMarkSmallest) return;
    io.setColour(0, 0, 0);
    io.drawLine(c.x - arm, c.y, c.x + arm, c.y);
    io.drawLine(c.x, c.y - arm, c.x, c.y + arm);
}

void figureDrawer::drawLink(const figureLook& look, const link& l) {
    if (!l.ballA || !l.ballB) return;
    platform& io = e.io;
    // A virtual link is shown at its own width, whatever it was made with.
    double drawnWidth = l.width;
    io.setColour(255, 255, 255);
    if (l.kind == entityKind::damaging) io.setColour(255, 0, 0);
    if (l.kind == entityKind::background) io.setAlpha(translucent);
    if (l.kind == entityKind::stop) setPaletteColour(io, look.stopLinkColour);
    if (l.kind == entityKind::virtualLink) {
        io.setColour(0, 255, 255);
        io.setAlpha(translucent);
        drawnWidth = virtualLinkWidth;
    }
    setPickColour(io, e.picked.lookOf(&l));

    const double zoom = e.zoom;
    const double height = e.displayHeight;
    const double ax = worldToScreenX(l.ballA->x, e.viewCentreX, zoom, e.drawAreaWidth);
    const double ay = worldToScreenY(l.ballA->y, e.viewCentreY, zoom, height);
    const double bx = worldToScreenX(l.ballB->x, e.viewCentreX, zoom, e.drawAreaWidth);
    const double by = worldToScreenY(l.ballB->y, e.viewCentreY, zoom, height);
    double dx = bx - ax;
    const double dy = by - ay;
    const double length = std::sqrt(dx * dx + dy * dy);
    dx = nearZeroGuard(dx);
    // The image's long axis follows the link; steep links turn half a turn,
    // so a vertical link is always drawn at -90 degrees.
    double angle = std::atan(dy / dx) * degreesPerRadian;
    if (angle > angleFold) angle = angle - 180;
    io.setRotation(angle);
    io.setScale(linkLengthScale * length, linkWidthScale * (drawnWidth / 2) * zoom);
    io.drawImage(look.linkImage, (ax + bx) / 2, (ay + by) / 2);
    io.setScale(1, 1);
    io.setRotation(0);
    io.setAlpha(1.0);
}

}  // namespace tumbla
