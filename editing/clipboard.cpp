// SPDX-License-Identifier: MIT
// Copy, cut and paste through the system clipboard, as the text of a figure
// file: a part copied in one window pastes in another, and a figure file's
// text copied from anywhere pastes as well. What is copied is every picked
// ball and the ends of every picked link, with the links, tensions and
// virtual links among them. A paste puts the top-left corner of the box
// round the pasted ball centres at the pointer (on the grid while snapping
// is on), moving every position and anchor by that one offset; the pasted
// balls keep their anchors and come picked with the links among them, ready
// to be moved. A paste is
// read whole before it joins the figure, so one too large, out of memory or
// cancelled changes nothing; balls pasted below the floor are counted, as
// the next frame removes them.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "document/figureText.h"
#include "editing/editContext.h"

namespace tumbla {

namespace {

std::string ballCount(std::size_t n) { return std::to_string(n) + (n == 1 ? " ball" : " balls"); }

void moveBy(const std::vector<ball*>& balls, double dx, double dy) {
    for (ball* b : balls) {
        b->x = b->x + dx;
        b->y = b->y + dy;
        b->prevX = b->x;
        b->prevY = b->y;
        b->anchorX = b->anchorX + dx;
        b->anchorY = b->anchorY + dy;
    }
}

// The picked part, put on the clipboard as figure text; none when nothing
// is picked, which the status line then says.
std::vector<ball*> pickedToClipboard(editContext& e, const std::string& verb) {
    std::vector<ball*> part = e.picked.ballsTaken();
    if (part.empty())
        e.showStatus("Nothing is picked to " + verb);
    else
        e.io.setClipboardText(e.figureTextOf(part));
    return part;
}

}  // namespace

void editContext::copySelection() {
    const std::vector<ball*> part = pickedToClipboard(*this, "copy");
    if (!part.empty()) showStatus("Copied " + ballCount(part.size()));
}

void editContext::cutSelection() {
    const std::vector<ball*> part = pickedToClipboard(*this, "cut");
    if (part.empty()) return;
    noteChange();
    const ball* mainBefore = mainBall;
    fig.deleteBalls(part);
    picked.clearSelected();
    const std::string newMain = newMainBallNote(mainBefore);
    showStatus("Cut " + ballCount(part.size()) + (newMain.empty() ? "" : ". " + newMain));
}

void editContext::pasteClipboard() {
    std::optional<std::string> read = io.clipboardText();
    if (!read) {
        showStatus("The clipboard could not be read: nothing pasted");
        return;
    }
    std::string text = std::move(*read);
    if (!figureTextHasBalls(text)) {
        showStatus("The clipboard holds no figure: nothing pasted");
        return;
    }
    std::string problem;
    const addedPart part = addFigureText(std::move(text), problem);
    const std::vector<ball*>& added = part.balls;
    if (added.empty()) {
        showStatus("Nothing pasted: " + problem);
        return;
    }
    double left = added.front()->x, top = added.front()->y;
    for (const ball* b : added) {
        left = std::min(left, b->x);
        top = std::min(top, b->y);
    }
    moveBy(added, snapped(pointerWorldX()) - left, snapped(pointerWorldY()) - top);
    picked.pickAll(added, part.links);
    // Balls pasted below the floor go with the next frame: the user is told.
    const fallenBalls fallen = fallenOutOf(added);
    if (fallen.count == 0)
        showStatus("Pasted " + ballCount(added.size()));
    else if (added.size() == 1)
        showStatus("The pasted ball fell " + fallen.where);
    else
        showStatus(std::to_string(fallen.count) + " of " + std::to_string(added.size()) +
                   " pasted balls fell " + fallen.where);
}

}  // namespace tumbla
