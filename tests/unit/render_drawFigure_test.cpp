// SPDX-License-Identifier: MIT
// Drawing balls and links, read back from the headless platform's recorded
// calls: order, colours, alpha, scale, rotation and position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "editing/view.h"
#include "files_testing.h"
#include "tools/runner.h"

namespace tumbla {
namespace {

constexpr double ballScale = 0.006756756920367479;
constexpr double lengthScale = 0.0024999999441206455;
constexpr double widthScale = 0.019999999552965164;

struct drawing : ::testing::Test {
    headlessPlatform io;
    editorState editor{io};

    void SetUp() override {
        prepareHeadlessEditor(editor, io, 1);
        // Screen coordinates equal world coordinates in this view.
        editor.viewCentreX = 390.0;
        editor.viewCentreY = 350.0;
        editor.zoom = 1.0;
    }

    ball* makeBall(double x, double y, double radius, bool active = true) {
        ball* b = fixtures::addBall(editor, x, y, radius);
        if (active) editor.fig.activeBalls.push_back(b);
        return b;
    }

    link* makeLink(ball* a, ball* b, double width, entityKind kind = entityKind::normal) {
        link* l = fixtures::addLink(editor, a, b, width, kind);
        if (kind != entityKind::virtualLink) editor.fig.activeLinks.push_back(l);
        return l;
    }

    std::vector<drawCall> images() {
        std::vector<drawCall> out;
        for (const drawCall& c : io.calls)
            if (c.kind == drawCall::imageCall) out.push_back(c);
        return out;
    }

    std::vector<drawCall> drawFigure() {
        io.calls.clear();
        editor.drawFigure();
        return images();
    }
};

struct colour {
    int r, g, b;
    double alpha;
};

void expectColour(const drawCall& c, colour want, const char* what) {
    EXPECT_EQ(c.red, want.r) << what;
    EXPECT_EQ(c.green, want.g) << what;
    EXPECT_EQ(c.blue, want.b) << what;
    EXPECT_EQ(c.alpha, want.alpha) << what;
}

TEST_F(drawing, emptyFigureDrawsNothing) {
    EXPECT_TRUE(drawFigure().empty());
}

// Ascending by radius or width, equal keys in list order with balls before
// links, and the main ball last even when it is the smallest and inactive.
TEST_F(drawing, sizeOrderWithTheMainBallOnTop) {
    ball* main = makeBall(-5000.0, 9000.0, 1.0, false);
    editor.mainBall = main;
    ball* big = makeBall(100.0, 100.0, 20.0);
    ball* small = makeBall(200.0, 100.0, 6.0);
    makeLink(big, small, 6.0);           // equal to the small ball: after it
    makeLink(small, big, 3.0);           // thinnest: first
    makeLink(big, small, 20.0);          // equal to the big ball: after it
    const std::vector<drawCall> calls = drawFigure();
    ASSERT_EQ(calls.size(), 6u);
    const int ballImage = editor.ballImage, linkImage = editor.linkImage;
    const int images[] = {linkImage, ballImage, linkImage, ballImage, linkImage, ballImage};
    const double scaleYs[] = {widthScale * 1.5, ballScale * 6.0, widthScale * 3.0,
                              ballScale * 20.0, widthScale * 10.0, ballScale * 1.0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(calls[i].image, images[i]) << i;
        EXPECT_EQ(calls[i].scaleY, scaleYs[i]) << i;
    }
    EXPECT_EQ(calls[5].x1, -5000.0 + 0.0);  // main ball at its own place, off screen
    EXPECT_EQ(calls[5].y1, 9000.0);
}

// Many items with few distinct sizes, in shuffled order: the order drawn is
// that of a stable sort by size, frame after frame.
TEST_F(drawing, orderMatchesAStableSortOfManyItems) {
    std::vector<ball*> balls;
    unsigned seed = 7;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) % 4; };
    for (int i = 0; i < 300; ++i) balls.push_back(makeBall(i, 100.0, 4.0 + next()));
    for (int i = 0; i + 1 < 300; i += 2) makeLink(balls[i], balls[i + 1], 4.0 + next());
    std::vector<drawItem> expected;
    for (ball* b : editor.fig.activeBalls) expected.push_back(drawItem{b, nullptr, b->radius});
    for (link* l : editor.fig.activeLinks) expected.push_back(drawItem{nullptr, l, l->width});
    std::stable_sort(expected.begin(), expected.end(),
                     [](const drawItem& a, const drawItem& b) { return a.sortKey < b.sortKey; });
    for (int frame = 0; frame < 2; ++frame) {
        editor.drawFigure();
        ASSERT_EQ(editor.drawer.items().size(), expected.size() + 1);  // and the main ball slot
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(editor.drawer.items()[i].ball, expected[i].ball) << i;
            EXPECT_EQ(editor.drawer.items()[i].link, expected[i].link) << i;
        }
    }
}

TEST_F(drawing, noMainBallDrawsNothingExtra) {
    makeBall(100.0, 100.0, 20.0);
    EXPECT_EQ(drawFigure().size(), 1u);
}

// Each rule in turn; a later colour replaces an earlier one.
TEST_F(drawing, ballColours) {
    editor.paletteColours[0][0] = 11;
    editor.paletteColours[0][1] = 22;
    editor.paletteColours[0][2] = 33;
    makeBall(10, 10, 5);
    ball* damaging = makeBall(20, 10, 5);
    ball* background = makeBall(30, 10, 5);
    makeBall(40, 10, 5);  // after the background ball
    ball* selected = makeBall(50, 10, 5);
    ball* hovered = makeBall(60, 10, 5);
    ball* main = makeBall(70, 10, 5);
    damaging->kind = entityKind::damaging;
    background->kind = entityKind::background;
    selected->kind = entityKind::damaging;
    editor.picked.selectedBall = selected;
    editor.picked.hoverBall = hovered;
    editor.mainBall = main;
    std::vector<drawCall> calls = drawFigure();
    ASSERT_EQ(calls.size(), 7u);
    expectColour(calls[0], {255, 255, 255, 1.0}, "normal");
    expectColour(calls[1], {255, 0, 0, 1.0}, "damaging");
    expectColour(calls[2], {255, 255, 255, 0.5}, "background");
    expectColour(calls[3], {255, 255, 255, 1.0}, "after a background ball");
    expectColour(calls[4], {255, 255, 0, 1.0}, "selected damaging");
    expectColour(calls[5], {255, 255, 0, 1.0}, "hovered");
    expectColour(calls[6], {11, 22, 33, 1.0}, "main ball");
    editor.picked.hoverBall = main;
    calls = drawFigure();
    expectColour(calls[6], {255, 255, 0, 1.0}, "hovered main ball");
    EXPECT_EQ(io.alpha, 1.0);
    EXPECT_EQ(io.scaleX, 1.0);
}

TEST_F(drawing, ballPlaceAndScaleFollowTheView) {
    ball* b = makeBall(100.0, -20.0, 15.0);
    editor.zoom = 2.0;
    editor.viewCentreX = 50.0;
    editor.viewCentreY = 0.0;
    const std::vector<drawCall> calls = drawFigure();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].x1, 390.0 + (100.0 - 50.0) * 2.0);
    EXPECT_EQ(calls[0].y1, 350.0 + (-20.0 - 0.0) * 2.0);
    EXPECT_EQ(calls[0].scaleX, ballScale * 30.0);
    EXPECT_EQ(calls[0].scaleY, ballScale * 30.0);
    EXPECT_EQ(editor.screenOf(*b).radius, 30.0);
}

TEST_F(drawing, linkColours) {
    editor.paletteColours[1][0] = 44;
    editor.paletteColours[1][1] = 55;
    editor.paletteColours[1][2] = 66;
    ball* a = makeBall(0, 0, 1, false);
    ball* b = makeBall(10, 0, 1, false);
    struct {
        entityKind kind;
        bool selected;
        colour want;
        const char* what;
    } cases[] = {
        {entityKind::normal, false, {255, 255, 255, 1.0}, "normal"},
        {entityKind::damaging, false, {255, 0, 0, 1.0}, "damaging"},
        {entityKind::background, false, {255, 255, 255, 0.5}, "background"},
        {entityKind::stop, false, {44, 55, 66, 1.0}, "stop"},
        {entityKind::virtualLink, false, {0, 255, 255, 0.5}, "virtual"},
        {entityKind::virtualLink, true, {255, 255, 0, 0.5}, "selected virtual"},
        {entityKind::stop, true, {255, 255, 0, 1.0}, "selected stop"},
    };
    for (const auto& c : cases) {
        link* l = makeLink(a, b, 6.0, c.kind);
        editor.picked.selectedLink = c.selected ? l : nullptr;
        editor.picked.hoverLink = nullptr;
        io.calls.clear();
        editor.drawLink(*l);
        ASSERT_EQ(images().size(), 1u);
        expectColour(images()[0], c.want, c.what);
        EXPECT_EQ(l->width, c.kind == entityKind::virtualLink ? 7.0 : 6.0) << c.what;
        EXPECT_EQ(io.alpha, 1.0);
        EXPECT_EQ(io.rotation, 0.0);
    }
    // The stop colour is read afresh on every draw, so it follows the palette.
    link* stop = makeLink(a, b, 6.0, entityKind::stop);
    editor.paletteColours[1][0] = 45;
    io.calls.clear();
    editor.drawLink(*stop);
    EXPECT_EQ(images()[0].red, 45);
}

// The drawer writes nothing into the figure: a virtual link is shown at its
// own width, and takes that width when the editor settles what it showed,
// in the window or left out of it; one not shown keeps the width it has.
TEST_F(drawing, virtualLinksTakeTheShownWidthFromTheEditorNotFromTheDrawer) {
    ball* a = makeBall(100, 100, 5);
    ball* b = makeBall(300, 100, 5);
    ball* far = makeBall(5000, 100, 5);
    ball* farther = makeBall(6000, 100, 5);
    link* seen = makeLink(a, b, 3.0, entityKind::virtualLink);
    link* leftOut = makeLink(far, farther, 3.0, entityKind::virtualLink);
    link* notActive = makeLink(a, far, 3.0, entityKind::virtualLink);
    editor.fig.activeLinks.push_back(seen);
    editor.fig.activeLinks.push_back(leftOut);

    io.calls.clear();
    editor.drawer.drawFigure(editor.currentLook());
    for (const link* l : {seen, leftOut, notActive}) EXPECT_EQ(l->width, 3.0);
    const std::vector<drawCall> drawn = images();
    EXPECT_EQ(std::count_if(drawn.begin(), drawn.end(),
                            [](const drawCall& c) { return c.scaleY == widthScale * 3.5 * 1.0; }),
              1)
        << "the link in the window, drawn at the shown width";

    editor.drawFigure();
    EXPECT_EQ(seen->width, 7.0);
    EXPECT_EQ(leftOut->width, 7.0);
    EXPECT_EQ(notActive->width, 3.0);
}

TEST_F(drawing, linkAngleFoldScaleAndMidpoint) {
    struct {
        double ax, ay, bx, by, angle;
    } cases[] = {
        {100, 100, 110, 200, std::atan(10.0) * 57.29577951308232 - 180},  // about -95.7
        {100, 100, 200, 110, std::atan(0.1) * 57.29577951308232},         // about 5.7
        {100, 100, 100, 200, -90.0},  // vertical, downwards
        {100, 200, 100, 100, -90.0},  // vertical, upwards
        {200, 100, 100, 100, 0.0},    // right to left
        {100, 100, 100, 100, 0.0},    // one point: zero length
        {100, 100, 200, 200, 45.0},   // exactly 45: not folded
    };
    for (const auto& c : cases) {
        ball* a = makeBall(c.ax, c.ay, 1, false);
        ball* b = makeBall(c.bx, c.by, 1, false);
        link* l = makeLink(a, b, 8.0);
        editor.zoom = 1.0;
        io.calls.clear();
        editor.drawLink(*l);
        const drawCall call = images().at(0);
        const double dx = c.bx - c.ax, dy = c.by - c.ay;
        EXPECT_NEAR(call.rotation, c.angle, 1e-5) << c.bx << "," << c.by;
        EXPECT_EQ(call.scaleX, lengthScale * std::sqrt(dx * dx + dy * dy));
        EXPECT_EQ(call.scaleY, widthScale * 4.0 * 1.0);
        EXPECT_EQ(call.x1, (c.ax + c.bx) / 2);
        EXPECT_EQ(call.y1, (c.ay + c.by) / 2);
    }
}

// Whether an image call's picture meets the window [0, width] x [0, height]:
// the rotated rectangle of the image (centred handle) against the window, by
// separating axes.
bool imageMeets(const drawCall& c, double halfW, double halfH, double width, double height) {
    const double radians = c.rotation * 3.14159265358979323846 / 180.0;
    const double ux = std::cos(radians), uy = std::sin(radians);
    const double hx = halfW * std::fabs(c.scaleX), hy = halfH * std::fabs(c.scaleY);
    const double corners[4][2] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    double px[4], py[4];
    for (int i = 0; i < 4; ++i) {
        px[i] = c.x1 + ux * corners[i][0] - uy * corners[i][1];
        py[i] = c.y1 + uy * corners[i][0] + ux * corners[i][1];
    }
    if (*std::max_element(px, px + 4) < 0 || *std::min_element(px, px + 4) > width) return false;
    if (*std::max_element(py, py + 4) < 0 || *std::min_element(py, py + 4) > height) return false;
    // The rectangle's own axes: the window's corners all beyond one side.
    const double windowX[4] = {0, width, width, 0}, windowY[4] = {0, 0, height, height};
    for (const double axis : {0.0, 1.0}) {
        const double ax = axis == 0 ? ux : -uy, ay = axis == 0 ? uy : ux;
        const double reach = axis == 0 ? hx : hy;
        double lo = 1e300, hi = -1e300;
        for (int i = 0; i < 4; ++i) {
            const double d = (windowX[i] - c.x1) * ax + (windowY[i] - c.y1) * ay;
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        if (lo > reach || hi < -reach) return false;
    }
    return true;
}

// How far outside the window an image's bounding box lies, 0 when it meets.
double distanceOutside(const drawCall& c, double halfW, double halfH, double width, double height) {
    const double reach = std::hypot(halfW * c.scaleX, halfH * c.scaleY);
    const double dx = std::max({0.0, -(c.x1 + reach), c.x1 - reach - width});
    const double dy = std::max({0.0, -(c.y1 + reach), c.y1 - reach - height});
    return std::max(dx, dy);
}

bool sameCall(const drawCall& a, const drawCall& b) {
    return a.kind == b.kind && a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 && a.image == b.image &&
           a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha &&
           a.rotation == b.rotation && a.scaleX == b.scaleX && a.scaleY == b.scaleY && a.lineWidth == b.lineWidth;
}

// A figure larger than the window, in Draw mode (anchor marks drawn), with
// balls and links of several sizes and kinds, and the items at the edges:
// links across the window with both ends outside, a thick link outside whose
// edge shows, large balls whose centres are outside but whose edges show, a
// small ball just outside, and the main ball far away.
struct partlyInView : drawing {
    ball *across[4] = {}, *edgeBall = nullptr, *cornerBall = nullptr, *justOutside = nullptr;
    link *straightAcross = nullptr, *diagonalAcross = nullptr;

    void SetUp() override {
        drawing::SetUp();
        editor.mode = figureMode::draw;
        const double radii[] = {4, 6, 10, 30};
        const double widths[] = {3, 6, 12};
        const entityKind kinds[] = {entityKind::normal, entityKind::damaging, entityKind::background,
                                    entityKind::normal, entityKind::stop};
        const int columns = 24, rows = 18;
        std::vector<ball*> grid;
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < columns; ++i) {
                ball* b = makeBall(-700 + i * 110, -600 + j * 110, radii[(i * 7 + j * 3) % 4]);
                b->kind = kinds[(i + j) % 3];
                b->anchored = (i + j) % 3 == 0 ? anchoring::anchored : anchoring::free;
                grid.push_back(b);
            }
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < columns; ++i) {
                ball* b = grid[j * columns + i];
                if (i + 1 < columns) makeLink(b, grid[j * columns + i + 1], widths[(i + 2 * j) % 3], kinds[(i + j) % 5]);
                if (j + 1 < rows) makeLink(b, grid[(j + 1) * columns + i], widths[(2 * i + j) % 3], kinds[(i * j) % 5]);
            }
        across[0] = makeBall(-300, 340, 4);
        across[1] = makeBall(1500, 372, 4);
        across[2] = makeBall(-200, -150, 4);
        across[3] = makeBall(1300, 900, 4);
        straightAcross = makeLink(across[0], across[1], 5);
        diagonalAcross = makeLink(across[2], across[3], 9);
        makeLink(makeBall(100, -10, 4), makeBall(300, -10, 4), 40);  // thick: reaches y = 10
        edgeBall = makeBall(-40, 300, 60);      // reaches x = 20
        cornerBall = makeBall(1060, -30, 50);   // its image's corner reaches (1010, 20)
        justOutside = makeBall(-20, 500, 10);  // reaches x = -10
        editor.mainBall = makeBall(-5000, 9000, 8, false);
        editor.picked.hoverBall = grid[5 * columns + 7];
        editor.picked.selectedLink = straightAcross;
    }

    // The whole figure drawn item by item in the order drawFigure keeps:
    // stable by size, the main ball last.
    std::vector<drawCall> everyItemDrawn() {
        std::vector<drawItem> items;
        for (ball* b : editor.fig.activeBalls)
            if (b != editor.mainBall) items.push_back(drawItem{b, nullptr, b->radius});
        for (link* l : editor.fig.activeLinks) items.push_back(drawItem{nullptr, l, l->width});
        std::stable_sort(items.begin(), items.end(),
                         [](const drawItem& a, const drawItem& b) { return a.sortKey < b.sortKey; });
        io.calls.clear();
        for (const drawItem& item : items) {
            if (item.ball) editor.drawBall(*item.ball);
            if (item.link) editor.drawLink(*item.link);
        }
        mainBallCalls = io.calls.size();
        editor.drawBall(*editor.mainBall);
        return io.calls;
    }
    std::size_t mainBallCalls = 0;  // where the main ball's calls begin

    double halfWidth(const drawCall& c) const { return c.image == editor.ballImage ? 148 : 200; }
    double halfHeight(const drawCall& c) const { return c.image == editor.ballImage ? 148 : 50; }

    // The image call drawn with its centre at (x, y), if any.
    const drawCall* imageAt(const std::vector<drawCall>& calls, double x, double y) const {
        for (const drawCall& c : calls)
            if (c.kind == drawCall::imageCall && c.x1 == x && c.y1 == y) return &c;
        return nullptr;
    }
};

// The drawing of a figure partly in view is the whole figure's drawing with
// the calls of off-screen items left out: the same calls, in the same order,
// every image that meets the window among them and none far outside it;
// every active ball is still projected. In several views and window sizes.
TEST_F(partlyInView, offScreenItemsAreLeftOutAndTheRestDrawnAsBefore) {
    struct view {
        double centreX, centreY, zoom;
        int windowW, windowH;
    } views[] = {
        {390, 350, 1.0, 1024, 700},   // screen and world coincide
        {900, 200, 0.4, 1024, 700},   // zoomed out: most of the figure
        {100, 600, 2.5, 1024, 700},   // zoomed in: a few items
        {390, 350, 1.0, 1500, 1000},  // a window larger than the display laid out for it
    };
    for (const view& v : views) {
        SCOPED_TRACE(::testing::Message() << "view " << v.centreX << ", " << v.centreY << " at " << v.zoom
                                          << " in " << v.windowW << " x " << v.windowH);
        editor.viewCentreX = v.centreX;
        editor.viewCentreY = v.centreY;
        editor.zoom = v.zoom;
        io.resizeWindow(v.windowW, v.windowH);
        const std::vector<drawCall> whole = everyItemDrawn();
        for (ball* b : editor.fig.activeBalls) editor.circles.at(b->serial) = {-1, -1, -1};
        io.calls.clear();
        editor.drawFigure();
        const std::vector<drawCall> drawn = io.calls;

        // The main ball's calls close both drawings, the same wherever it is.
        const std::size_t tail = whole.size() - mainBallCalls;
        ASSERT_GE(drawn.size(), tail);
        for (std::size_t i = 1; i <= tail; ++i)
            EXPECT_TRUE(sameCall(drawn[drawn.size() - i], whole[whole.size() - i])) << "main ball call " << i;
        EXPECT_EQ(drawn[drawn.size() - tail].x1, editor.screenOf(*editor.mainBall).x);

        std::size_t at = 0, shown = 0;
        for (std::size_t i = 0; i < mainBallCalls; ++i) {
            const drawCall& c = whole[i];
            if (at < drawn.size() && sameCall(drawn[at], c)) {
                ++at;
                if (c.kind == drawCall::imageCall) {
                    EXPECT_LT(distanceOutside(c, halfWidth(c), halfHeight(c), v.windowW, v.windowH), 40.0)
                        << "drawn far off screen at " << c.x1 << ", " << c.y1;
                }
                continue;
            }
            if (c.kind == drawCall::imageCall)
                EXPECT_FALSE(imageMeets(c, halfWidth(c), halfHeight(c), v.windowW, v.windowH))
                    << "left out though seen at " << c.x1 << ", " << c.y1;
            else
                EXPECT_TRUE(std::max(c.x1, c.x2) < 0 || std::min(c.x1, c.x2) > v.windowW || std::max(c.y1, c.y2) < 0 ||
                            std::min(c.y1, c.y2) > v.windowH)
                    << "anchor mark left out though seen at " << c.x1 << ", " << c.y1;
            ++shown;
        }
        EXPECT_EQ(at, drawn.size() - tail) << "drawn calls that the whole drawing does not have, or out of order";
        EXPECT_GT(shown, 0u) << "nothing was off screen";
        for (ball* b : editor.fig.activeBalls) {
            EXPECT_EQ(editor.screenOf(*b).x, worldToScreenX(b->x, v.centreX, v.zoom, editor.drawAreaWidth));
            EXPECT_EQ(editor.screenOf(*b).y, worldToScreenY(b->y, v.centreY, v.zoom, editor.displayHeight));
            EXPECT_EQ(editor.screenOf(*b).radius, b->radius * v.zoom);
        }
    }
}

// The edge cases by name, where screen and world coincide.
TEST_F(partlyInView, itemsAtTheWindowsEdges) {
    io.calls.clear();
    editor.drawFigure();
    const std::vector<drawCall> drawn = io.calls;
    const drawCall* straight = imageAt(drawn, (-300 + 1500) / 2.0, (340 + 372) / 2.0);
    ASSERT_NE(straight, nullptr) << "a link across the window, both ends outside";
    EXPECT_EQ(straight->blue, 0) << "drawn selected";
    EXPECT_NE(imageAt(drawn, (-200 + 1300) / 2.0, (-150 + 900) / 2.0), nullptr) << "a diagonal link across the window";
    EXPECT_NE(imageAt(drawn, 200, -10), nullptr) << "a thick link whose edge shows";
    EXPECT_EQ(imageAt(drawn, 100, -10), nullptr) << "its end, outside";
    EXPECT_NE(imageAt(drawn, -40, 300), nullptr) << "a large ball whose edge shows";
    EXPECT_NE(imageAt(drawn, 1060, -30), nullptr) << "a large ball whose image's corner shows";
    EXPECT_EQ(imageAt(drawn, -20, 500), nullptr) << "a small ball just outside";
    EXPECT_EQ(imageAt(drawn, -300, 340), nullptr) << "the end of a link, outside";
    const drawCall* main = imageAt(drawn, -5000, 9000);
    ASSERT_NE(main, nullptr) << "the main ball";
    EXPECT_TRUE(std::all_of(main + 1, drawn.data() + drawn.size(),
                            [](const drawCall& c) { return c.kind == drawCall::lineCall; }))
        << "the main ball last, its anchor mark after it";
    EXPECT_EQ(editor.screenOf(*justOutside).x, -20.0) << "projected though not drawn";
}

}  // namespace
}  // namespace tumbla
