// SPDX-License-Identifier: MIT
// The figure: every ball, link and tension, the structure derived from them
// (bodies, pairs, clusters), the part of it that is simulated this frame,
// and the step that moves it. It knows nothing of windows, views, tools or
// files: the application owns a figure, tells it each frame which world
// rectangle is in view, and steps it with one plain input record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "physics/contactGrid.h"
#include "physics/entities.h"
#include "physics/taskRunner.h"

namespace tumbla {

class relaxationSolver;
struct relaxationSolverDeleter {
    void operator()(relaxationSolver* s) const;  // physics/relaxation.cpp
};

// A rectangle of the world, as the view's edges give it.
struct worldRect {
    double left = 0.0, right = 0.0, top = 0.0, bottom = 0.0;
};

// What moves the figure in a step's motion: the mode, the time step, the
// held ball and the main ball with its keys.
struct motionInput {
    figureMode mode = figureMode::draw;
    double timeStep = 1.0;
    // The ball held with the mouse, put at the target point before the
    // passes; none when nothing is held.
    ball* heldBall = nullptr;
    double targetX = 0.0, targetY = 0.0;
    // The main ball (the figure's first ball, if any) and its keys.
    ball* mainBall = nullptr;
    bool pushLeft = false, pushRight = false, jump = false;
    // In Play mode a main ball that leaves this rectangle goes back to its
    // middle.
    worldRect view;
};

struct stepInput;

// What a stepHooks::beforeMotion tells the step: go on to the motion, or
// stop there until the application resumes it (figure::resumeStep), as when
// it waits for an answer the frame cannot go on without.
enum class afterHook { goOn, hold };

// How figure::step ended: the whole step ran, or it stopped before the
// motion because the hook held it.
enum class stepEnd { done, held };

// The application's part in the middle of a step. An application that
// looks at what is simulated, edits the figure or takes hold of a ball in
// its frame does so between the stages: after the active set is this
// step's (what it edits joins the simulation with the next step) and the
// masses are weighed (a ball taken hold of weighs as pinned from the next
// step on), yet before anything moves; so it can act neither wholly before
// the step nor wholly after it. Each hook may change the parts of the
// input the step has not used yet.
class stepHooks {
public:
    // The active set is this step's, the retired entities nothing names
    // are freed and the masses weighed; no ball has gone yet.
    virtual void simulatedSetReady(stepInput&) {}
    // The balls fallen out of the world are gone (`removed` of them, none
    // while holding still); the main ball's rules and the motion follow,
    // unless the hook holds the step there.
    virtual afterHook beforeMotion(stepInput&, std::size_t /*removed*/) { return afterHook::goOn; }
    // Holding still, the held ball is about to be carried to its target:
    // it is not there yet.
    virtual void beforeHeldBallCarried(const stepInput&) {}

protected:
    ~stepHooks() = default;
};

// What the application hands the figure for one step (figure::step).
struct stepInput {
    // The rectangle whose clusters are simulated.
    worldRect activeView;
    // Retired entities the application still names: they stay until a
    // later step finds them no longer named.
    std::span<ball* const> namedBalls;
    std::span<link* const> namedLinks;
    // The ball held as the step begins: it weighs as pinned. The ball the
    // motion carries (motion.heldBall) may be another one, grabbed in
    // between.
    ball* heldAtStart = nullptr;
    // A paused run: no ball falls out of the world, the main ball's rules
    // only keep its fields, and nothing moves but the held ball, carried to
    // its target.
    bool holdStill = false;
    motionInput motion;
    stepHooks* hooks = nullptr;
};

// The world's floor: a ball below it (the world's y grows downwards) has
// fallen out of the world, and the next frame removes it; the main ball
// alone may stand there.
inline constexpr double worldFloor = 3000.0;

// Whether removing a ball regroups the figure at once, or leaves that to
// the caller (who removes more first).
enum class afterRemoval { regroup, leaveGroups };

class figure {
public:
    figure();
    ~figure();
    figure(const figure&) = delete;
    figure& operator=(const figure&) = delete;

    // The master lists own the figure; the active lists hold extra
    // references for one frame. Every list keeps insertion order, on which
    // results depend.
    std::vector<ball*> allBalls;
    std::vector<link*> allLinks;
    std::vector<tension*> allTensions;
    std::vector<link*> virtualLinks;
    std::vector<body*> bodies;
    std::vector<bodyPair*> bodyPairs;
    std::vector<cluster*> clusters;
    std::vector<body*> activeBodies;
    std::vector<ball*> activeBalls;
    std::vector<link*> activeLinks;
    std::vector<tension*> activeTensions;
    std::vector<bodyPair*> activeBodyPairs;

    // The main ball's jump: 1 while Space asks for one, then -5 after a
    // jump, counting back up to 0 frame by frame before the next.
    int jumpState = 0;

    // Whose helpers run the relaxation passes beside the caller: the
    // program hands its runner; until then the passes run on the caller
    // alone. Results are the same bits whatever the helpers.
    taskRunner* tasks = &inlineTasks();
    std::unique_ptr<relaxationSolver, relaxationSolverDeleter> solver;

    // --- Lifetime (physics/lifetime.cpp) ---
    tension* newTension();
    // Removed entities are retired, not freed: references held for the rest
    // of the frame stay valid. collectGarbage frees what nothing names.
    void retire(ball* b);
    void retire(link* l);
    void retire(tension* t);
    void retireFigure();   // every ball, link, tension and virtual link; the lists emptied
    void retireDerived();  // bodies, pairs and clusters replaced by regroup
    void reserveRetired(std::size_t links, std::size_t tensions);  // before retiring many
    // After the active lists are rebuilt: frees every retired entity except
    // the balls and links the application still names (and the balls of
    // such a link).
    void collectGarbage(std::span<ball* const> namedBalls, std::span<link* const> namedLinks);

    // --- Structure (physics/structure.cpp) ---
    void regroup();
    void rebuildTensions(int bodyNumber);
    void deleteBall(ball* b, afterRemoval then);
    void deleteLink(link* l);
    void deleteBalls(std::span<ball* const> balls);  // each with all that names it; one regroup
    void deleteVisible(const ball* mainBall);  // every active ball but the main ball
    void clearScene();
    std::size_t removeStrayBalls(const ball* mainBall);  // how many went
    // Whether removeStrayBalls takes the ball: below the floor (unless it is
    // the main ball), beyond the world's edges, or no longer finite.
    static bool isStray(const ball& b, const ball* mainBall);

    // --- Active set (physics/activeSet.cpp) ---
    void activateBodies(const worldRect& view);

    // --- Time step (physics/timeStep.cpp) ---
    // A whole frame of the figure, in its order: the active set for the
    // view, the retired entities freed, the masses, the balls fallen out of
    // the world, the main ball's rules, then the motion (physicsStep). The
    // hooks come in between (stepHooks). A step the beforeMotion hook held
    // ends before the motion; resumeStep, given the input as the hook left
    // it, runs the rest: together they are the same frame as one step.
    stepEnd step(const stepInput& in);
    void resumeStep(const stepInput& in);
    void holdStill(const stepInput& in);  // a paused run's step
    void updateEffectiveMasses(const ball* heldBall);
    void pinAnchoredBalls();
    void applyTensions(figureMode mode, double dt);
    void applyLinks();
    void applyMainBallRules(const motionInput& in);
    // The main ball is always a normal, free, rolling ball of size 20 and
    // mass 1, whatever an edit made of it: every frame says so, a paused
    // one too.
    void keepMainBallAsItIs(ball& mainBall);
    // The motion: gravity, the held ball and anchors, the relaxation
    // passes, the velocities, the collisions.
    void physicsStep(const motionInput& in);
    void moveHeldBall(const motionInput& in);
    static bool heldBallAtTarget(const motionInput& in);  // true too when nothing is held

    // --- Collisions (physics/collisions.cpp) ---
    void collisionPasses(const motionInput& in);
    void collideBallLink(ball* p, link* l, const ball* mainBall);
    void collideBalls(ball* p, ball* q, const ball* mainBall);
    void recentreMainBall(const motionInput& in);

    // --- Contacts of paired bodies (physics/pairContacts.cpp) ---
    pairContactSearch pairContacts = pairContactSearch::grid;
    // Narrow contact tests made so far (ball with link, ball with ball): what
    // the broad phase saves shows here.
    std::uint64_t contactTests = 0;
    // Every ball of the list against every link (ball) of the other, in order.
    void ballLinkContacts(const std::vector<ball*>& balls, const std::vector<link*>& links, const ball* mainBall);
    void ballBallContacts(const std::vector<ball*>& balls, const std::vector<ball*>& others, const ball* mainBall);

private:
    contactGrid pairGrid;
    std::vector<ball*> deadBalls;
    std::vector<link*> deadLinks;
    std::vector<tension*> deadTensions;
    std::vector<body*> deadBodies;
    std::vector<bodyPair*> deadPairs;
    std::vector<cluster*> deadClusters;
};

}  // namespace tumbla
