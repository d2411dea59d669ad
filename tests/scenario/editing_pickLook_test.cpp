// SPDX-License-Identifier: MIT
// What is picked, as a user sees and keeps it: a lone selected ball or link
// is highlighted as the hovered one is, a group of picked items is drawn in
// a colour of its own, a Shift rectangle adds to what is picked, a paste
// picks its links with its balls, and undo and redo keep the pick where its
// items are still there.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/scenario/editing_harness.h"

namespace tumbla {
namespace {

enum class drawnAs { plain, hoverYellow, pickColour };

// The main ball apart at (700, 600); a chain of three anchored balls at
// (200, 200), (300, 200), (400, 200); a lone ball at (200, 400). Nothing
// picked; the pointer rests on grey toolbar space.
struct pickLook : editingHarness {
    ball *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    link *ab = nullptr, *bc = nullptr;

    void SetUp() override {
        editingHarness::SetUp();
        placeMainBall(700, 600);
        dragFromTo(200, 200, 300, 200);
        dragFromTo(300, 200, 400, 200);
        placeAt(200, 400);
        a = at(200, 200);
        b = at(300, 200);
        c = at(400, 200);
        d = at(200, 400);
        ab = linkBetween(a, b, editor.fig.allLinks);
        bc = linkBetween(b, c, editor.fig.allLinks);
        ASSERT_TRUE(a && b && c && d && ab && bc);
        pickNothing();
        rest();
    }

    void rest() { moveTo(900, 315); }

    ball* at(int x, int y) const {
        for (ball* e : editor.fig.allBalls)
            if (e->x == x - 390 && e->y == y) return e;
        return nullptr;
    }

    // How the last frame drew the image centred at window pixel (x, y).
    drawnAs colourAt(double x, double y) const {
        for (const drawCall& call : io.calls) {
            if (call.kind != drawCall::imageCall || call.x1 != x || call.y1 != y) continue;
            if (call.red == 255 && call.green == 255 && call.blue == 0) return drawnAs::hoverYellow;
            if (call.red == pickedRed && call.green == pickedGreen && call.blue == pickedBlue)
                return drawnAs::pickColour;
            return drawnAs::plain;
        }
        ADD_FAILURE() << "nothing drawn at " << x << ", " << y;
        return drawnAs::plain;
    }

    std::vector<std::uint64_t> pickedSerials() const {
        std::vector<std::uint64_t> serials;
        editor.picked.forEachBall([&](const ball* e) { serials.push_back(e->serial); });
        editor.picked.forEachLink(
            [&](const link* e) { serials.push_back(e->serial + (std::uint64_t{1} << 62)); });
        std::sort(serials.begin(), serials.end());
        return serials;
    }
};

// The balls at (200, 200), (300, 200), (400, 200) and (200, 400), and the
// links between the first two and the next two (drawn at their middles), as
// each pick leaves them with the pointer over the ball at (400, 200).
TEST_F(pickLook, aLoneSelectionIsHighlightedAndAPickedGroupHasAColourOfItsOwn) {
    struct lookCase {
        const char* what;
        void (*pick)(pickLook&);
        drawnAs a, b, c, d, ab, bc;
    };
    using enum drawnAs;
    const lookCase cases[] = {
        {"nothing picked", [](pickLook&) {}, plain, plain, hoverYellow, plain, plain, plain},
        {"one ball, by a click", [](pickLook& t) { t.clickAt(200, 200); }, hoverYellow, plain,
         hoverYellow, plain, plain, plain},
        {"one link, by a click", [](pickLook& t) { t.clickAt(250, 200); }, plain, plain,
         hoverYellow, plain, hoverYellow, plain},
        {"two balls, by Shift + click",
         [](pickLook& t) {
             t.shiftClickAt(200, 200);
             t.shiftClickAt(200, 400);
         },
         pickColour, plain, hoverYellow, pickColour, plain, plain},
        {"a ball and a link, by Shift + click",
         [](pickLook& t) {
             t.shiftClickAt(200, 200);
             t.shiftClickAt(350, 200);
         },
         hoverYellow, plain, hoverYellow, plain, plain, hoverYellow},
        {"the chain, by a Shift rectangle; the hovered ball is one of them",
         [](pickLook& t) { t.shiftDragFromTo(150, 150, 450, 250); }, pickColour, pickColour,
         pickColour, plain, pickColour, pickColour},
    };
    for (const lookCase& k : cases) {
        SCOPED_TRACE(k.what);
        pickNothing();
        k.pick(*this);
        moveTo(400, 200);
        frames(1);
        EXPECT_EQ(colourAt(200, 200), k.a);
        EXPECT_EQ(colourAt(300, 200), k.b);
        EXPECT_EQ(colourAt(400, 200), k.c);
        EXPECT_EQ(colourAt(200, 400), k.d);
        EXPECT_EQ(colourAt(250, 200), k.ab);
        EXPECT_EQ(colourAt(350, 200), k.bc);
    }
}

TEST_F(pickLook, aShiftRectangleAddsToWhatIsPickedAndOneRoundEmptySpacePicksNothing) {
    shiftClickAt(200, 400);
    shiftDragFromTo(150, 150, 250, 250);  // round the first ball of the chain
    shiftDragFromTo(350, 150, 450, 250);  // round the last
    rest();
    frames(1);
    for (const ball* e : {a, c, d}) EXPECT_TRUE(editor.picked.holds(e));
    EXPECT_FALSE(editor.picked.holds(b));
    EXPECT_EQ(editor.picked.selectedBall, d) << "the toolbar goes on showing the ball picked first";
    shiftDragFromTo(150, 150, 450, 250);  // the whole chain: what is picked already stays picked
    for (const ball* e : {a, b, c, d}) EXPECT_TRUE(editor.picked.holds(e));
    for (const link* e : {ab, bc}) EXPECT_TRUE(editor.picked.holds(e));
    pickNothing();
    EXPECT_TRUE(editor.picked.empty());
}

TEST_F(pickLook, aPasteComesPickedWithItsLinks) {
    shiftDragFromTo(150, 150, 450, 250);
    control(keyC);
    pickNothing();
    moveTo(150, 500);
    control(keyV);
    ASSERT_EQ(editor.fig.allBalls.size(), 8u);
    ASSERT_EQ(editor.fig.allLinks.size(), 4u);
    int balls = 0, links = 0;
    for (const ball* e : editor.fig.allBalls) balls += editor.picked.holds(e);
    for (const link* e : editor.fig.allLinks) links += editor.picked.holds(e);
    EXPECT_EQ(balls, 3);
    EXPECT_EQ(links, 2);
    for (const link* e : {ab, bc})
        EXPECT_FALSE(editor.picked.holds(e)) << "the copied links are not picked";
    frames(1);
    EXPECT_EQ(colourAt(200 - 50, 500 + 0), drawnAs::pickColour);
    EXPECT_EQ(colourAt(250 - 50, 500 + 0), drawnAs::pickColour) << "a pasted link is drawn picked";
}

// Each change is made with the chain picked, then undone and redone: the
// pick stays on the items the restored figure still has, by what they are,
// though they are rebuilt anew.
TEST_F(pickLook, undoAndRedoKeepThePickWhereItsItemsAreStillThere) {
    struct undoCase {
        const char* what;
        void (*change)(pickLook&);
        bool pickAfterUndo;  // whether what was picked after the change is there after the undo
    };
    const undoCase cases[] = {
        {"a move of the picked chain", [](pickLook& t) { t.shiftDragFromTo(300, 200, 320, 230); },
         true},
        {"the Kind button on the picked chain",
         [](pickLook& t) { t.press(t.editor.toolbar->kindButton); }, true},
        {"a paste, which picks what it adds",
         [](pickLook& t) {
             t.control(keyC);
             t.moveTo(150, 500);
             t.control(keyV);
         },
         false},
    };
    for (const undoCase& k : cases) {
        SCOPED_TRACE(k.what);
        pickNothing();
        shiftDragFromTo(150, 150, 450, 250);
        const std::vector<std::uint64_t> before = pickedSerials();
        ASSERT_EQ(before.size(), 5u);
        k.change(*this);
        rest();
        const std::vector<std::uint64_t> after = pickedSerials();
        ASSERT_FALSE(after.empty());

        control(keyZ);
        editor.picked.forEachBall([](const ball* e) { EXPECT_FALSE(e->dead); });
        EXPECT_EQ(pickedSerials(), k.pickAfterUndo ? after : std::vector<std::uint64_t>{});
        control(keyY);
        EXPECT_EQ(pickedSerials(), k.pickAfterUndo ? after : std::vector<std::uint64_t>{});
        editor.picked.forEachBall([&](const ball* e) {
            EXPECT_NE(std::find(editor.fig.allBalls.begin(), editor.fig.allBalls.end(), e),
                      editor.fig.allBalls.end());
        });
        frames(1);
        if (!editor.picked.many()) continue;
        EXPECT_EQ(
            colourAt(editor.screenOf(*editor.picked.selectedBall).x, editor.screenOf(*editor.picked.selectedBall).y),
            drawnAs::pickColour);
        control(keyZ);  // back to the chain as it was
    }
}

}  // namespace
}  // namespace tumbla
