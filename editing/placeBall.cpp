// A click on empty drawing area places a ball with the settings for new
// balls, and selects it. N held makes it the first ball: the main ball.
#include "app/editorState.h"

namespace tumbla {

namespace {

constexpr int mouseLeft = 1;
constexpr int keyN = 78;

}  // namespace

void editorState::placeBall() {
    // The click count is asked every Draw-mode frame, so clicks made in Play
    // mode reach the first Draw-mode frame after it.
    const bool clickedNow = io.mouseHits(mouseLeft) > 0;
    const bool dragReleased = linkDragActive == 1 && !io.mouseDown(mouseLeft);
    if (!clickedNow && !dragReleased) return;
    if (!(io.mouseX() < drawAreaWidth) || picked.hoverBall || picked.hoverLink) return;

    noteBallChange();
    ball* b = newBall();
    b->x = pointerWorldX();
    b->y = pointerWorldY();
    b->prevX = b->x;
    b->prevY = b->y;
    b->radius = newBallSize;
    b->mass = newBallMass;
    b->angleStrength = newAngleStrength;
    project(*b);
    b->anchorX = b->x;
    b->anchorY = b->y;
    b->anchored = newBallAnchored;
    if (io.keyDown(keyN))
        fig.allBalls.insert(fig.allBalls.begin(), b);
    else
        fig.allBalls.push_back(b);
    updateEffectiveMasses();
    b->number = static_cast<int>(fig.allBalls.size());
    picked.selectedBall = b;
    fig.regroup();
}

}  // namespace tumbla
