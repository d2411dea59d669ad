// SPDX-License-Identifier: MIT
// Picking many items and reshaping what is picked, as a user does it:
// Shift + click and the Shift rectangle, Delete and the toolbar on many
// items, Shift + drag to move, M to mirror, T and L (or the wheel with
// Shift or Control) to turn and scale, G to snap to the grid.
#include <cmath>
#include <functional>
#include <numbers>

#include "tests/scenario/editing_harness.h"
#include "tests/unit/files_testing.h"

namespace tumbla::fixtures {
namespace {

double distance(const ball* p, const ball* q) {
    const double dx = q->x - p->x;
    const double dy = q->y - p->y;
    return std::sqrt(dx * dx + dy * dy);
}

// The main ball apart at (700, 600) and a free-standing 3 x 3 grid of
// anchored balls at window pixels 200, 300, 400 each way, linked along its
// rows and columns. Nothing picked; the pointer rests on grey toolbar
// space.
struct picking : editingHarness {
    scratchFolder folder;

    void SetUp() override {
        editingHarness::SetUp();
        placeMainBall(700, 600);
        for (int y : {200, 300, 400}) {
            dragFromTo(200, y, 300, y);
            dragFromTo(300, y, 400, y);
        }
        for (int x : {200, 300, 400}) {
            dragFromTo(x, 200, x, 300);
            dragFromTo(x, 300, x, 400);
        }
        ASSERT_EQ(editor.fig.allBalls.size(), 10u);
        ASSERT_EQ(editor.fig.allLinks.size(), 12u);
        pickNothing();
        rest();
    }

    void rest() { moveTo(900, 315); }

    // A new level: the main ball apart at (100, 600) and a triangle of
    // anchored balls at (300, 400), (400, 400) and (350, 320).
    void newTriangle() {
        press(editor.toolbar->newLevelButton);
        placeMainBall(100, 600);
        dragFromTo(300, 400, 400, 400);
        dragFromTo(400, 400, 350, 320);
        dragFromTo(350, 320, 300, 400);
    }

    // The ball whose centre is at window pixel (x, y) of the start view.
    ball* at(int x, int y) {
        for (ball* b : editor.fig.allBalls)
            if (b->x == x - 390 && b->y == y) return b;
        return nullptr;
    }

    std::string saved() {
        const std::string path = folder / "figure.fig";
        editor.numberBalls();
        EXPECT_TRUE(editor.writeFigureFile(path, figurePart::everything, headerStyle::spaced));
        return slurp(path);
    }

    // Images drawn in the colour of a picked group.
    int pickedImages() const {
        int n = 0;
        for (const drawCall& c : io.calls)
            if (c.kind == drawCall::imageCall && c.red == pickedRed && c.green == pickedGreen &&
                c.blue == pickedBlue)
                ++n;
        return n;
    }
};

TEST_F(picking, aRectanglePicksTheBallsInsideAndTheLinksWithBothEndsInsideAndDeleteTakesThem) {
    shiftDragFromTo(250, 150, 450, 450);
    rest();
    frames(1);
    EXPECT_EQ(editor.fig.allBalls.size(), 10u) << "the press placed no ball";
    int balls = 0, links = 0;
    for (const ball* b : editor.fig.allBalls) balls += editor.picked.holds(b);
    for (const tumbla::link* l : editor.fig.allLinks) links += editor.picked.holds(l);
    EXPECT_EQ(balls, 6);  // the columns at 300 and 400
    EXPECT_EQ(links, 7);  // three along the rows, four along the columns
    EXPECT_EQ(pickedImages(), 13);
    EXPECT_EQ(editor.toolbar->deleteButton.label, "Delete Selected Items");

    tapKey(keyDelete);
    EXPECT_TRUE(editor.picked.empty());
    EXPECT_EQ(editor.fig.allBalls.size(), 4u);
    ASSERT_EQ(editor.fig.allLinks.size(), 2u) << "only the left column's links stay";
    for (const tumbla::link* l : editor.fig.allLinks) EXPECT_EQ(l->ballA->x, 200 - 390);
    for (const tension* t : editor.fig.allTensions)
        for (const ball* b : {t->ballA, t->centre, t->ballB}) EXPECT_FALSE(b->dead);
    frames(2);  // what was deleted is freed; nothing names it
    EXPECT_EQ(editor.fig.activeBalls.size(), 4u);
}

TEST_F(picking, shiftClickAddsOrDropsOneItemAndAPlainClickStillPlacesABall) {
    ball* a = at(200, 200);
    ball* b = at(300, 300);
    tumbla::link* ab = linkBetween(at(200, 200), at(300, 200), editor.fig.allLinks);
    shiftClickAt(200, 200);
    shiftClickAt(300, 300);
    shiftClickAt(250, 200);  // on the link between (200, 200) and (300, 200)
    EXPECT_EQ(editor.fig.allBalls.size(), 10u);
    EXPECT_TRUE(editor.picked.holds(a));
    EXPECT_TRUE(editor.picked.holds(b));
    EXPECT_TRUE(editor.picked.holds(ab));
    EXPECT_EQ(editor.picked.selectedBall, a) << "the toolbar shows the first ball picked";

    shiftClickAt(200, 200);
    EXPECT_FALSE(editor.picked.holds(a));
    EXPECT_EQ(editor.picked.selectedBall, b);
    shiftClickAt(600, 500);  // empty space: nothing placed, nothing picked
    EXPECT_EQ(editor.fig.allBalls.size(), 10u);

    clickAt(600, 500);
    ASSERT_EQ(editor.fig.allBalls.size(), 11u);
    EXPECT_EQ(editor.picked.selectedBall, editor.fig.allBalls.back());
    EXPECT_FALSE(editor.picked.many());
    EXPECT_EQ(editor.picked.selectedLink, ab) << "placing keeps the selected link, as it always did";
}

TEST_F(picking, theToolbarActsOnEveryPickedItem) {
    ball* a = at(200, 200);
    ball* b = at(400, 400);
    shiftClickAt(200, 200);
    shiftClickAt(400, 400);
    shiftClickAt(250, 200);
    shiftClickAt(400, 350);
    toolbarPanel& t = *editor.toolbar;
    hold(t.ballSizePlus, 3);
    frames(1);
    hold(t.linkWidthMinus, 2);
    frames(1);
    press(t.anchorButton);  // "Release Ball": the shown ball is anchored
    press(t.kindButton);
    press(t.rollButton);
    rest();
    const double grown = ((20.0 * valueStep) * valueStep) * valueStep;
    for (const ball* p : {a, b}) {
        EXPECT_EQ(p->radius, grown);
        EXPECT_EQ(p->anchored, anchoring::free);
        EXPECT_EQ(p->kind, entityKind::background);
        EXPECT_EQ(p->rolls, rolling::rolls);
    }
    for (const tumbla::link* l : {editor.picked.selectedLink, editor.picked.moreLinks.at(0)}) {
        EXPECT_EQ(l->width, (6.0 / valueStep) / valueStep);
        EXPECT_EQ(l->kind, entityKind::background);
    }
    const ball* untouched = at(300, 300);
    EXPECT_EQ(untouched->radius, 20.0);
    EXPECT_EQ(untouched->anchored, anchoring::anchored);
    EXPECT_EQ(untouched->kind, entityKind::normal);
}

TEST_F(picking, aShiftDragMovesThePressedBallOrEveryPickedBallAndTheLinksTakeTheirNewLengths) {
    ball* moved = at(300, 300);
    shiftDragFromTo(300, 300, 330, 260);
    EXPECT_EQ(moved->x, 330 - 390);
    EXPECT_EQ(moved->y, 260);
    EXPECT_EQ(moved->anchorX, moved->x) << "an anchored ball takes its anchor along";
    EXPECT_EQ(moved->anchorY, moved->y);
    for (int x : {200, 400})
        EXPECT_EQ(linkBetween(moved, at(x, 300), editor.fig.allLinks)->restLength, distance(moved, at(x, 300)));
    EXPECT_TRUE(editor.picked.empty()) << "moving a ball that is not picked picks nothing";

    // The right column picked, moved by dragging one of its balls.
    shiftDragFromTo(350, 150, 450, 450);
    const ball* corner = at(200, 400);
    const double innerRest = linkBetween(at(400, 200), at(400, 300), editor.fig.allLinks)->restLength;
    shiftDragFromTo(400, 400, 450, 420);
    for (int y : {200, 300, 400}) {
        const ball* b = at(450, y + 20);
        ASSERT_NE(b, nullptr) << y;
        EXPECT_TRUE(editor.picked.holds(b));
    }
    EXPECT_EQ(corner->x, 200 - 390);
    EXPECT_EQ(linkBetween(at(450, 220), at(450, 320), editor.fig.allLinks)->restLength, innerRest)
        << "a link with both ends moved keeps its rest length";
}

TEST_F(picking, aMovedBallOfAFreeTriangleKeepsItsNewShapeInPlay) {
    newTriangle();
    ball* p = at(300, 400);
    ball* q = at(400, 400);
    ball* r = at(350, 320);
    ASSERT_TRUE(p && q && r);
    control('R');  // every ball free
    rest();
    const double before = distance(p, r);

    shiftDragFromTo(350, 320, 350, 220);
    EXPECT_EQ(r->y, 220.0);
    const double sides[] = {distance(p, q), distance(q, r), distance(r, p)};
    EXPECT_GT(sides[2], before + 80);

    tapKey('P');
    frames(120);
    ASSERT_EQ(editor.mode, figureMode::play);
    EXPECT_GT(p->y, 800.0) << "it fell";
    const double after[] = {distance(p, q), distance(q, r), distance(r, p)};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(after[i], sides[i], 0.01 * sides[i]) << "side " << i;
}

TEST_F(picking, mirroringTwiceGivesTheFigureBackAndOnceMirrorsAboutTheMiddle) {
    shiftDragFromTo(150, 150, 450, 450);
    const std::string original = saved();
    ball* corner = at(200, 200);
    tapKey('M');
    EXPECT_EQ(corner->x, 400 - 390) << "left to right about the middle of the picked part";
    EXPECT_EQ(corner->y, 200.0);
    EXPECT_EQ(corner->anchorX, corner->x);
    EXPECT_NE(saved(), original);
    tapKey('M');
    EXPECT_EQ(saved(), original);

    keyDown(keyShift);
    tapKey('M');
    keyUp(keyShift);
    EXPECT_EQ(corner->x, 200 - 390);
    EXPECT_EQ(corner->y, 400.0) << "Shift + M: top to bottom";
    keyDown(keyShift);
    tapKey('M');
    keyUp(keyShift);
    EXPECT_EQ(saved(), original);

    pickNothing();
    tapKey('M');
    EXPECT_EQ(saved(), original) << "nothing picked, nothing mirrored";
    EXPECT_EQ(editor.statusMessage, "Nothing is picked to mirror");
}

// Turning and scaling the picked 3 x 3 grid about its middle, window pixel
// (300, 300), by each input that does it: where its corner (200, 200) goes,
// in how many undo steps, and the rest lengths of its links.
struct reshapeCase {
    const char* name;
    std::function<void(picking&)> act;
    int steps;             // undo steps made
    double turn, scale;    // what the steps did in all: radians clockwise, factor
};

void withKey(picking& t, int modifier, int key) {
    if (modifier) t.keyDown(modifier);
    t.tapKey(key);
    if (modifier) t.keyUp(modifier);
}

void withWheel(picking& t, int modifier, int notches) {
    t.moveTo(300, 500);  // over the drawing area
    t.keyDown(modifier);
    t.io.turnWheel(notches);
    t.frames(1);
    t.keyUp(modifier);
    t.rest();
}

constexpr double fifteenDegrees = std::numbers::pi / 12;

const reshapeCase reshapeCases[] = {
    {"T", [](picking& t) { withKey(t, 0, 'T'); }, 1, fifteenDegrees, 1},
    {"ShiftT", [](picking& t) { withKey(t, keyShift, 'T'); }, 1, -fifteenDegrees, 1},
    {"TTwiceInAFrame", [](picking& t) { t.io.pressKey('T'); t.io.releaseKey('T'); withKey(t, 0, 'T'); }, 2,
     2 * fifteenDegrees, 1},
    {"ShiftWheelAway", [](picking& t) { withWheel(t, keyShift, 1); }, 1, fifteenDegrees, 1},
    {"ShiftWheelTwoNotchesBack", [](picking& t) { withWheel(t, keyShift, -2); }, 2, -2 * fifteenDegrees, 1},
    {"L", [](picking& t) { withKey(t, 0, 'L'); }, 1, 0, 1.1},
    {"ShiftL", [](picking& t) { withKey(t, keyShift, 'L'); }, 1, 0, 1 / 1.1},
    {"ControlWheelAway", [](picking& t) { withWheel(t, keyLeftControl, 1); }, 1, 0, 1.1},
    {"ControlWheelThreeNotchesBack", [](picking& t) { withWheel(t, keyLeftControl, -3); }, 3, 0,
     1 / 1.1 / 1.1 / 1.1},
};

struct eachReshape : picking, ::testing::WithParamInterface<reshapeCase> {};

TEST_P(eachReshape, turnsOrScalesThePickAboutItsMiddleInUndoSteps) {
    const reshapeCase& c = GetParam();
    shiftDragFromTo(150, 150, 450, 450);
    const std::string original = saved();
    ball* corner = at(200, 200);
    ball* main = editor.fig.allBalls.front();
    const double mainX = main->x;
    const link* row = linkBetween(at(200, 200), at(300, 200), editor.fig.allLinks);
    const double zoom = editor.zoom;

    c.act(*this);

    // The corner was 100 left of and 100 above the middle, (-90, 300).
    double dx = -100, dy = -100;
    for (int i = 0; i < c.steps; ++i) {
        const double a = c.turn / c.steps;
        const double f = std::pow(c.scale, 1.0 / c.steps);
        const double tx = (dx * std::cos(a) - dy * std::sin(a)) * f;
        dy = (dx * std::sin(a) + dy * std::cos(a)) * f;
        dx = tx;
    }
    EXPECT_NEAR(corner->x, -90 + dx, 1e-9);
    EXPECT_NEAR(corner->y, 300 + dy, 1e-9);
    EXPECT_EQ(corner->anchorX, corner->x) << "the anchor goes with its ball";
    EXPECT_EQ(corner->anchorY, corner->y);
    EXPECT_EQ(corner->prevX, corner->x) << "at rest";
    EXPECT_NEAR(row->restLength, 100 * c.scale, 1e-9) << "the links among the picked balls";
    if (c.scale == 1) {
        EXPECT_EQ(row->restLength, 100.0) << "a turn keeps their lengths to the bit";
    }
    EXPECT_NEAR(distance(row->ballA, row->ballB), row->restLength, 1e-9);
    EXPECT_EQ(main->x, mainX) << "a ball not picked stays";
    EXPECT_EQ(editor.zoom, zoom) << "the wheel did not zoom as well";
    EXPECT_TRUE(editor.picked.holds(corner)) << "still picked";

    for (int i = 0; i < c.steps; ++i) {
        EXPECT_NE(saved(), original) << "undo step " << i;
        control('Z');
    }
    EXPECT_EQ(saved(), original) << "one undo step a press or notch";
}

INSTANTIATE_TEST_SUITE_P(picking, eachReshape, ::testing::ValuesIn(reshapeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(picking, aTurnedAndScaledFreeBodyKeepsItsNewShapeInPlay) {
    newTriangle();
    dragFromTo(350, 320, 350, 200);  // a tail left out of the pick
    ball* p = at(300, 400);
    ball* q = at(400, 400);
    ball* r = at(350, 320);
    ball* tail = at(350, 200);
    ASSERT_TRUE(p && q && r && tail);
    pickNothing();
    control('R');  // every ball free
    shiftDragFromTo(280, 300, 420, 420);
    rest();
    ASSERT_TRUE(editor.picked.holds(p) && editor.picked.holds(r) && !editor.picked.holds(tail));

    tapKey('T');
    tapKey('T');
    tapKey('L');
    // The last, across the tension at r, holds only while the tail keeps its
    // new angle.
    const double sides[] = {distance(p, q), distance(q, r), distance(r, p), distance(r, tail), distance(p, tail)};
    EXPECT_NEAR(sides[0], 110.0, 1e-9);
    EXPECT_EQ(linkBetween(r, tail, editor.fig.allLinks)->restLength, sides[3]) << "the link out of the pick too";

    tapKey('P');
    frames(120);
    ASSERT_EQ(editor.mode, figureMode::play);
    EXPECT_GT(p->y, 800.0) << "it fell";
    const double after[] = {distance(p, q), distance(q, r), distance(r, p), distance(r, tail), distance(p, tail)};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(after[i], sides[i], 0.01 * sides[i]) << "side " << i;
}

TEST_F(picking, withNothingPickedTheKeysSaySoAndTheWheelZoomsAsBefore) {
    const std::string original = saved();
    tapKey('T');
    EXPECT_EQ(editor.statusMessage, "Nothing is picked to turn");
    keyDown(keyShift);
    tapKey('L');
    keyUp(keyShift);
    EXPECT_EQ(editor.statusMessage, "Nothing is picked to scale");
    EXPECT_EQ(saved(), original);

    // Picked, the plain wheel and Control + Shift + wheel still zoom; in
    // Play mode the wheel zooms with any modifier.
    shiftDragFromTo(150, 150, 450, 450);
    const std::string picked = saved();
    auto zoomsOnce = [&](std::initializer_list<int> held, const char* name) {
        const double zoom = editor.zoom;
        moveTo(300, 500);
        for (int key : held) keyDown(key);
        io.turnWheel(1);
        frames(1);
        for (int key : held) keyUp(key);
        EXPECT_NEAR(editor.zoom, zoom * 1.2, 1e-12) << name;
    };
    zoomsOnce({}, "the wheel alone");
    zoomsOnce({keyLeftControl, keyShift}, "Control + Shift + wheel");
    EXPECT_EQ(saved(), picked);
    tapKey('P');
    zoomsOnce({keyShift}, "Shift + wheel in Play");
    zoomsOnce({keyLeftControl}, "Control + wheel in Play");
}

TEST_F(picking, withSnappingOnPlacedMovedAndPastedBallsLandOnAGridThatFollowsTheZoom) {
    tapKey('G');
    frames(1);
    const std::vector<std::string> texts = drawnTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Snap to grid: 20"), texts.end());
    bool gridLine = false;  // world x -180 is window x 210
    for (const drawCall& c : io.calls) gridLine |= c.kind == drawCall::lineCall && c.x1 == 210 && c.x2 == 210;
    EXPECT_TRUE(gridLine);

    clickAt(613, 547);
    const ball* placed = editor.fig.allBalls.back();
    EXPECT_EQ(placed->x, 220.0);
    EXPECT_EQ(placed->y, 540.0);
    shiftDragFromTo(300, 300, 337, 271);
    EXPECT_EQ(at(330, 280), editor.fig.allBalls[5]) << "the moved ball is on the grid";
    // A small ball dragged out to empty space: the ball placed at the
    // release lands on the grid, off the pointer, and is linked all the same.
    ball* small = editor.fig.allBalls.back();
    small->radius = 4.0;
    dragFromTo(610, 540, 659, 629);
    const ball* end = editor.fig.allBalls.back();
    EXPECT_EQ(end->x, 260.0);
    EXPECT_EQ(end->y, 620.0);
    EXPECT_NE(linkBetween(small, end, editor.fig.allLinks), nullptr);

    // A pasted part: the corner of the box round its balls on the grid.
    pickNothing();
    shiftDragFromTo(150, 150, 250, 250);
    control(67);
    moveTo(113, 611);
    control(86);
    EXPECT_EQ(editor.fig.allBalls.back()->x, -280.0);
    EXPECT_EQ(editor.fig.allBalls.back()->y, 620.0);

    editor.zoom = 2.0;
    clickAt(613, 547);
    EXPECT_EQ(editor.fig.allBalls.back()->x, 110.0) << "a finer grid when zoomed in";
    tapKey('G');
    EXPECT_EQ(editor.statusMessage, "Snap to grid off");
    clickAt(500, 650);
    EXPECT_EQ(editor.fig.allBalls.back()->x, 55.0);
}

}  // namespace
}  // namespace tumbla::fixtures
