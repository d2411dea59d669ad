// SPDX-License-Identifier: MIT
// The editor's Play run: its keys and its rewind record handed to the
// playback controls (playback/playControls.h) with the figure, the run's
// state and the undo history the editor owns.
#include "app/editorState.h"
#include "playback/playControls.h"

namespace tumbla {

namespace {

playControls controlsOf(editorState& e) { return playControls(e, e.playback, e.historyAtWork()); }

}  // namespace

void editorState::handlePlaybackKeys() { controlsOf(*this).handleKeys(); }
bool editorState::playHoldsStill() const { return tumbla::playHoldsStill(*this, playback); }
void editorState::rewindOneFrame() { controlsOf(*this).rewindOneFrame(); }
void editorState::beginPlayRecord() { controlsOf(*this).beginRecord(); }
void editorState::notePlayStep(const stepInput& in) { controlsOf(*this).noteStep(in, placeInFigure(in.motion.heldBall)); }
void editorState::recordPlayFrame() { controlsOf(*this).recordFrame(); }
viewState editorState::currentView() const { return tumbla::currentView(*this); }
void editorState::showView(const viewState& v) { tumbla::showView(*this, v); }

}  // namespace tumbla
