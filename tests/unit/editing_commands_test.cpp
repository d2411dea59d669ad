// SPDX-License-Identifier: MIT
// Single editing operations on a small editor: the limits, the mode toggle
// and the main ball rules.
#include <gtest/gtest.h>


#include "app/editorState.h"
#include "platform/headless/headlessPlatform.h"

using namespace tumbla;

namespace {

// Each test gets its own headless platform and editor. addBall both makes a ball and puts it in
// the figure, so clampValues and regroup see it.
struct editing : ::testing::Test {
    headlessPlatform io;
    editorState editor{io};

    ball* addBall() {
        ball* b = editor.newBall();
        editor.fig.allBalls.push_back(b);
        return b;
    }
};

// Written to all digits because EXPECT_EQ compares exactly. These, not the literals 0.1 and 0.01,
// are the values the clamps produce.
constexpr double tenth = 0.10000000149011612;
constexpr double hundredth = 0.009999999776482582;

}  // namespace

// Each row sets its value below, above and midway between its limits. The midpoint staying
// unchanged shows that clampValues alters only out-of-range values. For ball mass, the midpoint of
// about 0.01 and 100 stays about 50.005.
TEST_F(editing, clampValuesKeepsSettingsAndObjectsWithinTheirLimits) {
    ball* b = addBall();
    tumbla::link* l = editor.newLink();
    l->ballA = l->ballB = b;
    editor.fig.allLinks.push_back(l);
    tumbla::link* v = editor.newLink();
    v->kind = entityKind::virtualLink;
    editor.fig.virtualLinks.push_back(v);
    tension* t = editor.fig.newTension();
    editor.fig.allTensions.push_back(t);

    struct row {
        const char* name;
        double* value;
        double tooLow, lowest, tooHigh, highest;
    };
    const row rows[] = {
        {"newAngleStrength", &editor.newAngleStrength, 0.0, tenth, 5000.0, 3000.0},
        {"newBallSize", &editor.newBallSize, 0.7, 1.0, 1001.0, 1000.0},
        {"newLinkWidth", &editor.newLinkWidth, -3.0, 1.0, 2000.0, 1000.0},
        {"newBallMass", &editor.newBallMass, 0.001, hundredth, 10000.0, 9999.0},
        {"tension strength", &t->strength, 0.0, tenth, 3000.5, 3000.0},
        {"ball radius", &b->radius, 0.25, 0.5, 1e9, 1000.0},
        {"ball angle strength", &b->angleStrength, -1.0, tenth, 3001.0, 3000.0},
        {"ball mass", &b->mass, 0.0, hundredth, 101.0, 100.0},
        {"link width", &l->width, 0.1, 0.5, 1000.5, 1000.0},
    };
    for (const row& r : rows) {
        *r.value = r.tooLow;
        editor.clampValues();
        EXPECT_EQ(*r.value, r.lowest) << r.name;
        *r.value = r.tooHigh;
        editor.clampValues();
        EXPECT_EQ(*r.value, r.highest) << r.name;
        const double inside = (r.lowest + r.highest) / 2;
        *r.value = inside;
        editor.clampValues();
        EXPECT_EQ(*r.value, inside) << r.name;
    }
    // Virtual links have no limits.
    v->width = 0.01;
    editor.clampValues();
    EXPECT_EQ(v->width, 0.01);
}

// Leaving Draw clears both selections and regroups the one ball into one body. Leaving Play clears
// only the link.
TEST_F(editing, toggleModeClearsTheSelectionAndRegroupsOnlyWhenLeavingDraw) {
    ball* b = addBall();
    tumbla::link* l = editor.newLink();
    editor.mode = figureMode::draw;
    editor.picked.selectedBall = b;
    editor.picked.selectedLink = l;
    editor.toggleMode();
    EXPECT_EQ(editor.mode, figureMode::play);
    EXPECT_EQ(editor.picked.selectedBall, nullptr);
    EXPECT_EQ(editor.picked.selectedLink, nullptr);
    EXPECT_EQ(editor.fig.bodies.size(), 1u);  // regrouped
    editor.picked.selectedBall = b;
    editor.picked.selectedLink = l;
    editor.toggleMode();
    EXPECT_EQ(editor.mode, figureMode::draw);
    EXPECT_EQ(editor.picked.selectedBall, b);  // leaving Play clears only the link
    EXPECT_EQ(editor.picked.selectedLink, nullptr);
    // The link was never added to the figure, so the test deletes it itself.
    delete l;
}

// In Draw mode the rules still force the main ball's kind, radius 20, mass 1, free anchoring and
// rolling, but they leave its velocity alone.
TEST_F(editing, mainBallRulesForceItsFieldsAndSteerItInPlayMode) {
    ball* b = addBall();
    b->kind = entityKind::damaging;
    b->radius = 3;
    b->mass = 7;
    b->anchored = anchoring::anchored;
    b->rolls = rolling::friction;
    editor.mainBall = b;
    editor.mode = figureMode::draw;
    io.pressKey(keyLeft);
    editor.fig.applyMainBallRules(editor.frameInput());
    EXPECT_EQ(b->kind, entityKind::normal);
    EXPECT_EQ(b->radius, 20.0);
    EXPECT_EQ(b->mass, 1.0);
    EXPECT_EQ(b->anchored, anchoring::free);
    EXPECT_EQ(b->rolls, rolling::rolls);
    EXPECT_EQ(b->vx, 0.0);  // the arrows act only in Play mode
    editor.mode = figureMode::play;
    struct row {
        bool left, right;
        double vx;
    };
    // vx is reset each row, so the result is what the rules give from rest: an arrow sets a
    // velocity and both arrows together cancel to 0.
    for (row r : {row{true, false, -0.20000000298023224}, row{false, true, 0.20000000298023224},
                  row{true, true, 0.0}}) {
        b->vx = 0.0;
        io.keys[keyLeft] = r.left;
        io.keys[keyRight] = r.right;
        editor.fig.applyMainBallRules(editor.frameInput());
        EXPECT_EQ(b->vx, r.vx) << r.left << r.right;
    }
}

TEST_F(editing, spaceAsksForAJumpOnlyWhenReady) {
    ball* b = addBall();
    editor.mainBall = b;
    editor.mode = figureMode::play;
    io.pressKey(keySpace);
    struct row {
        int before, after;
    };
    // With space held, 0 becomes 1 and 1 stays 1. A negative value counts up by one, as -5 goes to
    // -4, except that -1 goes to 1, not 0.
    for (row r : {row{0, 1}, row{1, 1}, row{-5, -4}, row{-1, 1}}) {
        editor.fig.jumpState = r.before;
        editor.fig.applyMainBallRules(editor.frameInput());
        EXPECT_EQ(editor.fig.jumpState, r.after) << r.before;
    }
    io.releaseKey(keySpace);
    editor.fig.jumpState = 1;
    editor.fig.applyMainBallRules(editor.frameInput());
    // Once space is released, a ready state of 1 drops back to 0.
    EXPECT_EQ(editor.fig.jumpState, 0);
}

TEST_F(editing, withoutAMainBallTheRulesDoNothing) {
    editor.mode = figureMode::play;
    editor.fig.jumpState = -3;
    io.pressKey(keySpace);
    // With no main ball, jumpState is left as set even with space held.
    editor.fig.applyMainBallRules(editor.frameInput());
    EXPECT_EQ(editor.fig.jumpState, -3);
}

TEST_F(editing, clearSceneEmptiesTheFigureAndRestoresTheDefaults) {
    addBall();
    editor.fig.regroup();
    editor.zoom = 3;
    editor.viewCentreX = 40;
    editor.newBallMass = 7;
    editor.currentFileName = "figure.tumbla";
    // The figure is emptied and its bodies cleared, the view and new-object settings return to
    // their defaults, and the file name becomes empty.
    editor.clearScene();
    EXPECT_TRUE(editor.fig.allBalls.empty());
    EXPECT_TRUE(editor.fig.bodies.empty());
    EXPECT_EQ(editor.zoom, 1.0);
    EXPECT_EQ(editor.viewCentreX, 0.0);
    EXPECT_EQ(editor.viewCentreY, 350.0);
    EXPECT_EQ(editor.newBallMass, 1.0);
    EXPECT_EQ(editor.newBallSize, 20.0);
    EXPECT_EQ(editor.newLinkWidth, 6.0);
    EXPECT_EQ(editor.newAngleStrength, 300.0);
    EXPECT_EQ(editor.newBallAnchored, anchoring::anchored);
    EXPECT_EQ(editor.currentFileName, "");
}
