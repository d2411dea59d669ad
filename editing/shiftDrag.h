// SPDX-License-Identifier: MIT
// A left press with Shift held, from the press to its release. Left where
// it was pressed it is a click, which picks or drops the item under it;
// dragged from a ball it moves that ball (or every picked ball, when the
// ball is picked); dragged from anywhere else it draws the rectangle that
// picks what it holds.
#pragma once

#include <cstdlib>
#include <vector>

#include "physics/entities.h"

namespace tumbla {

struct shiftDrag {
    enum class phase { idle, pressed, rectangle, moving };
    phase now = phase::idle;

    int pressX = 0, pressY = 0;  // window pixels
    double pressWorldX = 0.0, pressWorldY = 0.0;
    ball* pressedBall = nullptr;  // under the press: a ball wins over a link
    link* pressedLink = nullptr;

    // The balls a move takes (sorted by address), and where each and its
    // anchor started.
    struct startOf {
        double x, y, anchorX, anchorY;
    };
    std::vector<ball*> moving;
    std::vector<startOf> starts;
    bool stepOpen = false;  // the move has changed the figure: its undo step is open
    double pressedX = 0.0, pressedY = 0.0;  // where the pressed ball started: it lands on the grid
    double offsetX = 0.0, offsetY = 0.0;    // where the moving balls stand from their starts

    // A press that moves no more than this many pixels each way is a click.
    static constexpr int clickSlack = 2;

    bool active() const { return now != phase::idle; }
    bool leftPressPoint(int mx, int my) const {
        return std::abs(mx - pressX) > clickSlack || std::abs(my - pressY) > clickSlack;
    }
    void end() { *this = shiftDrag{}; }

    void addNamed(std::vector<ball*>& balls, std::vector<link*>& links) const {
        balls.push_back(pressedBall);
        links.push_back(pressedLink);
        balls.insert(balls.end(), moving.begin(), moving.end());
    }
};

}  // namespace tumbla
