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

#include "editing/figureHistory.h"
#include "files/fileContext.h"
#include "physics/figure.h"
#include "platform/platform.h"
#include "playback/playback.h"
#include "render/figureDrawer.h"
#include "toolbar/toolbarPanel.h"

namespace tumbla {

constexpr int paletteRows = 30;

class editorState final : public fileContext {
public:
    explicit editorState(platform& io);
    editorState(const editorState&) = delete;
    editorState& operator=(const editorState&) = delete;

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
    int logoImage = -1;
    int ballImage = -1;
    int linkImage = -1;
    std::unique_ptr<toolbarPanel> toolbar;

    // Simulation.
    double timeStep = 1.0;
    int frameMark = 0;

    // Animated palette.
    int paletteSize = paletteRows;
    int paletteColours[paletteRows][3] = {};
    int paletteSteps[paletteRows][3] = {};

    // Files: the file state and commands are the files floor's
    // (files/fileContext.h); the recovery file's keeping is here, after the
    // threads its writer runs on.
    recoveryKeeping recovery;

    // A status text as last fitted to the drawing area, kept while the text
    // and the area stay the same.
    struct fittedText {
        std::string source;
        std::vector<std::string> fileNames;
        double width = -1.0;
        std::vector<std::string> lines;
    };
    fittedText fittedFileLine, fittedMessage;

    // The frame rate and how long a frame's work takes, measured over about
    // a second, for the status line (F3).
    struct frameTiming {
        int since = 0;   // the clock when this second's count began
        int frames = 0;  // frames since then
        int busyMs = 0;  // their work, the wait for the next frame left out
        double perSecond = 0.0;
        double busyPerFrame = 0.0;
    } timing;

    // --- Application shell (app/) ---
    void run(const std::string& fileToOpen = "");  // the file opens after the splash
    // The editor a frame at a time, as the platform's loop calls it: the
    // splash, then the frames, each returning as soon as it is drawn and
    // going on when the next one is due; it never waits.
    void start(const std::string& fileToOpen);
    frameOutcome nextFrame();
    enum class editorPhase { splash, editing } phase = editorPhase::splash;
    bool frameShown = false;  // this frame is drawn; its end waits until the next is due
    std::string fileAfterSplash;
    int splashStartedAt = 0;
    void openDisplay();
    std::vector<std::string> assetFolders();  // where images and font are looked for, in order
    void drawSplash();
    bool splashFrame();  // true once the splash is over
    void endSplash();
    void pollQuit();  // a quit asked for: keep the work, end the program
    // One frame, waiting for it to be due; true when Escape is down after it.
    // A frame held by a file choice returns at once, and goes on in a later call.
    bool runFrame();
    void showFrame();  // input, step and drawing, up to the frame's time
    void drawFrame();  // the drawing, once the figure has stepped
    // A frame held by a file choice goes on once the answer is in: false
    // while it still waits.
    bool resumeAfterFileChoice();
    bool endFrame();   // history, record and recovery once the frame is due; true when Escape quits
    bool frameDue();
    // The frame's own work in the middle of its figure's step: what the
    // pointer is over and where the view goes, once the step has this
    // frame's active set; then the toolbar, the keys and the tools, once the
    // balls fallen out of the world are gone and before the figure moves.
    void lookAtFigure();
    void editFigure();
    void editAfterCommands();  // the rest of editFigure once the toolbar's commands are done
    bool escapeQuits();
    bool closeWhatEscapeCloses();  // the help, a value field: true when Escape closed one
    void updateTitle();
    void updateTimeStep();
    void enforceDrawWhenEmpty() override;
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
    void showStatus(const std::string& message, const std::vector<std::string>& fileNames = {}) override;
    // Before a message still shown, which stays.
    void addStatus(const std::string& message, const std::vector<std::string>& fileNames = {});
    bool statusShowing();
    void handleDisplayKeys();  // F1, F3, F11
    void fitToWindow();        // the window's size as it is now
    void drawHelpOverlay();
    void noteFrameTime();      // before the wait for the next frame
    std::string title;  // the application title as last set

    // --- The figure's frame (app/figureFrame.cpp) ---
    ball* newBall() override;
    link* newLink() override;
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
    // The step a file choice held before the motion goes on once the answer
    // is in: `rest` ends the frame's edit, then the figure moves
    // (figure::resumeStep); nothing before the hold runs again.
    void resumeHeldStep(stepParts& rest);
    // After the edit: the input as the motion takes it, or a hold while a
    // file choice waits.
    afterHook readyForMotion(stepInput& in);
    void afterFigureStep(const stepInput& taken);  // what a step that moved tells the run
    // The step's input as the edit left it; a held step's waits here for
    // its answer.
    stepInput motionStep;
    // Again after an edit within the frame: the figure's step stages
    // (figure::step) that the edit made stale.
    void activateBodies() override;
    void collectGarbage();  // keeps what the editor still names
    void updateEffectiveMasses() override;
    int placeInFigure(const ball* b) const;  // in the figure's list, -1 if not there
    fallenBalls fallenOutOf(const std::vector<ball*>& balls) const override;
    void clearScene();             // "New Level": an empty figure, view and settings as at start
    motionInput frameInput();      // what moves the figure in this frame's step
    void takeStepState(stepInput& in);  // the editor's mode, pause and frameInput as they are now

    // --- The tools and the toolbar in the frame (app/commandStep.cpp) ---
    void setAsidePlayModePress();  // first in the frame: a Play-mode press is not Draw mode's
    void handleValueField();       // first in the frame: while a value field is open, keys are its
    void drawValueField();
    void runFileCommand(fileCommand command) override;

    // --- Figure files, file commands and unsaved work (files/fileContext.h),
    // wired to the editor (app/fileGlue.cpp) ---
    void beforeFileChange() override;
    void afterFileChange() override;
    void fileChangeDone() override;
    void snapshotFigure(figureSnapshot& snapshot) override;
    editHistory& undoHistory() override;
    const editHistory& undoHistory() const override;
    viewState viewNow() const override;
    void takeView(const viewState& v) override;
    void addFileStatus(const std::string& message, const std::vector<std::string>& fileNames) override;
    void showSaveLabel(bool saved) override;
    recoveryKeeping& keeping() override;

    // --- Pausing, stepping and rewinding Play (playback/, app/playbackHooks.cpp) ---
    playbackState playback;
    void handlePlaybackKeys();       // Tab or Pause, ".", ","
    bool playHoldsStill() const override;
    void rewindOneFrame();           // the run's frame before the one shown
    void beginPlayRecord();
    void notePlayStep(const stepInput& in);
    void recordPlayFrame();          // after the frame: its step, or a change made otherwise
    viewState currentView() const;
    void showView(const viewState& v);  // the view a frame left, taken back

    // --- Undo history (editing/history.cpp, app/historyHooks.cpp) ---
    // The hooks run just before a change to the figure. All changes of one
    // frame are one step; so is one hold of a held control, and a Play run
    // from entering Play until the next change back in Draw mode.
    void noteChange() override;
    void noteBallChange() override;
    void noteValueChange() override;
    void noteHeldChange(heldControl control) override;
    void noteFileChange();     // a file command, which may change currentFileName
    void noteValuesLimited(bool links, bool tensions) override;  // values put back within their limits: no step
    void dropUnchangedStep();  // after a file command: no step when it changed nothing
    void notePlay() override;
    void noteMotion();         // the figure moved without a step (Play, stray balls)
    void endFrameHistory();    // the frame's step joins the undo stack
    void endStepWithinFrame() override;
    void handleHistoryKeys();  // Control + Z undoes; Control + Y or Control + Shift + Z redoes
    figureHistory historyAtWork();  // the history at work on this editor's figure and file name
    bool undo() override;
    bool redo() override;
    void captureFigure(figureSnapshot& snapshot);
    void restoreFigure(const figureSnapshot& snapshot);
    editHistory history;

    // --- Drawing the figure (render/figureDrawer.h, wired in app/figureDrawing.cpp) ---
    // Each draws, then the virtual links it showed take the width they were
    // shown at (settleShownVirtualLinks), before anything reads it again.
    void drawFigure();
    void drawBall(ball& b);
    void drawLink(link& l);
    figureLook currentLook() const;  // the images and the palette's rows as they are now
    figureDrawer drawer{*this};

private:
    // What the editor names, gathered for the garbage collection; reused.
    std::vector<ball*> namedBalls;
    std::vector<link*> namedLinks;
    void gatherNamed();
};

}  // namespace tumbla
