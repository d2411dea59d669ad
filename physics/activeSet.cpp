// SPDX-License-Identifier: MIT
// Once per frame: which clusters overlap the visible world rectangle, and
// from them the active lists that the physics and the drawing walk.
#include <algorithm>

#include "physics/figure.h"
#include "physics/boxes.h"

namespace tumbla {

void figure::activateBodies(const worldRect& view) {
    activeBalls.clear();
    activeTensions.clear();
    activeLinks.clear();
    activeBodies.clear();
    activeBodyPairs.clear();
    for (ball* b : allBalls) b->active = false;

    for (body* bd : bodies) {
        bd->active = false;
        emptyBox(*bd);
        for (const ball* b : bd->balls) widenBox(*bd, *b);
    }
    for (cluster* c : clusters) {
        emptyBox(*c);
        for (const body* bd : c->bodies) widenBoxByBox(*c, *bd);
    }
    for (cluster* c : clusters) {
        if (!(c->maxX > view.left && c->minX < view.right && c->maxY > view.top && c->minY < view.bottom))
            continue;
        for (body* bd : c->bodies) {
            activeBodies.push_back(bd);
            bd->active = true;
        }
    }
    for (bodyPair* p : bodyPairs)
        if (p->bodyA->active) activeBodyPairs.push_back(p);
    for (body* bd : activeBodies)
        for (ball* b : bd->balls) {
            // A ball removed without a regroup after it must not come back.
            if (b->dead) continue;
            b->active = true;
            activeBalls.push_back(b);
        }
    for (link* l : allLinks)
        if (l->ballA->active) activeLinks.push_back(l);
    for (tension* t : allTensions)
        if (t->ballA->active) activeTensions.push_back(t);
}

}  // namespace tumbla
