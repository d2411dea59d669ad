// SPDX-License-Identifier: MIT
// The helpers of tests/support/figures.h for an editor's figure.
#pragma once

#include "app/editorState.h"

namespace tumbla {

inline figure& figureOf(editorState& ed) { return ed.fig; }
inline const figure& figureOf(const editorState& ed) { return ed.fig; }
inline ball* makeBall(editorState& ed) { return ed.newBall(); }
inline link* makeLink(editorState& ed) { return ed.newLink(); }

}  // namespace tumbla

#include "tests/support/figures.h"
