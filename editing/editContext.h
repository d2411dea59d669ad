// SPDX-License-Identifier: MIT
// What tools, commands and file commands see of the editor: the figure and
// the session around it (view, mode, selection, settings for new objects),
// the history hooks and the platform. The editor (app/) owns one and fills
// in the hooks; nothing here knows the toolbar, the files or the frame.
#pragma once

#include <string>
#include <vector>

#include "editing/commandTable.h"
#include "editing/history.h"
#include "editing/selection.h"
#include "editing/shiftDrag.h"
#include "editing/toolbox.h"
#include "editing/valueField.h"
#include "editing/view.h"
#include "physics/figure.h"
#include "platform/platform.h"

namespace tumbla {

class editContext {
public:
    explicit editContext(platform& io) : io(io) {}
    editContext(const editContext&) = delete;
    editContext& operator=(const editContext&) = delete;

    platform& io;

    // The window: the drawing area is its left part, the toolbar the rest.
    int displayWidth = 1024;
    int displayHeight = 700;
    double drawAreaWidth = 0.0;

    // View.
    double zoom = 1.0;
    double viewCentreX = 0.0;
    double viewCentreY = 350.0;
    double viewRight = 0.0;
    double viewLeft = 0.0;
    double viewTop = 0.0;
    double viewBottom = 700.0;
    struct {
        bool active = false;
        int fromX = 0, fromY = 0;  // the pointer when the view last moved with it
    } viewDrag;

    // The figure: every entity, its structure and its simulation.
    figure fig;

    // Mode, selection and what the pointer holds.
    figureMode mode = figureMode::play;
    ball* mainBall = nullptr;  // the figure's first ball, taken each frame
    selection picked;
    ball* heldBall = nullptr;
    shiftDrag drag;       // a left press with Shift, until its release
    toolbox tools;        // the pointer's tools, called in a fixed order each frame
    bool snapOn = false;  // placed, moved and pasted balls land on the grid
    valueField typing;    // the text field of a value row, while open

    // Settings given to new entities.
    double newBallSize = 20.0;
    double newBallMass = 1.0;
    double newAngleStrength = 300.0;
    anchoring newBallAnchored = anchoring::anchored;
    double newLinkWidth = 6.0;

    // A message on the status line, shown until the clock passes statusUntil,
    // and the file names it holds, which the line keeps whole while it can.
    std::string statusMessage;
    std::vector<std::string> statusFileNames;
    int statusUntil = 0;

    // What the editor shows of itself: the help overlay (F1), on the status
    // line the frame rate (F3); and whether the window fills the screen (F11).
    bool showHelp = false;
    bool showFrameTime = false;
    bool fullScreen = false;

    // --- View (editing/view.cpp) ---
    void updateView();
    void dragView();                // the middle button carries the world with the pointer
    void zoomAtPointer(int steps);  // the wheel; the world point under the pointer stays there
    void frameEveryBall();          // Home
    bool pointerInDrawingArea();
    double pointerWorldX();
    double pointerWorldY();
    worldRect visibleWorld() const;  // the view's edges as updateView left them
    void project(const ball& b);     // its screen circle in the current view
    // The circle the ball's last projection left, which may be from an
    // earlier view: a ball out of view keeps the one it last had. Drawing
    // and the tools read it only through here.
    screenCircle screenOf(const ball& b) const { return circles.of(b.serial); }
    // Every ball's last circle, by serial number; the undo history and the
    // recovery file keep and bring them back with the figure.
    screenCircles circles;
    // After the figure was replaced whole: the circles of the balls it held
    // go, with their memory (an undo that brings the balls back brings
    // their circles too).
    void forgetCirclesOfGoneBalls();

    // --- Reshaping what is picked (editing/, one file each) ---
    void copySelection();  // clipboard.cpp: the picked part as figure text
    void cutSelection();
    void pasteClipboard();                  // at the pointer; the pasted balls come picked
    void mirrorSelection(mirrorAxis axis);  // mirror.cpp, about the middle of the picked part
    // reshape.cpp: after balls moved; links among them keep their rest
    // lengths unless told otherwise (a scale)
    void keepNewShape(const std::vector<ball*>& moved,
                      linksAmongMoved among = linksAmongMoved::keepLength);
    void turnSelection(int steps);   // turnAndScale.cpp: 15 degrees a step, clockwise when positive
    void scaleSelection(int steps);  // 10% larger a step when positive, smaller when negative
    void reshapeSelectionByWheel(const keyPresses& wheel);  // Shift turns, Control scales
    void toggleSnap();                                      // snap.cpp
    std::string snapLabel() const;  // "Snap to grid: 20", as the status line shows it
    double snapSpacing() const;
    double snapped(double worldValue) const;  // on the grid while snapping is on
    void drawSnapGrid();

    // --- Editing commands (editing/commands.cpp, editKeys.cpp, selectionKeys.cpp) ---
    void handleEditKeys();       // Control + A R D N B over what is visible, P
    void handleSelectionKeys();  // Control + C X V, M, Shift + M, T, L, G
    void anchorVisibleBalls(anchoring how);               // Control + A, Control + R
    void giveVisibleKind(entityKind kind, heldControl control);  // Control + D, N, B
    void toggleMode();
    void clampValues();
    void deleteSelection();        // every picked ball and link
    void deleteEveryActiveBall();  // "Delete Everything": all in view but the main ball
    void pickEveryActiveItem();    // "Select All"
    // Every ball and real link in view is picked, and nothing else but
    // virtual links: the rows and Delete then act as with nothing picked.
    bool pickIsEveryActiveItem() const;
    // The main ball rules undo some edits of it, and make a new first ball
    // the main ball: the status line says so.
    void sayMainBallKeepsSizeAndMass();
    // What the status line says of the new main ball; "" when the old one is
    // still there.
    std::string newMainBallNote(const ball* mainBefore) const;
    void sayWhichBallIsMain(const ball* mainBefore);
    std::vector<ball*> pickedBalls() const;                   // the selected ball first
    void rebuildTensionsOf(const std::vector<ball*>& balls);  // their bodies', in body order

    // --- What the editor around provides ---
    // The undo history's hooks run just before a change to the figure. All
    // changes of one frame are one step; so is one hold of a held control,
    // and a Play run from entering Play until the next change back in Draw mode.
    virtual void noteChange() = 0;
    virtual void
    noteBallChange() = 0;  // a change that leaves links, tensions and virtual links alone
    virtual void noteValueChange() = 0;  // a typed value: any field of a ball, link or tension
    virtual void noteHeldChange(heldControl control) = 0;
    virtual void noteValuesLimited(
        bool links, bool tensions) = 0;  // values put back within their limits: no step
    virtual void notePlay() = 0;         // entering Play mode
    virtual void
    endStepWithinFrame() = 0;  // the change so far is one step; the frame's next is another
    // Control + Z and Control + Y: false when there was no step to take back.
    virtual bool undo() = 0;
    virtual bool redo() = 0;

    // The status line. fileNames: the names of files the message holds,
    // shortened in the middle only when the line cannot hold them whole.
    virtual void showStatus(const std::string& message,
                            const std::vector<std::string>& fileNames = {}) = 0;

    // New entities with the construction defaults: a random position and
    // colour, drawn in record order.
    virtual ball* newBall() = 0;
    virtual link* newLink() = 0;
    // Again after an edit within the frame: the figure's step stages that
    // the edit made stale.
    virtual void activateBodies() = 0;         // what the view shows is what the figure simulates
    virtual void updateEffectiveMasses() = 0;  // the held ball counts as pinned
    // Of these balls, how many the next frame removes as fallen out of the
    // world, and where they fell, for the status line: "below the floor"
    // (Draw mode shows it) or, past the world's edges, "out of the world".
    struct fallenBalls {
        std::size_t count = 0;
        std::string where;
    };
    virtual fallenBalls fallenOutOf(const std::vector<ball*>& balls) const = 0;
    virtual bool playHoldsStill() const = 0;  // Play mode, and this frame's step does not run
    // The toolbar's file column: files, dialogs and the end of the program.
    virtual void runFileCommand(fileCommand command) = 0;
    virtual void enforceDrawWhenEmpty() = 0;  // Play needs a ball

    // The figure text of a part (sorted by address), and a text added to
    // the figure: positions as written; the balls added with the links and
    // virtual links among them, or none and why in problem. The text is
    // freed once read.
    virtual std::string figureTextOf(const std::vector<ball*>& part) const = 0;
    struct addedPart {
        std::vector<ball*> balls;
        std::vector<link*> links;
    };
    virtual addedPart addFigureText(std::string text, std::string& problem) = 0;

protected:
    ~editContext() = default;
};

}  // namespace tumbla
