// SPDX-License-Identifier: MIT
#include "playback/playRecord.h"

#include <algorithm>
#include <utility>

#include "document/snapshotReaders.h"

namespace tumbla {

namespace {

// At most this many frames between keys: a rewind's first frames come from
// the ring, and the ring holds two spans of keys.
constexpr int widestKeySpacing = 32;
// The ring's share of the record's memory.
constexpr std::size_t ringShare = 4;

// Into memory the target already has, when it is large enough.
void copyMotion(const frameMotion& from, frameMotion& to) {
    to.balls.assign(from.balls.begin(), from.balls.end());
    to.mainBall = from.mainBall;
    to.jumpState = from.jumpState;
    to.view = from.view;
}

ball* ballAt(const figure& f, int place) {
    return place >= 0 && place < static_cast<int>(f.allBalls.size()) ? f.allBalls[place] : nullptr;
}

}  // namespace

void readMotion(const figure& f, frameMotion& m) {
    m.balls.resize(f.allBalls.size());
    for (std::size_t i = 0; i < f.allBalls.size(); ++i) {
        const ball& b = *f.allBalls[i];
        m.balls[i] = {b.x, b.y, b.vx, b.vy, b.prevX, b.prevY};
    }
    if (!f.allBalls.empty()) {
        const ball& b = *f.allBalls.front();
        m.mainBall = {b.kind, b.rolls, b.anchored, b.mass, b.radius};
    }
    m.jumpState = f.jumpState;
}

void applyMotion(figure& f, const frameMotion& m) {
    const std::size_t n = std::min(f.allBalls.size(), m.balls.size());
    for (std::size_t i = 0; i < n; ++i) {
        ball& b = *f.allBalls[i];
        const ballStepValues& s = m.balls[i];
        b.x = s.x;
        b.y = s.y;
        b.restoreMotion(s.vx, s.vy, s.prevX, s.prevY);
    }
    if (n > 0) {
        ball& b = *f.allBalls.front();
        b.kind = m.mainBall.kind;
        b.rolls = m.mainBall.rolls;
        b.anchored = m.mainBall.anchored;
        b.mass = m.mainBall.mass;
        b.radius = m.mainBall.radius;
    }
    f.jumpState = m.jumpState;
}

stepInput valuesOf(const stepInput& in) {
    stepInput values = in;
    values.namedBalls = {};
    values.namedLinks = {};
    values.heldAtStart = nullptr;
    values.motion.heldBall = nullptr;  // heldAtStep names it by its place
    values.motion.mainBall = nullptr;  // always the first ball
    values.hooks = nullptr;
    return values;
}

namespace {

// The ball the recorded step carried, found by its place once the balls
// fallen out of the world are gone, where the editor's grab found it.
class replayHooks final : public stepHooks {
public:
    replayHooks(const figure& f, const recordedStep& step) : f(f), step(step) {}
    afterHook beforeMotion(stepInput& in, std::size_t) override {
        in.motion.heldBall = ballAt(f, step.heldAtStep);
        return afterHook::goOn;
    }

private:
    const figure& f;
    const recordedStep& step;
};

}  // namespace

// The figure's step as the editor's frame took it: what it simulated, the
// ball held as it began, the main ball it had then, and the recorded input.
void replayStep(figure& f, const recordedStep& step) {
    ball* mainBall = f.allBalls.empty() ? nullptr : f.allBalls.front();
    ball* heldBefore = ballAt(f, step.heldAtMasses);
    ball* const named[] = {mainBall, heldBefore};
    replayHooks hooks(f, step);
    stepInput in = step.input;
    in.namedBalls = named;
    in.heldAtStart = heldBefore;
    in.motion.mainBall = mainBall;
    in.hooks = &hooks;
    f.step(in);
}

playRecord::playRecord() : readers(makeSnapshotReaders()) {}
playRecord::~playRecord() = default;

std::size_t playRecord::motionBytes() const { return sizeof(frameMotion) + ballsAtStart * sizeof(ballStepValues); }

std::size_t playRecord::bytes() const {
    std::size_t total = (ring.size() + keys.size()) * motionBytes() + steps.size() * sizeof(recordedStep);
    const epoch* counted = nullptr;
    for (const keyFrame& k : keys)
        if (k.structure.get() != counted) {
            counted = k.structure.get();
            total += counted->bytes;
        }
    return total;
}

void playRecord::startRun(const figure& live, figureSnapshot now, const viewState& view) {
    clear();
    ballsAtStart = live.allBalls.size();
    // Two spans of keys in the ring, within its share of the memory.
    const std::size_t slots = std::max<std::size_t>(byteLimit / ringShare / motionBytes(), 4);
    keyEvery = static_cast<int>(std::clamp<std::size_t>((slots - 2) / 2, 1, widestKeySpacing));
    ring.resize(2 * static_cast<std::size_t>(keyEvery) + 2);
    replay.tasks = live.tasks;  // the rewind steps on the live figure's helpers
    frameMotion motion;
    readMotion(live, motion);
    motion.view = view;
    auto structure = std::make_shared<epoch>();
    structure->bytes = figureSnapshot::bytesFor(now.balls.size(), now.links.size(), now.tensions.size(),
                                                now.virtualLinks.size());
    structure->figure = std::move(now);
    liveEpoch = structure;
    addKey(0, std::move(structure), motion);
    slotOf(0) = {0, motion};
    current = last = 0;
}

void playRecord::clear() {
    for (keyFrame& k : keys) spare.push_back(std::move(k.motion.balls));
    keys.clear();
    steps.clear();
    for (ringSlot& s : ring) s.frame = -1;
    current = last = 0;
    liveEpoch.reset();
    replayEpoch.reset();
    replayFrame = -1;
}

std::size_t playRecord::keyAtOrBefore(int frame) const {
    const auto after = std::upper_bound(keys.begin(), keys.end(), frame,
                                        [](int f, const keyFrame& k) { return f < k.frame; });
    return static_cast<std::size_t>(after - keys.begin()) - 1;
}

const recordedStep& playRecord::stepInto(int frame) const { return steps[frame - firstFrame() - 1]; }

playRecord::ringSlot& playRecord::slotOf(int frame) { return ring[static_cast<std::size_t>(frame) % ring.size()]; }

bool playRecord::ready(int frame) const {
    return ring[static_cast<std::size_t>(frame) % ring.size()].frame == frame;
}

void playRecord::truncateAfter(int frame) {
    if (last <= frame) return;
    while (keys.back().frame > frame) {
        spare.push_back(std::move(keys.back().motion.balls));
        keys.pop_back();
    }
    steps.resize(static_cast<std::size_t>(frame - firstFrame()));
    for (ringSlot& s : ring)
        if (s.frame > frame) s.frame = -1;
    if (replayFrame > frame) replayFrame = -1;
    last = frame;
}

void playRecord::addKey(int frame, std::shared_ptr<const epoch> structure, const frameMotion& motion) {
    keyFrame k;
    k.frame = frame;
    k.structure = std::move(structure);
    if (!spare.empty()) {
        k.motion.balls = std::move(spare.back());
        spare.pop_back();
    }
    copyMotion(motion, k.motion);
    keys.push_back(std::move(k));
}

void playRecord::dropOldKeys() {
    while (keys.size() > 1 && keys[1].frame <= current &&
           (keys[1].frame <= last - framesKept || bytes() > byteLimit)) {
        steps.erase(steps.begin(), steps.begin() + (keys[1].frame - keys[0].frame));
        spare.push_back(std::move(keys.front().motion.balls));
        keys.pop_front();
    }
    // Memory is kept for the keys to come, not for more.
    const std::size_t keysToCome = static_cast<std::size_t>(framesKept / keyEvery + 1);
    if (spare.size() > keysToCome) spare.resize(keysToCome);
}

void playRecord::noteStep(const figure& live, const recordedStep& step) {
    truncateAfter(current);
    steps.push_back(step);
    last = ++current;
    ringSlot& slot = slotOf(current);
    slot.frame = current;
    readMotion(live, slot.motion);
    slot.motion.view = step.viewAfter;
    if (current - keys.back().frame >= keyEvery) addKey(current, keys.back().structure, slot.motion);
    dropOldKeys();
}

void playRecord::noteEdit(const figure& live, figureSnapshot now, const viewState& view) {
    truncateAfter(current);
    auto structure = std::make_shared<epoch>();
    structure->bytes = figureSnapshot::bytesFor(now.balls.size(), now.links.size(), now.tensions.size(),
                                                now.virtualLinks.size());
    structure->figure = std::move(now);
    ringSlot& slot = slotOf(current);
    slot.frame = current;
    readMotion(live, slot.motion);
    slot.motion.view = view;
    // A change made while the run stands at a frame replaces the key there:
    // the frame is now what the change made of it.
    if (keys.back().frame == current) {
        spare.push_back(std::move(keys.back().motion.balls));
        keys.pop_back();
    }
    addKey(current, structure, slot.motion);
    liveEpoch = std::move(structure);
    if (replayFrame >= current) replayFrame = -1;
    dropOldKeys();
}

bool playRecord::sameStructure(const figure& live) const {
    const figureSnapshot& s = liveEpoch->figure;
    return live.allBalls.size() == s.balls.size() && live.allLinks.size() == s.links.size() &&
           live.allTensions.size() == s.tensions.size() && live.virtualLinks.size() == s.virtualLinks.size();
}

void playRecord::rebuildReplay(std::size_t key) {
    const keyFrame& k = keys[key];
    if (replayEpoch != k.structure) {
        replay.retireFigure();
        restoreSnapshot(*readers, replay, k.structure->figure, nullptr);
        replay.regroup();
        replayEpoch = k.structure;
    }
    applyMotion(replay, k.motion);
    replayFrame = k.frame;
}

// A figure's first step takes several times as long as the others (the
// solver lays out its lists), and so does the first after the record's
// figure is rebuilt for another epoch. That step is taken as soon as the
// epoch a rewind will need is known, outside the ring, so that it falls on
// the frame that stopped the run or began the rewind rather than in the
// middle of the rewind.
void playRecord::warmReplay(std::size_t key) {
    if (replayEpoch == keys[key].structure) return;
    rebuildReplay(key);
    replayStep(replay, stepInto(replayFrame + 1));
    ++replayFrame;
}

void playRecord::resetReplay(std::size_t key) {
    rebuildReplay(key);
    const keyFrame& k = keys[key];
    ringSlot& slot = slotOf(k.frame);
    slot.frame = k.frame;
    copyMotion(k.motion, slot.motion);
}

void playRecord::replayOnce() {
    const int next = replayFrame + 1;
    const recordedStep& step = stepInto(next);
    replayStep(replay, step);
    replayFrame = next;
    ringSlot& slot = slotOf(next);
    slot.frame = next;
    readMotion(replay, slot.motion);
    slot.motion.view = step.viewAfter;
}

// A frame needed at once: the steps from the key before it, all in this
// frame. Every frame between is kept in the ring too, for the frames after.
void playRecord::computeNow(int frame) {
    ++framesComputedOnDemand;
    const std::size_t key = keyAtOrBefore(frame);
    if (!(replayEpoch == keys[key].structure && replayFrame >= keys[key].frame && replayFrame < frame))
        resetReplay(key);
    while (replayFrame < frame) replayOnce();
}

playRecord::shownFrame playRecord::stepBack() {
    const int target = current - 1;
    if (!ready(target)) computeNow(target);
    const std::shared_ptr<const epoch>& structure = keys[keyAtOrBefore(target)].structure;
    shownFrame shown{&slotOf(target).motion, nullptr};
    if (structure != liveEpoch) {
        shown.restoreFirst = &structure->figure;
        liveEpoch = structure;
    }
    current = target;
    return shown;
}

// The ring holds frames above current - ring size without disturbing the
// frames a rewind still needs. The highest frame missing there is made
// next, from the key before it, once that key's frame fits there too, so
// that every frame stepped through is kept: a span of keys then costs one
// step a frame while the rewind shows the span above it.
void playRecord::prepareEarlierFrames() {
    if (!running()) return;
    const int lowest = std::max(firstFrame(), current - static_cast<int>(ring.size()) + 1);
    int missing = current - 1;
    while (missing >= lowest && ready(missing)) --missing;
    if (missing < lowest) {
        if (lowest > firstFrame()) warmReplay(keyAtOrBefore(lowest - 1));
        return;
    }
    const std::size_t key = keyAtOrBefore(missing);
    if (keys[key].frame < lowest) {
        warmReplay(key);
        return;
    }
    if (replayEpoch == keys[key].structure && replayFrame >= keys[key].frame && replayFrame < missing) {
        replayOnce();
        return;
    }
    resetReplay(key);
    if (replayFrame < missing) replayOnce();
}

}  // namespace tumbla
