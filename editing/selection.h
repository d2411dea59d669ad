// SPDX-License-Identifier: MIT
// What the user has picked and what the pointer is over. The picked ball or
// link is what the value rows, the kind, anchor and roll buttons and Delete
// act on; the hovered one is drawn highlighted and picked by a press.
#pragma once

#include <vector>

#include "physics/entities.h"

namespace tumbla {

struct selection {
    ball* selectedBall = nullptr;
    link* selectedLink = nullptr;
    ball* hoverBall = nullptr;
    link* hoverLink = nullptr;

    bool empty() const { return !selectedBall && !selectedLink; }
    bool highlights(const ball* b) const { return b == selectedBall || b == hoverBall; }
    bool highlights(const link* l) const { return l == selectedLink || l == hoverLink; }

    void clearSelected() {
        selectedBall = nullptr;
        selectedLink = nullptr;
    }
    void clearHover() {
        hoverBall = nullptr;
        hoverLink = nullptr;
    }
    void clear() {
        clearSelected();
        clearHover();
    }

    // Appends every entity the selection names, so that the figure keeps
    // them while they are named.
    void addNamed(std::vector<ball*>& balls, std::vector<link*>& links) const {
        balls.push_back(selectedBall);
        balls.push_back(hoverBall);
        links.push_back(selectedLink);
        links.push_back(hoverLink);
    }
};

}  // namespace tumbla
