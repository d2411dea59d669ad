// SPDX-License-Identifier: MIT
// Picking many items and reshaping what is picked, as a user does it:
// Shift + click and the Shift rectangle, Delete and the toolbar on many
// items, Shift + drag to move, M to mirror, G to snap to the grid.
#include <cmath>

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
        EXPECT_EQ(p->anchored, 0);
        EXPECT_EQ(p->kind, entityKind::background);
        EXPECT_EQ(p->rolls, 1);
    }
    for (const tumbla::link* l : {editor.picked.selectedLink, editor.picked.moreLinks.at(0)}) {
        EXPECT_EQ(l->width, (6.0 / valueStep) / valueStep);
        EXPECT_EQ(l->kind, entityKind::background);
    }
    const ball* untouched = at(300, 300);
    EXPECT_EQ(untouched->radius, 20.0);
    EXPECT_EQ(untouched->anchored, 1);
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
    press(editor.toolbar->newLevelButton);
    placeMainBall(100, 600);
    dragFromTo(300, 400, 400, 400);
    dragFromTo(400, 400, 350, 320);
    dragFromTo(350, 320, 300, 400);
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
