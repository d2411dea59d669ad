// SPDX-License-Identifier: MIT
// The editor's side of drawing the figure: what the drawer needs besides
// the edit context, and the width the virtual links keep once shown, which
// the figure takes right after each drawing, where it has always changed.
#include "app/editorState.h"

namespace tumbla {

figureLook editorState::currentLook() const {
    return figureLook{ballImage, linkImage, paletteColours[0], paletteColours[1]};
}

void editorState::drawFigure() {
    drawer.drawFigure(currentLook());
    settleShownVirtualLinks(fig.activeLinks);
}

void editorState::drawBall(ball& b) { drawer.drawBall(currentLook(), b); }

void editorState::drawLink(link& l) {
    drawer.drawLink(currentLook(), l);
    link* const shown[] = {&l};
    settleShownVirtualLinks(shown);
}

}  // namespace tumbla
