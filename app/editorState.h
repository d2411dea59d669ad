// SPDX-License-Identifier: MIT
// The one application object: it owns the figure and everything around it
// (view, mode, selection, settings for new objects, toolbar, history, file
// state), and declares every operation of the editor, grouped by subsystem.
// Each operation is defined in the folder of the subsystem it belongs to, so
// this header is the map of the program.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editing/history.h"
#include "editing/selection.h"
#include "editing/shiftDrag.h"
#include "editing/valueField.h"
#include "files/figureFile.h"
#include "files/recoveryFile.h"
#include "physics/figure.h"
#include "platform/platform.h"
#include "playback/playback.h"
#include "toolbar/toolbarPanel.h"

namespace tumbla {

constexpr int paletteRows = 30;

class editorState {
public:
    explicit editorState(platform& io);
    editorState(const editorState&) = delete;
    editorState& operator=(const editorState&) = delete;

    platform& io;
    // The program's threads (app/taskThreads.h), handed to the figure (and
    // through it to the rewind record's replay), the history and the
    // recovery writer. Declared before them, so it outlives them all.
    std::unique_ptr<taskRunner> tasks;

    // Display and shared assets. The window may take any size from the
    // smallest that holds the toolbar whole; the toolbar keeps its width at
    // the right edge and the drawing area takes the rest.
    static constexpr int toolbarWidth = 244;
    static constexpr int smallestWindowWidth = 640;
    static constexpr int smallestWindowHeight = 685;
    int displayWidth = 1024;
    int displayHeight = 700;
    double drawAreaWidth = 0.0;
    bool fullScreen = false;
    int logoImage = -1;
    int ballImage = -1;
    int linkImage = -1;
    std::unique_ptr<toolbarPanel> toolbar;

    // View.
    double zoom = 1.0;
    double viewCentreX = 0.0;
    double viewCentreY = 350.0;
    double viewRight = 0.0;
    double viewLeft = 0.0;
    double viewTop = 0.0;
    double viewBottom = 700.0;

    // The figure: every entity, its structure and its simulation.
    figure fig;

    // Mode, selection and pointer state.
    figureMode mode = figureMode::play;
    ball* mainBall = nullptr;  // the figure's first ball, taken each frame
    selection picked;
    bool linkDragActive = false;  // a left drag from a ball draws out a link
    ball* linkEnds[2] = {nullptr, nullptr};
    bool mouseReleased = false;   // the left button was up at the end of the last command step
    ball* heldBall = nullptr;
    bool leftPressFromPlay = false;  // the left button has been down since a Play-mode frame
    shiftDrag drag;               // a left press with Shift, until its release
    ball* placedNow = nullptr;    // the ball placeBall placed in this frame, if any
    bool snapOn = false;          // placed, moved and pasted balls land on the grid
    valueField typing;            // the text field of a value row, while open

    // Settings given to new entities.
    double newBallSize = 20.0;
    double newBallMass = 1.0;
    double newAngleStrength = 300.0;
    int newBallAnchored = 1;
    double newLinkWidth = 6.0;

    // Simulation.
    double timeStep = 1.0;
    int frameMark = 0;

    // Animated palette.
    int paletteSize = paletteRows;
    int paletteColours[paletteRows][3] = {};
    int paletteSteps[paletteRows][3] = {};

    // Files.
    std::string currentFileName;
    std::string lastFilePath;
    std::string lastFolderUsed;  // where the last dialog chose a file: a new figure's name is proposed there

    // Keeping unsaved work in the recovery file.
    struct recoveryKeeping {
        std::string folder;  // "" keeps nothing (the runner, unless asked)
        int periodMs = 30000;
        bool active = false;         // this session keeps its work in its own recovery file
        bool onDisk = false;         // a recovery file of this session may be there
        bool writeSoon = false;      // a Play run has ended
        std::uint64_t writtenVersion = 0;
        int lastWriteAt = 0;
        figureMode modeBefore = figureMode::draw;
        recoveryWriter writer;
        recoveryClaim claim;         // this editor's own recovery file, locked while it runs
        const std::string& path() const { return claim.recoveryPath(); }
    } recovery;

    // A message on the status line, shown until the clock passes statusUntil,
    // and the file names it holds, which the line keeps whole while it can.
    std::string statusMessage;
    std::vector<std::string> statusFileNames;
    int statusUntil = 0;
    // A status text as last fitted to the drawing area, kept while the text
    // and the area stay the same.
    struct fittedText {
        std::string source;
        std::vector<std::string> fileNames;
        double width = -1.0;
        std::vector<std::string> lines;
    };
    fittedText fittedFileLine, fittedMessage;

    // What the editor says about itself: the help overlay (F1) and, on the
    // status line, the frame rate and how long a frame's work takes (F3),
    // measured over about a second.
    bool showHelp = false;
    bool showFrameTime = false;
    struct frameTiming {
        int since = 0;   // the clock when this second's count began
        int frames = 0;  // frames since then
        int busyMs = 0;  // their work, the wait for the next frame left out
        double perSecond = 0.0;
        double busyPerFrame = 0.0;
    } timing;

    // --- Application shell (app/) ---
    void run(const std::string& fileToOpen = "");  // the file opens after the splash
    void openDisplay();
    std::vector<std::string> assetFolders();  // where images and font are looked for, in order
    void showSplash();
    void pollQuit();  // a quit asked for: keep the work, end the program
    // A quit asked for while something else was answering it (a long read),
    // kept for the frame's pollQuit.
    bool quitPending = false;
    void frameLoop();
    bool runFrame();  // one frame; true when Escape is down after it
    // The frame's own work in the middle of its figure's step: what the
    // pointer is over and where the view goes, once the step has this
    // frame's active set; then the toolbar, the keys and the tools, once the
    // balls fallen out of the world are gone and before the figure moves.
    void lookAtFigure();
    void editFigure();
    bool escapeQuits();
    bool closeWhatEscapeCloses();  // the help, a value field: true when Escape closed one
    void updateTitle();
    void updateTimeStep();
    void enforceDrawWhenEmpty();
    void animatePalette();
    void waitForNextFrame();
    void drawBackgroundGrid(int markerLine);
    struct gridLayer {
        double spacing, zoom;     // world units between lines; the zoom the layer is drawn with
        double firstX, firstY;    // its first lines, left and top of the view
        int lines;                // lines after the first, each way
    };
    gridLayer parallaxGridLayer() const;     // behind the figure, as it is drawn without snapping
    gridLayer snapAlignedGridLayer() const;  // on the snap grid's lines, while snapping
    void drawWorldFloor();  // in Draw mode, where it is in view
    // The status texts, drawn over the figure on a dark band that keeps
    // them readable: the band, the file and view lines, then the mode line.
    void drawStatusOverFigure();
    void drawStatusBand();
    void drawStatusLine();
    void drawModeLine();               // under the status line: the mode, and on F3 the frame rate
    std::string modeLineText() const;  // what drawModeLine draws
    std::string modeText() const;      // Draw, Play, Paused or Rewinding
    const std::string& currentFileLine();                  // fitted to the drawing area
    const std::vector<std::string>& statusMessageLines();  // fitted to the drawing area
    const std::vector<std::string>& fitted(fittedText& kept, const std::string& text,
                                           const std::vector<std::string>& fileNames,
                                           bool onSeveralLines);
    // fileNames: the names of files the message holds, shortened in the
    // middle only when the line cannot hold them whole.
    void showStatus(const std::string& message, const std::vector<std::string>& fileNames = {});
    // Before a message still shown, which stays.
    void addStatus(const std::string& message, const std::vector<std::string>& fileNames = {});
    bool statusShowing();
    void handleDisplayKeys();  // F1, F3, F11
    void fitToWindow();        // the window's size as it is now
    void drawHelpOverlay();
    void noteFrameTime();      // before the wait for the next frame
    std::string title;  // the application title as last set

    // --- View (editing/view.cpp) ---
    void updateView();
    void dragView();        // the middle button carries the world with the pointer
    void zoomAtPointer(int steps);  // the wheel; the world point under the pointer stays there
    void frameEveryBall();  // Home
    bool pointerInDrawingArea();
    struct {
        bool active = false;
        int fromX = 0, fromY = 0;  // the pointer when the view last moved with it
    } viewDrag;
    double pointerWorldX();
    double pointerWorldY();
    worldRect visibleWorld() const;  // the view's edges as updateView left them
    void project(ball& b) const;     // its screen circle in the current view

    // --- The figure's frame (app/figureFrame.cpp) ---
    ball* newBall();  // construction defaults, random position and colour drawn in record order
    link* newLink();  // construction defaults, random colour
    // What the editor does in the middle of its figure's step (stepHooks):
    // the frame's lookAtFigure and editFigure, or a test's own.
    struct stepParts {
        virtual ~stepParts() = default;
        virtual void look(editorState&) {}  // the active set is this frame's; no ball has gone yet
        virtual void edit(editorState&) {}  // the fallen balls are gone; the figure moves next
    };
    // One step of the figure (figure::step) with what the editor names,
    // holds and steers, and `between` in its middle.
    void stepFigure(stepParts& between);
    // Again after an edit within the frame: the figure's step stages
    // (figure::step) that the edit made stale.
    void activateBodies();         // what the view shows is what the figure simulates
    void collectGarbage();         // keeps what the editor still names
    void updateEffectiveMasses();  // the held ball counts as pinned
    int placeInFigure(const ball* b) const;  // in the figure's list, -1 if not there
    // Of these balls, how many the next frame removes as fallen out of the
    // world, and where they fell, for the status line: "below the floor"
    // (Draw mode shows it) or, past the world's edges, "out of the world".
    struct fallenBalls {
        std::size_t count = 0;
        std::string where;
    };
    fallenBalls fallenOutOf(const std::vector<ball*>& balls) const;
    void clearScene();             // "New Level": an empty figure, view and settings as at start
    motionInput frameInput();      // what moves the figure in this frame's step
    void takeStepState(stepInput& in);  // the editor's mode, pause and frameInput as they are now

    // --- Draw-mode tools (editing/, one file each) ---
    void handleEditKeys();    // editKeys.cpp: Control + A R D N B over what is visible, P
    void updateHover();       // hover.cpp: what the pointer is over, and picking a link
    void setAsidePlayModePress();  // placeBall.cpp: a Play-mode press is not Draw mode's
    void handleSelectionKeys();  // selectionKeys.cpp: Control + C X V, M, Shift + M, G
    void selectWithShift();   // selectTool.cpp: Shift + click picks one more, Shift + drag a rectangle
    void moveBalls();         // moveTool.cpp: Shift + drag on a ball moves it, or all that is picked
    void placeBall();         // placeBall.cpp
    void updateLinkTool();    // linkTool.cpp
    void grabBall();          // grabTool.cpp: the right button, or left Control + left

    // --- Reshaping what is picked (editing/, one file each) ---
    void copySelection();     // clipboard.cpp: the picked part as figure text
    void cutSelection();
    void pasteClipboard();    // at the pointer; the pasted balls come picked
    void mirrorSelection(mirrorAxis axis);  // mirror.cpp, about the middle of the picked part
    // reshape.cpp: after balls moved; links among them keep their rest
    // lengths unless told otherwise (a scale)
    void keepNewShape(const std::vector<ball*>& moved, linksAmongMoved among = linksAmongMoved::keepLength);
    void turnSelection(int steps);   // turnAndScale.cpp: 15 degrees a step, clockwise when positive
    void scaleSelection(int steps);  // 10% larger a step when positive, smaller when negative
    void reshapeSelectionByWheel(const keyPresses& wheel);  // Shift turns, Control scales
    void toggleSnap();        // snap.cpp
    std::string snapLabel() const;  // "Snap to grid: 20", as the status line shows it
    double snapSpacing() const;
    double snapped(double worldValue) const;  // on the grid while snapping is on
    void drawSnapGrid();

    // --- Typing a value (editing/valueField.cpp) ---
    void openValueFieldOnDoubleClick();  // in the command step, on a press
    void handleValueField();  // first in the frame: while open, keys are the field's
    void closeValueField();
    void forgetEarlierPresses();               // of the keys the field reads, when it opens
    double rowValue(valueFieldRow row) const;  // what the row shows
    void setRowValue(valueFieldRow row, double v);  // as the row's buttons would set it
    void drawValueField();

    // --- Editing commands (editing/commands.cpp) ---
    void handleToolbarCommands();
    void toggleMode();
    void clampValues();
    void deleteSelection();   // every picked ball and link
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
    std::vector<ball*> pickedBalls() const;  // the selected ball first
    void rebuildTensionsOf(const std::vector<ball*>& balls);  // their bodies', in body order

    // --- Figure files (files/figureFile.cpp) ---
    void numberBalls();
    bool writeFigureFile(const std::string& path, figurePart part, headerStyle headers);
    std::string lastWriteError;  // why the last write that failed did
    // False, with why in problem when asked (else on the status line), when
    // nothing was read.
    bool readFigureFile(readMode how, const std::string& path, std::string* problem = nullptr);
    // The memory a read may spend on a figure: readBudget, or half of what
    // the machine (or the process's limit) has when it is 0.
    std::size_t readBudget = 0;
    std::size_t readMemoryShare() const;
    // A read that takes long shows its progress; false when Escape or a quit
    // cancels it.
    bool showReadProgress(const std::string& path, double fraction, int startedAt);
    void showInPlaceOfFrame(const std::string& text);  // one line in the middle of the window
    bool escapeAnswered = false;  // Escape cancelled something: it quits only once let go
    std::string figureTextOf(const std::vector<ball*>& part) const;  // part sorted by address
    // Positions as written; the balls added with the links and virtual
    // links among them, or none and why in problem. The text is freed once
    // read.
    struct addedPart {
        std::vector<ball*> balls;
        std::vector<link*> links;
    };
    addedPart addFigureText(std::string text, std::string& problem);

    // --- File commands (files/fileCommands.cpp) ---
    void saveFile();
    void saveFileAs();
    void saveOnScreen();
    void revertToSaved();
    void openFigure();
    void openGivenFile(const std::string& path);  // the file named on the command line, as "Open" reads it
    void noteDialogAnswer(const std::string& path);  // a chosen file's folder is where new names go

    // --- Unsaved work (files/unsavedWork.cpp) ---
    // Nothing a user made is lost when the program ends: a figure with
    // changes no file has goes to the recovery file on quitting, and in the
    // background every little while, and returns at the next start.
    bool hasUnsavedWork() const;
    void markSaved();           // the figure is what a file now holds
    // After the splash: the last session's unsaved work comes back, or, when
    // a file is to open instead, is set aside beside the recovery file.
    enum class lastSession { restore, setAside };
    bool restoreUnsavedWork(lastSession what = lastSession::restore);  // true when a figure returned
    void keepUnsavedWork();     // each frame: the background write when one is due
    void keepWorkOnQuit();      // just before the program ends
    void endKeeping();          // the last write is done: the lock goes
    recoveryFound restoreFrom(const orphanRecovery& orphan, std::string& why);
    recoveryReading recoveryReadingOf(const std::string& path);  // progress and memory as a long read's
    sessionState currentSession() const;

    // --- Pausing, stepping and rewinding Play (playback/) ---
    playbackState playback;
    void handlePlaybackKeys();       // Tab or Pause, ".", ","
    bool playHoldsStill() const;     // Play mode, and this frame's step does not run
    void rewindOneFrame();           // the run's frame before the one shown
    void beginPlayRecord();
    void notePlayStep(const motionInput& in);
    void recordPlayFrame();          // after the frame: its step, or a change made otherwise
    viewState currentView() const;
    void showView(const viewState& v);  // the view a frame left, taken back

    // --- Undo history (editing/history.cpp) ---
    // The hooks run just before a change to the figure. All changes of one
    // frame are one step; so is one hold of a held control, and a Play run
    // from entering Play until the next change back in Draw mode.
    void noteChange();
    void noteBallChange();  // a change that leaves links, tensions and virtual links alone
    void noteValueChange();  // a typed value: any field of a ball, link or tension
    void noteHeldChange(heldControl control);
    void noteFileChange();     // a file command, which may change currentFileName
    void noteValuesLimited(bool links, bool tensions);  // values put back within their limits: no step
    void dropUnchangedStep();  // after a file command: no step when it changed nothing
    void notePlay();           // entering Play mode
    void noteMotion();         // the figure moved without a step (Play, stray balls)
    void endFrameHistory();    // the frame's step joins the undo stack
    void endStepWithinFrame();  // the change so far is one step; the frame's next is another
    void handleHistoryKeys();  // Control + Z undoes; Control + Y or Control + Shift + Z redoes
    bool undo();
    bool redo();
    void captureFigure(figureSnapshot& snapshot);
    void restoreFigure(const figureSnapshot& snapshot);
    editHistory history;

    // --- Drawing (render/drawFigure.cpp) ---
    void drawFigure();
    void drawBall(ball& b);
    void drawAnchorMark(const ball& b);
    void drawLink(link& l);
    std::vector<drawItem> drawList;  // reused every frame
    std::vector<drawItem> drawScratch;     // the sort's second buffer, reused
    std::vector<std::size_t> drawRuns;     // the sort's runs, reused

private:
    // What the editor names, gathered for the garbage collection; reused.
    std::vector<ball*> namedBalls;
    std::vector<link*> namedLinks;
    void gatherNamed();
};

}  // namespace tumbla
