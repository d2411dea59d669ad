// SPDX-License-Identifier: MIT
// Pausing, stepping and rewinding a Play run, as a user does it: Tab or
// Pause stops the figure to the bit, "." moves it on by exactly the frame
// that unpaused Play would have given, a stopped figure can still be
// grabbed, and holding "," shows every earlier frame of the run exactly as
// it was, from which the run goes on as it went, or anew.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/scenario/editing_harness.h"
#include "tests/support/editorFigures.h"
#include "tests/unit/files_testing.h"

namespace tumbla {
namespace {

// A main ball above an anchored floor, and a free 3 x 3 grid that falls
// onto the floor (a virtual link pairs them) and rests there: motion,
// contacts and tensions, all in the start view.
void buildPlayground(editorState& e) {
    figures::addBall(e, 0, 200, 20);
    ball* floorStart = nullptr;
    ball* previous = nullptr;
    for (int i = 0; i < 12; ++i) {
        ball* b = figures::addBall(e, -330 + 60 * i, 520, 15, anchoring::anchored);
        if (previous) figures::addLink(e, previous, b);
        if (!floorStart) floorStart = b;
        previous = b;
    }
    figures::gridSpec g;
    g.rows = g.columns = 3;
    g.spacing = 40;
    g.originX = -150;
    g.originY = 250;
    g.ball.radius = 12;
    ball* gridStart = figures::addGrid(e, g);
    figures::addVirtualLink(e, gridStart, floorStart);
    figures::finish(e);
}

// A main ball beside a short chain, high above the world's floor: both fall,
// and the chain, in view all the way, leaves the world at y 3000 while the
// main ball is put back into view again and again.
void buildFallingPair(editorState& e) {
    figures::addBall(e, 0, 2700, 20);
    ball* a = figures::addBall(e, 80, 2700, 12);
    ball* b = figures::addBall(e, 120, 2700, 12);
    ball* c = figures::addBall(e, 160, 2700, 12);
    figures::addLink(e, a, b);
    figures::addLink(e, b, c);
    figures::finish(e);
}

// Every field of every ball that lasts from frame to frame, and the main
// ball's jump, to the bit.
std::vector<std::uint64_t> bitsOf(const editorState& e) {
    std::vector<std::uint64_t> bits;
    for (const ball* b : e.fig.allBalls) {
        for (double v : {b->x, b->y, b->vx, b->vy, b->prevX, b->prevY, b->anchorX, b->anchorY, b->radius, b->mass})
            bits.push_back(std::bit_cast<std::uint64_t>(v));
        bits.push_back(static_cast<std::uint64_t>(b->anchored));
        bits.push_back(static_cast<std::uint64_t>(b->kind));
    }
    bits.push_back(static_cast<std::uint64_t>(e.fig.jumpState));
    return bits;
}

// An editor of its own, set up as the fixture's is, driven frame by frame.
struct player {
    headlessPlatform io;
    editorState editor{io};
    explicit player(void (*build)(editorState&) = buildPlayground) {
        prepareHeadlessEditor(editor, io, 1);
        frame();
        build(editor);
        io.movePointer(900, 315);
    }
    void frame() {
        io.clock += 16;
        editor.runFrame();
    }
    void tap(int key) { hold(key, 1); }
    void hold(int key, int frames) {
        io.pressKey(key);
        for (int i = 0; i < frames; ++i) frame();
        io.releaseKey(key);
    }
};

struct playback : editingHarness {
    void SetUp() override {
        editingHarness::SetUp();
        buildPlayground(editor);
        moveTo(900, 315);  // grey toolbar space
    }

    void tapKey(int key) {
        keyDown(key);
        frames(1);
        keyUp(key);
    }
};

// Tab and Pause stop a run and start it again; "." stops a playing run too.
TEST_F(playback, pausingHoldsEveryBallToTheBitUntilResumed) {
    for (int key : {int{keyTab}, int{keyPause}, int{keyPeriod}}) {
        SCOPED_TRACE(key);
        if (editor.mode != figureMode::play) tapKey(keyP);
        frames(30);
        tapKey(key);
        ASSERT_TRUE(editor.playback.paused);
        const std::vector<std::uint64_t> held = bitsOf(editor);
        const double centreX = editor.viewCentreX, centreY = editor.viewCentreY;
        keyDown(keyRight);  // the main ball's keys wait too
        keyDown(keySpace);
        frames(200);
        keyUp(keySpace);
        keyUp(keyRight);
        EXPECT_EQ(bitsOf(editor), held);
        EXPECT_EQ(editor.viewCentreX, centreX);
        EXPECT_EQ(editor.viewCentreY, centreY);
        EXPECT_EQ(editor.mode, figureMode::play);
        tapKey(key == keyPeriod ? int{keyTab} : key);
        EXPECT_FALSE(editor.playback.paused);
        EXPECT_NE(bitsOf(editor), held);
    }
}

// The same figure and the same keys in two editors: one plays on, the other
// pauses, waits and steps with "."; after each step the two agree to the
// bit, view included.
TEST_F(playback, eachPeriodIsExactlyOneFrameOfUnpausedPlay) {
    player other;
    other.io.pressKey(keyRight);
    other.io.pressKey(keyP);
    keyDown(keyRight);
    keyDown(keyP);
    std::vector<std::vector<std::uint64_t>> played;
    std::vector<double> centres;
    for (int i = 0; i < 70; ++i) {
        other.frame();
        other.io.releaseKey(keyP);
        played.push_back(bitsOf(other.editor));
        centres.push_back(other.editor.viewCentreX);
    }
    frames(20);
    keyUp(keyP);
    ASSERT_EQ(bitsOf(editor), played[19]);
    tapKey(keyTab);
    frames(30);
    ASSERT_EQ(bitsOf(editor), played[19]);
    for (int step = 1; step <= 50; ++step) {
        tapKey(keyPeriod);
        ASSERT_EQ(bitsOf(editor), played[19 + step]) << "step " << step;
        ASSERT_EQ(editor.viewCentreX, centres[19 + step]) << "step " << step;
        frames(2);
        ASSERT_EQ(bitsOf(editor), played[19 + step]) << "still after step " << step;
    }
    EXPECT_TRUE(editor.playback.paused);
    keyUp(keyRight);
}

// A paused figure can be taken apart by hand: the grabbed ball goes where the
// pointer goes, nothing else moves, and the run goes on from there.
TEST_F(playback, aGrabbedBallFollowsThePointerWhilePaused) {
    tapKey(keyP);
    frames(40);
    tapKey(keyTab);
    const std::vector<std::uint64_t> before = bitsOf(editor);
    ball* target = editor.fig.allBalls.back();  // the grid's last ball
    moveTo(static_cast<int>(editor.screenOf(*target).x), static_cast<int>(editor.screenOf(*target).y));
    down(2);
    frames(1);
    ASSERT_EQ(editor.heldBall, target);
    moveTo(static_cast<int>(editor.screenOf(*target).x) + 60, static_cast<int>(editor.screenOf(*target).y) - 80);
    frames(3);
    EXPECT_EQ(target->x, editor.pointerWorldX());
    EXPECT_EQ(target->y, editor.pointerWorldY());
    EXPECT_EQ(target->vx, 0.0);
    std::vector<std::uint64_t> after = bitsOf(editor);
    const std::size_t fields = 12;
    const std::size_t last = editor.fig.allBalls.size() - 1;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (i / fields == last) continue;
        ASSERT_EQ(after[i], before[i]) << "field " << i % fields << " of ball " << i / fields;
    }
    up(2);
    moveTo(900, 315);
    frames(1);
    tapKey(keyTab);
    frames(1);
    EXPECT_NE(bitsOf(editor), after);
}

TEST_F(playback, theKeysDoNothingInDrawModeAndEachRunStartsUnpaused) {
    tapKey(keyTab);
    tapKey(keyPeriod);
    EXPECT_FALSE(editor.playback.paused);
    const std::vector<std::uint64_t> still = bitsOf(editor);
    tapKey(keyP);
    tapKey(keyTab);
    ASSERT_TRUE(editor.playback.paused);
    tapKey(keyP);
    EXPECT_EQ(editor.mode, figureMode::draw);
    frames(1);
    tapKey(keyP);
    EXPECT_FALSE(editor.playback.paused);
    const std::vector<std::uint64_t> first = bitsOf(editor);
    frames(1);
    EXPECT_NE(bitsOf(editor), first);
    EXPECT_NE(bitsOf(editor), still);
}

// The figure-wide keys held while paused change every visible ball but the
// main ball, as in a running frame: no save can hold a main ball that no
// frame leaves so.
TEST_F(playback, whilePausedTheMainBallStaysAsEveryFrameKeepsIt) {
    // What each key leaves on the other balls: a kind, or the anchor.
    const struct {
        int key;
        entityKind kind;
        anchoring anchored;
    } keys[] = {{'B', entityKind::background, anchoring::free},
                {'D', entityKind::damaging, anchoring::free},
                {'A', entityKind::damaging, anchoring::anchored}};
    tapKey(keyP);
    frames(5);
    tapKey(keyTab);
    ASSERT_TRUE(editor.playback.paused);
    for (const auto& k : keys) {
        SCOPED_TRACE(static_cast<char>(k.key));
        keyDown(keyLeftControl);
        keyDown(k.key);
        frames(3);
        keyUp(k.key);
        keyUp(keyLeftControl);
        frames(1);
        const ball& main = *editor.fig.allBalls.front();
        EXPECT_EQ(main.kind, entityKind::normal);
        EXPECT_EQ(main.anchored, anchoring::free);
        EXPECT_EQ(main.radius, 20.0);
        const ball& other = *editor.fig.allBalls.back();
        EXPECT_EQ(other.kind, k.kind);
        EXPECT_EQ(other.anchored, k.anchored);
    }
}

// ---- Rewinding ----------------------------------------------------------

// What a user does in frame k of a run (1 is the first Play frame), given
// the editor as the frame begins.
using runInputs = std::function<void(editorState&, headlessPlatform&, int)>;

void steer(editorState&, headlessPlatform& io, int k) {
    if (k == 10) io.pressKey(keyRight);
    if (k == 80) io.releaseKey(keyRight);
    if (k == 40 || k == 125) io.pressKey(keySpace);
    if (k == 41 || k == 126) io.releaseKey(keySpace);
    if (k == 150) io.pressKey(keyLeft);
    if (k == 230) io.releaseKey(keyLeft);
}

void grabAndThrow(editorState& e, headlessPlatform& io, int k) {
    if (k == 30) {
        const ball* b = e.fig.allBalls.back();
        io.movePointer(static_cast<int>(e.screenOf(*b).x), static_cast<int>(e.screenOf(*b).y));
        io.pressButton(2);
    }
    if (k > 30 && k <= 60) io.movePointer(io.pointerX + 3, io.pointerY - 4);
    if (k == 61) {
        io.releaseButton(2);
        io.movePointer(900, 315);
    }
}

// Changes made as the run goes: Control + D held three frames, Control + A
// for one, the ball size "+" for two.
void changeAsItRuns(editorState& e, headlessPlatform& io, int k) {
    const int control = keyLeftControl;
    if (k == 90 || k == 150) io.pressKey(control);
    if (k == 90) io.pressKey('D');
    if (k == 150) io.pressKey('A');
    if (k == 93 || k == 151) {
        io.releaseKey('D');
        io.releaseKey('A');
        io.releaseKey(control);
    }
    const toolbarButton& plus = e.toolbar->ballSizePlus;
    if (k == 170) {
        io.movePointer(static_cast<int>(plus.x + plus.width / 2), static_cast<int>(plus.y + plus.height / 2));
        io.pressButton(1);
    }
    if (k == 172) {
        io.releaseButton(1);
        io.movePointer(900, 315);
    }
}

struct rewindCase {
    const char* name;
    void (*build)(editorState&);
    runInputs inputs;
    int rewindTo;  // before what the inputs do; not inside a grab, which a resumed run would not hold
};

const rewindCase rewindCases[] = {
    {"steered", buildPlayground, steer, 100},
    {"grabbed and thrown", buildPlayground, grabAndThrow, 20},
    {"changed as it runs", buildPlayground, changeAsItRuns, 60},
    {"a chain leaves the world", buildFallingPair, [](editorState&, headlessPlatform&, int) {}, 30},
};

constexpr int runFrames = 300;

// A run of a player: P, then frames 1 to `to` with the case's inputs.
struct recordedRun {
    std::vector<std::vector<std::uint64_t>> bits;  // after each frame, frame 0 as Play began
    std::vector<double> centreX, centreY;
    std::string savedAt;  // the bytes saved after frame rewindTo

    void note(const editorState& e) {
        bits.push_back(bitsOf(e));
        centreX.push_back(e.viewCentreX);
        centreY.push_back(e.viewCentreY);
    }
};

std::string savedBytes(editorState& e, const std::string& path) {
    e.numberBalls();
    EXPECT_TRUE(e.writeFigureFile(path, figurePart::everything, headerStyle::spaced));
    return fixtures::slurp(path);
}

void playFrames(player& p, const rewindCase& c, int from, int to, recordedRun* run = nullptr) {
    for (int k = from; k <= to; ++k) {
        c.inputs(p.editor, p.io, k);
        p.frame();
        if (run) run->note(p.editor);
    }
}

void startRun(player& p, recordedRun* run = nullptr) {
    if (run) run->note(p.editor);
    p.io.pressKey(keyP);
}

// One editor plays the run; another plays it, holds "," back to the case's
// frame, which it shows to the bit at every step and saves to the bytes the
// first saved there; it then resumes, and the run goes on as the first did.
TEST(rewind, everyEarlierFrameAsItWasThenTheRunGoesOnAsItWent) {
    fixtures::scratchFolder folder;
    for (const rewindCase& c : rewindCases) {
        SCOPED_TRACE(c.name);
        recordedRun original;
        {
            player p(c.build);
            startRun(p, &original);
            playFrames(p, c, 1, c.rewindTo, &original);
            p.io.releaseKey(keyP);
            original.savedAt = savedBytes(p.editor, folder / "original.fig");
            playFrames(p, c, c.rewindTo + 1, runFrames, &original);
        }
        player p(c.build);
        startRun(p);
        playFrames(p, c, 1, runFrames);
        p.io.releaseKey(keyP);
        ASSERT_EQ(bitsOf(p.editor), original.bits[runFrames]);
        p.io.pressKey(keyComma);
        for (int k = runFrames - 1; k >= c.rewindTo; --k) {
            p.frame();
            ASSERT_EQ(bitsOf(p.editor), original.bits[k]) << "frame " << k;
            ASSERT_EQ(p.editor.viewCentreX, original.centreX[k]) << "frame " << k;
            ASSERT_EQ(p.editor.viewCentreY, original.centreY[k]) << "frame " << k;
        }
        p.io.releaseKey(keyComma);
        // Each frame was ready when the rewind reached it: re-running a span
        // of keys at once never stalled it.
        EXPECT_EQ(p.editor.playback.record.framesComputedOnDemand, 0);
        for (int i = 0; i < 5; ++i) p.frame();
        EXPECT_TRUE(p.editor.playback.paused);
        EXPECT_EQ(p.editor.playback.record.frame(), c.rewindTo);
        EXPECT_EQ(bitsOf(p.editor), original.bits[c.rewindTo]);
        EXPECT_EQ(savedBytes(p.editor, folder / "rewound.fig"), original.savedAt);
        // The same keys as then: the same run, from the frame of the Tab on.
        for (int k = c.rewindTo + 1; k <= runFrames; ++k) {
            c.inputs(p.editor, p.io, k);
            if (k == c.rewindTo + 1)
                p.tap(keyTab);
            else
                p.frame();
            ASSERT_EQ(bitsOf(p.editor), original.bits[k]) << "frame " << k << " after resuming";
        }
    }
}

// Going on with other keys replaces what followed; rewinding again goes
// back through the new frames, then through those both runs share.
TEST(rewind, resumingReplacesWhatFollowed) {
    const rewindCase& c = rewindCases[0];
    recordedRun original;
    {
        player p;
        startRun(p, &original);
        playFrames(p, c, 1, 200, &original);
    }
    player p;
    startRun(p);
    playFrames(p, c, 1, 200);
    p.io.releaseKey(keyP);
    p.hold(keyComma, 80);
    ASSERT_EQ(bitsOf(p.editor), original.bits[120]);
    p.io.releaseKey(keyLeft);
    p.io.pressKey(keyRight);
    recordedRun branch;  // frames 121 on
    p.tap(keyTab);       // going on takes effect in the frame of the Tab
    branch.note(p.editor);
    for (int k = 122; k <= 180; ++k) {
        p.frame();
        branch.note(p.editor);
    }
    p.io.releaseKey(keyRight);
    ASSERT_NE(branch.bits.back(), original.bits[180]);
    EXPECT_EQ(p.editor.playback.record.lastFrame(), 180);
    p.io.pressKey(keyComma);
    for (int k = 179; k >= 80; --k) {
        p.frame();
        const std::vector<std::uint64_t>& expected = k >= 121 ? branch.bits[k - 121] : original.bits[k];
        ASSERT_EQ(bitsOf(p.editor), expected) << "frame " << k;
    }
}

// A change made while the run stands rewound is the frame from then on: the
// frames after it go, and the run goes on from the changed figure.
TEST(rewind, aChangeWhileRewoundReplacesWhatFollowed) {
    player p;
    startRun(p);
    playFrames(p, rewindCases[0], 1, 150);
    p.io.releaseKey(keyP);
    p.hold(keyComma, 50);
    p.io.pressKey(keyLeftControl);
    p.tap('A');  // anchors every visible ball, which pans the view too
    p.io.releaseKey(keyLeftControl);
    EXPECT_EQ(p.editor.playback.record.frame(), 100);
    EXPECT_EQ(p.editor.playback.record.lastFrame(), 100);
    const std::vector<std::uint64_t> changed = bitsOf(p.editor);
    p.tap(keyPeriod);
    p.tap(keyComma);
    EXPECT_EQ(bitsOf(p.editor), changed);
    p.tap(keyComma);
    EXPECT_EQ(p.editor.playback.record.frame(), 99);
    EXPECT_EQ(p.editor.fig.allBalls.back()->anchored, anchoring::free) << "frame 99 came before the change";
}

// The record keeps no more than its bounds allow, and what it keeps is
// exact: a run longer than the frames kept, and a memory too small for the
// widest spacing of keys.
TEST(rewind, withinItsBoundsEveryFrameKeptIsExact) {
    struct bound {
        const char* name;
        int framesKept;
        std::size_t byteLimit;
    };
    for (const bound& b : {bound{"frames kept", 120, std::size_t{128} << 20}, bound{"memory", 3780, 64 << 10}}) {
        SCOPED_TRACE(b.name);
        const rewindCase& c = rewindCases[0];
        recordedRun original;
        {
            player p;
            startRun(p, &original);
            playFrames(p, c, 1, runFrames, &original);
        }
        player p;
        p.editor.playback.record.framesKept = b.framesKept;
        p.editor.playback.record.byteLimit = b.byteLimit;
        startRun(p);
        playFrames(p, c, 1, runFrames);
        p.io.releaseKey(keyP);
        const playRecord& record = p.editor.playback.record;
        EXPECT_LE(record.bytes(), b.byteLimit);
        EXPECT_GE(runFrames - record.firstFrame(), std::min(b.framesKept, 40)) << "keeps too little";
        EXPECT_LE(runFrames - record.firstFrame(), b.framesKept + record.keySpacing());
        p.io.pressKey(keyComma);
        for (int k = runFrames - 1; k >= record.firstFrame(); --k) {
            p.frame();
            ASSERT_EQ(bitsOf(p.editor), original.bits[k]) << "frame " << k;
        }
        const int first = record.firstFrame();
        for (int i = 0; i < 3; ++i) p.frame();
        EXPECT_EQ(record.frame(), first) << "no further back than what is kept";
        EXPECT_EQ(bitsOf(p.editor), original.bits[first]);
    }
}

// Control + Z after a run, rewound, resumed and changed in, still takes the
// figure back to where Play began, in Draw mode.
TEST(rewind, undoAfterPlayStillGoesBackToWherePlayBegan) {
    player p;
    const std::vector<std::uint64_t> beforePlay = bitsOf(p.editor);
    startRun(p);
    playFrames(p, rewindCases[0], 1, 120);
    p.io.releaseKey(keyP);
    p.hold(keyComma, 70);
    p.tap(keyTab);
    for (int i = 0; i < 30; ++i) p.frame();
    p.io.pressKey(keyLeftControl);
    p.tap('Z');
    p.io.releaseKey(keyLeftControl);
    EXPECT_EQ(p.editor.mode, figureMode::draw);
    EXPECT_EQ(bitsOf(p.editor), beforePlay);
    EXPECT_FALSE(p.editor.playback.record.running());
}

// The runner's user: a script that plays a sample 200 frames and holds ","
// for 100 saves the bytes of the same sample played 100 frames.
TEST(rewind, aRunnerScriptRewindsToTheBytesOfTheEarlierFrame) {
    fixtures::scratchFolder folder;
    const std::string sample = std::string(TUMBLA_SOURCE_DIR) + "/figures/jelly-square.tumbla";
    fixtures::spill(folder / "rewind.txt", "200 key-down 188\n300 key-up 188\n");
    ASSERT_EQ(runRunner({"--open", sample, "--play", "--frames", "100", "--save", folder / "played.fig"}), 0);
    ASSERT_EQ(runRunner({"--open", sample, "--play", "--script", folder / "rewind.txt", "--frames", "305", "--save",
                         folder / "rewound.fig"}),
              0);
    EXPECT_EQ(fixtures::slurp(folder / "rewound.fig"), fixtures::slurp(folder / "played.fig"));
}

TEST_F(playback, commaDoesNothingInDrawModeAndStopsAtTheStartOfTheRun) {
    const std::vector<std::uint64_t> still = bitsOf(editor);
    tapKey(keyComma);
    EXPECT_EQ(bitsOf(editor), still);
    EXPECT_FALSE(editor.playback.record.running());
    tapKey(keyP);
    frames(10);
    keyDown(keyComma);
    frames(15);
    keyUp(keyComma);
    EXPECT_EQ(editor.playback.record.frame(), 0);
    EXPECT_EQ(bitsOf(editor), still);
    const std::vector<std::string> texts = drawnTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Rewound to the earliest frame kept"), texts.end());
}

}  // namespace
}  // namespace tumbla
