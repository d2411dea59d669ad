// SPDX-License-Identifier: MIT
// The window platform checked without a display: SDL's offscreen driver
// gives a real OpenGL context, and each check draws, reads the back buffer
// and looks at pixels. Input is fed as SDL events.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl/glyphAtlas.h"
#include "platform/gl/quadBatch.h"
#include "platform/sdl/fileDialog.h"
#include "platform/sdl/maskedImage.h"
#include "platform/sdl/sdlPlatform.h"

namespace tumbla {
namespace {

// A pixel's three channels. Defaulted equality lets EXPECT_EQ compare whole pixels.
struct rgb {
    int r, g, b;
    bool operator==(const rgb&) const = default;
};

// Lets a failed comparison print the channels instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// pixel() uses windowWidth as the row stride of the captured frame, so these must match the size
// openWindow is given.
constexpr int windowWidth = 1024;
constexpr int windowHeight = 700;

class windowPlatform : public ::testing::Test {
protected:
    // One window and one GL context serve the whole suite. The zero in setenv keeps a video driver
    // already chosen in the environment. The ball and link images get centred handles, while the
    // logo keeps its corner handle, which imageWithCornerHandleStartsAtThePoint relies on.
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        io = new sdlPlatform("");
        ASSERT_TRUE(io->openWindow(windowWidth, windowHeight)) << io->windowError();
        ballImage = io->loadImage(asset("cerchio200.png"));
        linkImage = io->loadImage(asset("plat.png"));
        logoImage = io->loadImage(asset("205275.png"));
        ASSERT_GE(ballImage, 0);
        ASSERT_GE(linkImage, 0);
        ASSERT_GE(logoImage, 0);
        io->centreImageHandle(ballImage);
        io->centreImageHandle(linkImage);
    }
    static void TearDownTestSuite() {
        delete io;
        io = nullptr;
    }

    // The platform is shared by every test, so each test starts from a cleared screen with opaque
    // white, no rotation, unit scale and a one-pixel line.
    void SetUp() override {
        io->clearScreen();
        io->setColour(255, 255, 255);
        io->setAlpha(1);
        io->setRotation(0);
        io->setScale(1, 1);
        io->setLineWidth(1);
    }

    void capture() { frame = io->captureFrame(); }
    // The frame holds three bytes per pixel in rows of windowWidth, with row 0 at the top, as the
    // rectangle test shows. For example, (10, 2) is at (2 * 1024 + 10) * 3 = 6174.
    rgb pixel(int x, int y) const {
        const std::size_t at = (static_cast<std::size_t>(y) * windowWidth + x) * 3;
        return {frame[at], frame[at + 1], frame[at + 2]};
    }
    // Any non-zero channel counts as lit, so the cleared black screen is the only dark colour.
    bool lit(int x, int y) const { return pixel(x, y) != rgb{0, 0, 0}; }
    // Restores white afterwards, so the next drawing uses the white that SetUp set.
    void fillBackground(int r, int g, int b) {
        io->setColour(r, g, b);
        io->fillRect(0, 0, windowWidth, windowHeight);
        io->setColour(255, 255, 255);
    }

    static sdlPlatform* io;
    // The build's assets, beside the program whatever the working folder.
    static std::string asset(const std::string& name) { return io->applicationDirectory() + "images/" + name; }
    static int ballImage, linkImage, logoImage;
    std::vector<std::uint8_t> frame;
};

// These stay -1 (the value loadImage gives on failure) until the suite setup loads the images.
sdlPlatform* windowPlatform::io = nullptr;
int windowPlatform::ballImage = -1;
int windowPlatform::linkImage = -1;
int windowPlatform::logoImage = -1;

// ---- Lines and rectangles -------------------------------------------------

TEST_F(windowPlatform, linesCoverBothEndPixelsAndNothingBeyond) {
    // Pixels in on must be lit and those in off dark, checking both ends of each line and one
    // pixel past them.
    struct lineCase {
        double x1, y1, x2, y2;
        std::vector<std::pair<int, int>> on, off;
    };
    const lineCase cases[] = {
        // A grid line as the background draws it.
        {140, 0, 140, 700, {{140, 0}, {140, 300}, {140, 699}}, {{139, 300}, {141, 300}}},
        {10, 20, 30, 20, {{10, 20}, {30, 20}}, {{9, 20}, {31, 20}, {20, 19}, {20, 21}}},
        {50, 40, 50, 10, {{50, 10}, {50, 40}}, {{50, 9}, {50, 41}, {49, 25}, {51, 25}}},
        {100, 100, 120, 120, {{100, 100}, {110, 110}, {120, 120}}, {{99, 99}, {121, 121}, {120, 100}}},
        {200, 200, 200, 200, {{200, 200}}, {{201, 200}, {200, 201}, {199, 200}}},
    };
    for (const lineCase& c : cases) {
        // Each case clears the screen first, so an earlier line cannot light a later case's off
        // pixels. The last case is zero length and must still light its single pixel.
        SetUp();
        io->drawLine(c.x1, c.y1, c.x2, c.y2);
        capture();
        for (auto [x, y] : c.on) EXPECT_TRUE(lit(x, y)) << "line " << c.x1 << "," << c.y1 << " to " << c.x2 << ","
                                                        << c.y2 << ": pixel " << x << "," << y << " should be lit";
        for (auto [x, y] : c.off) EXPECT_FALSE(lit(x, y)) << "line " << c.x1 << "," << c.y1 << " to " << c.x2
                                                          << "," << c.y2 << ": pixel " << x << "," << y
                                                          << " should be dark";
    }
}

TEST_F(windowPlatform, lineWidthThickensAcrossTheLine) {
    io->setColour(255, 0, 0);
    io->setLineWidth(2);
    io->drawLine(0, 350, 1024, 350);
    io->setLineWidth(1);
    io->drawLine(0, 100, 1024, 100);
    capture();
    int thick = 0, thin = 0;
    // A 20-row window around each line counts lit rows at column 500: two for width 2 and exactly
    // one for width 1.
    for (int y = 340; y < 360; ++y) thick += lit(500, y);
    for (int y = 90; y < 110; ++y) thin += lit(500, y);
    EXPECT_EQ(thick, 2);
    EXPECT_EQ(thin, 1);
    EXPECT_EQ(pixel(500, 350), (rgb{255, 0, 0}));
}

TEST_F(windowPlatform, rectanglesFillExactlyTheirArea) {
    io->setColour(10, 200, 30);
    // A 5 x 3 rectangle at (10, 10) covers x 10..14 and y 10..12. The off points sit one pixel
    // outside each side.
    io->fillRect(10, 10, 5, 3);
    capture();
    EXPECT_EQ(pixel(10, 10), (rgb{10, 200, 30}));
    EXPECT_EQ(pixel(14, 12), (rgb{10, 200, 30}));
    for (auto [x, y] : {std::pair{9, 10}, {15, 10}, {10, 9}, {10, 13}}) EXPECT_FALSE(lit(x, y)) << x << "," << y;
}

TEST_F(windowPlatform, coloursAreClampedAndAlphaBlends) {
    struct blendCase {
        int r, g, b;
        double alpha;
        rgb expected;
    };
    // Expected values are colour * alpha + 255 * (1 - alpha) per channel. For half red, green is
    // 127.5, read as 128 within the tolerance of 1. For a quarter black, 255 * 0.75 = 191.25.
    const blendCase cases[] = {
        {300, -5, 128, 1.0, {255, 0, 128}},   // clamped channels over white
        {255, 0, 0, 0.5, {255, 128, 128}},    // half red over white
        {0, 0, 0, 0.25, {191, 191, 191}},     // a quarter black over white
        {0, 0, 255, 0.0, {255, 255, 255}},    // invisible
    };
    // Each case gets its own 10 x 10 square, 20 pixels to the right of the last. The checks read
    // the centre of each square.
    int x = 0;
    for (const blendCase& c : cases) {
        // Alpha goes back to 1 before the white base is drawn, so the previous case's alpha cannot
        // fade the base.
        io->setAlpha(1);
        io->setColour(255, 255, 255);
        io->fillRect(x, 0, 10, 10);
        io->setColour(c.r, c.g, c.b);
        io->setAlpha(c.alpha);
        io->fillRect(x, 0, 10, 10);
        x += 20;
    }
    capture();
    x = 0;
    for (const blendCase& c : cases) {
        const rgb got = pixel(x + 5, 5);
        EXPECT_NEAR(got.r, c.expected.r, 1) << "case at x " << x;
        EXPECT_NEAR(got.g, c.expected.g, 1) << "case at x " << x;
        EXPECT_NEAR(got.b, c.expected.b, 1) << "case at x " << x;
        x += 20;
    }
}

// ---- Images ---------------------------------------------------------------

TEST_F(windowPlatform, maskedImageShowsThroughItsBlackAndTakesTheColour) {
    fillBackground(0, 0, 255);
    io->setColour(255, 0, 0);
    // At scale 1 the ball is 296 pixels across (29.6 at 0.1). So 147 pixels off on both axes is
    // inside its square but in the black corner outside the disc, and 160 pixels off is beyond its
    // edge.
    io->drawImage(ballImage, 400, 300);  // handle at the centre
    capture();
    EXPECT_EQ(pixel(400, 300), (rgb{255, 0, 0}));
    EXPECT_EQ(pixel(400 - 140, 300), (rgb{255, 0, 0}));
    EXPECT_EQ(pixel(400 - 147, 300 - 147), (rgb{0, 0, 255})) << "the black corner is transparent";
    EXPECT_EQ(pixel(400 - 160, 300), (rgb{0, 0, 255})) << "nothing drawn past the image";
}

TEST_F(windowPlatform, imagesScaleAndRotateAboutTheirHandle) {
    fillBackground(0, 0, 255);
    io->setScale(0.1, 0.1);
    // At 0.1 the ball's half-width is 14.8, so 20 pixels right of its centre is background.
    io->drawImage(ballImage, 100, 100);  // 29.6 pixels wide
    io->setScale(1, 1);
    io->setRotation(90);
    // Turned 90 degrees, the 400 x 100 image spans 200 pixels above and below its centre but only
    // 50 to each side. So 150 pixels vertically is covered and 150 horizontally is not.
    io->drawImage(linkImage, 500, 350);  // 400 x 100 turned upright
    io->setRotation(0);
    capture();
    EXPECT_EQ(pixel(100, 100), (rgb{255, 255, 255}));
    EXPECT_EQ(pixel(100 + 20, 100), (rgb{0, 0, 255}));
    EXPECT_EQ(pixel(500, 350 + 150), (rgb{255, 255, 255}));
    EXPECT_EQ(pixel(500, 350 - 150), (rgb{255, 255, 255}));
    EXPECT_EQ(pixel(500 + 150, 350), (rgb{0, 0, 255}));
}

TEST_F(windowPlatform, imageWithCornerHandleStartsAtThePoint) {
    // The logo's handle was left at its corner, so the image extends right and down from (409,
    // 162). Nothing is drawn one pixel left or one pixel above that point.
    io->drawImage(logoImage, 409, 162);
    capture();
    EXPECT_EQ(pixel(409 + 102, 162 + 175), (rgb{240, 240, 240})) << "the logo's lower ball";
    EXPECT_FALSE(lit(408, 162 + 175));
    EXPECT_FALSE(lit(409, 161));
}

// Filtering a masked image must not darken its edges: a white disc over
// white stays white at every scale.
TEST_F(windowPlatform, scaledImagesHaveNoDarkFringe) {
    fillBackground(255, 255, 255);
    // Balls at four scales, 250 pixels apart, go over a white background. Every pixel of the whole
    // frame is then checked, so any darkened edge texel fails the test.
    const double scales[] = {0.05, 0.13, 0.5, 1.7};
    double x = 100;
    for (double s : scales) {
        io->setScale(s, s);
        io->drawImage(ballImage, x, 300);
        x += 250;
    }
    capture();
    int darker = 0;
    for (int y = 0; y < windowHeight; ++y)
        for (int px = 0; px < windowWidth; ++px) darker += pixel(px, y) != rgb{255, 255, 255};
    EXPECT_EQ(darker, 0);
}

TEST_F(windowPlatform, missingImageGivesNoHandle) {
    EXPECT_EQ(io->loadImage(asset("none-such.png")), -1);
    // asset("") names the images folder itself, which must also fail with -1.
    EXPECT_EQ(io->loadImage(asset("")), -1);
}

TEST_F(windowPlatform, thousandsOfImagesTakeAHandfulOfDrawCalls) {
    // 4000 images alternate between two textures, and every hundredth image is followed by a line
    // and text at a different scale. The frame must still take at most two GL draw calls.
    for (int i = 0; i < 4000; ++i) {
        io->setScale(0.05, 0.05);
        io->drawImage(i % 2 ? ballImage : linkImage, i % 1000, (i / 1000) * 100 + 50);
        if (i % 100 == 0) {
            io->setScale(1, 1);
            io->drawLine(0, i / 10, 700, i / 10);
            io->drawText("x=" + std::to_string(i), 800, i / 10);
        }
    }
    io->present();
    EXPECT_LE(io->lastFrameDrawCalls(), 2);
}

// The renderer's shaders are written once for OpenGL 2.1 and for OpenGL ES 2
// and WebGL 1: both dialects compile and link (Mesa takes either).
TEST_F(windowPlatform, theShadersBuildInEveryDialect) {
    // Loading the GL functions needs the context the suite's window made current. missing receives
    // the names that failed to load.
    glFunctions gl;
    std::string missing;
    ASSERT_TRUE(gl.load(missing)) << missing;
    for (shaderDialect dialect : {shaderDialect::desktop, shaderDialect::embedded}) {
        // A fresh renderer for each dialect, so one dialect's compile cannot stand in for the
        // other's.
        quadRenderer renderer;
        std::string error;
        EXPECT_TRUE(renderer.init(gl, dialect, error)) << error;
    }
}

// ---- Text -----------------------------------------------------------------


TEST_F(windowPlatform, textDrawsInsideItsMeasuredBox) {
    const std::string text = "Current File: x=12";
    const int w = io->textWidth(text);
    const int h = io->textHeight(text);
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    EXPECT_EQ(io->textWidth(""), 0);
    EXPECT_EQ(io->textWidth("abcd"), 2 * io->textWidth("ab")) << "a monospace font";
    io->drawText(text, 100, 100);
    capture();
    int inside = 0, outside = 0;
    // The box is scanned with a 20-pixel margin on every side. Lit pixels must all fall inside the
    // measured width and height, and there must be more than 50 of them.
    for (int y = 80; y < 100 + h + 20; ++y)
        for (int x = 80; x < 100 + w + 20; ++x) {
            const bool in = x >= 100 && x < 100 + w && y >= 100 && y < 100 + h;
            (in ? inside : outside) += lit(x, y);
        }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
}

TEST_F(windowPlatform, textScalesAndTakesTheColour) {
    const std::string text = "MMMM";
    const int w = io->textWidth(text);
    io->setColour(0, 255, 0);
    io->setScale(0.6000000238418579, 0.6000000238418579);
    io->drawText(text, 20, 10);
    capture();
    int rightmost = 0;
    bool onlyGreen = true;
    // The rightmost lit pixel must fall between 40% and 60% (plus 2) of the unscaled width past x
    // 20. Every lit pixel must have no red or blue, so the text takes the set green and nothing
    // else.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (lit(x, y)) {
                rightmost = std::max(rightmost, x);
                onlyGreen = onlyGreen && pixel(x, y).r == 0 && pixel(x, y).b == 0;
            }
    EXPECT_TRUE(onlyGreen);
    EXPECT_GT(rightmost, 20 + w * 0.4);
    EXPECT_LT(rightmost, 20 + w * 0.6 + 2);
}

TEST_F(windowPlatform, missingFontKeepsTextDrawing) {
    const int before = io->textWidth("abc");
    EXPECT_FALSE(io->loadFont(asset("none-such.ttf"), 24));
    EXPECT_FALSE(io->loadFont(asset("cerchio200.png"), 24)) << "not a font";
    // A failed loadFont keeps the font already in use, so the measured width is unchanged and text
    // still draws.
    EXPECT_EQ(io->textWidth("abc"), before);
    io->drawText("abc", 10, 10);
    capture();
    int count = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) count += lit(x, y);
    EXPECT_GT(count, 20);
}

TEST_F(windowPlatform, builtInFontDrawsEveryPrintableCharacter) {
    io->useBuiltInFont();
    // Three characters measure 36 by 24, so each built-in cell is 12 wide and 24 high.
    EXPECT_EQ(io->textWidth("ABC"), 36);
    EXPECT_EQ(io->textHeight("ABC"), 24);
    io->drawText("Tumbla 55 - x=-12", 10, 10);
    // A character the font lacks still lights pixels in its place; standIn counts them.
    io->drawText("\xC3\xA9", 10, 50);  // not in the font: shown as a stand-in
    capture();
    int count = 0, standIn = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 300; ++x) count += lit(x, y);
    for (int y = 50; y < 80; ++y)
        for (int x = 0; x < 30; ++x) standIn += lit(x, y);
    EXPECT_GT(count, 100);
    EXPECT_GT(standIn, 0);
    // Reloads the file font, so tests that run after this one on the shared platform measure with
    // it rather than the built-in font.
    ASSERT_TRUE(io->loadFont(asset("VeraMono.ttf"), 24)) << "the build copies the font of the package ttf-bitstream-vera";
}

// ---- Input ----------------------------------------------------------------

void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

// SDL gives each key event the modifiers held as it happened.
SDL_Event keyEvent(Uint32 type, SDL_Keycode key, int repeat, Uint16 modifiers = KMOD_NONE) {
    // The key state is derived from the event type. repeat marks an auto-repeated press.
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.keysym.mod = modifiers;
    e.key.repeat = static_cast<Uint8>(repeat);
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

SDL_Event buttonEvent(Uint32 type, int button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = static_cast<Uint8>(button);
    e.button.x = x;
    e.button.y = y;
    return e;
}

TEST_F(windowPlatform, keyPressesCountOnceWhateverTheRepeat) {
    // Earlier tests may leave keys held or unread, so this test starts from no keys.
    io->flushKeys();
    push(keyEvent(SDL_KEYDOWN, SDLK_q, 0));
    // Auto-repeated presses set repeat, and the test expects them to add no hits: three downs give
    // one.
    push(keyEvent(SDL_KEYDOWN, SDLK_q, 1));
    push(keyEvent(SDL_KEYDOWN, SDLK_q, 1));
    io->present();
    EXPECT_TRUE(io->keyDown('Q'));
    EXPECT_EQ(io->keyHits('Q'), 1);
    EXPECT_EQ(io->keyHits('Q'), 0) << "asking clears";
    push(keyEvent(SDL_KEYUP, SDLK_q, 0));
    push(keyEvent(SDL_KEYDOWN, SDLK_DELETE, 0));
    io->present();
    EXPECT_FALSE(io->keyDown('Q'));
    EXPECT_TRUE(io->keyDown(keyDelete));
    io->flushKeys();
    EXPECT_FALSE(io->keyDown(keyDelete));
    EXPECT_EQ(io->keyHits(keyDelete), 0);
    // Codes outside the table (-1 and keyCodeCount) read as not held and never hit, rather than
    // indexing past it.
    EXPECT_FALSE(io->keyDown(-1));
    EXPECT_EQ(io->keyHits(keyCodeCount), 0);
}

// A shortcut typed between two polls, Control let go first, still reads as
// Control + Z; a key pressed before Control went down stays a plain press.
TEST_F(windowPlatform, aPressKeepsTheModifiersHeldWhenItWasMade) {
    io->flushKeys();
    // The whole shortcut, including Control's release before Z's, happens within one poll. Z is
    // still counted with Control because each press carries its own event's modifiers.
    push(keyEvent(SDL_KEYDOWN, SDLK_LCTRL, 0, KMOD_LCTRL));
    push(keyEvent(SDL_KEYDOWN, SDLK_z, 0, KMOD_LCTRL));
    push(keyEvent(SDL_KEYUP, SDLK_LCTRL, 0));
    push(keyEvent(SDL_KEYUP, SDLK_z, 0));
    io->present();
    const keyPresses z = io->takeKeyPresses('Z');
    EXPECT_EQ(z.with(heldModifiers::control), 1);
    EXPECT_EQ(z.total(), 1);
    EXPECT_EQ(io->takeKeyPresses('Z').total(), 0) << "asking clears";
    io->present();
    EXPECT_EQ(io->keyHits('Z'), 0) << "the next frame has no press of its own";

    // Y goes down before Control, so it counts with no modifier. The right-hand Control and Shift
    // count as control plus shift, and the repeated Z adds nothing.
    push(keyEvent(SDL_KEYDOWN, SDLK_y, 0));
    push(keyEvent(SDL_KEYDOWN, SDLK_RCTRL, 0, KMOD_RCTRL));
    push(keyEvent(SDL_KEYDOWN, SDLK_RSHIFT, 0, KMOD_RCTRL | KMOD_RSHIFT));
    push(keyEvent(SDL_KEYDOWN, SDLK_z, 0, KMOD_RCTRL | KMOD_RSHIFT));
    push(keyEvent(SDL_KEYDOWN, SDLK_z, 1, KMOD_RCTRL | KMOD_RSHIFT));
    io->present();
    EXPECT_EQ(io->takeKeyPresses('Y').with(heldModifiers::none), 1);
    const keyPresses shifted = io->takeKeyPresses('Z');
    EXPECT_EQ(shifted.with(heldModifiers::controlShift), 1);
    EXPECT_EQ(shifted.total(), 1);
    // Control, Shift, Y and Z were never released, so the held keys are cleared here.
    io->flushKeys();
}

TEST_F(windowPlatform, mouseButtonsAndPointer) {
    io->flushMouse();
    push(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 300, 200));
    push(buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 300, 200));
    // The right button went down, up and down again, so it ends held with two hits. The pointer
    // follows the last button event, at (320, 220).
    push(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 310, 210));
    push(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 320, 220));
    io->present();
    EXPECT_TRUE(io->mouseDown(2));
    EXPECT_TRUE(io->mouseDown(1));
    EXPECT_EQ(io->mouseHits(2), 2);
    EXPECT_EQ(io->mouseHits(2), 0);
    EXPECT_EQ(io->mouseHits(1), 1);
    EXPECT_EQ(io->mouseX(), 320);
    EXPECT_EQ(io->mouseY(), 220);
    // flushMouse releases every button, whatever the events said.
    io->flushMouse();
    EXPECT_FALSE(io->mouseDown(1));
    EXPECT_FALSE(io->mouseDown(2));
}

// The wheel's notches add up until asked, in the sense the hand turned
// them, whatever the system's scrolling sense; the middle button is 3.
TEST_F(windowPlatform, wheelNotchesAndMiddleButton) {
    io->flushMouse();
    SDL_Event away{};
    away.type = SDL_MOUSEWHEEL;
    // A turn away counts as positive steps. The normal event gives +2, and the flipped event's -1
    // turned into the hand's sense gives +1, so 3 in total.
    away.wheel.y = 2;
    away.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_Event flipped = away;
    flipped.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    flipped.wheel.y = -1;  // a flipped system reports a turn away as negative
    push(away);
    push(flipped);
    push(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 200, 100));
    io->present();
    EXPECT_EQ(io->wheelSteps(), 3);
    EXPECT_EQ(io->wheelSteps(), 0) << "asking clears";
    EXPECT_TRUE(io->mouseDown(3));
    EXPECT_FALSE(io->mouseDown(1));
    push(away);
    io->present();
    // flushMouse drops wheel steps that arrived but were not asked for, as well as the buttons.
    io->flushMouse();
    EXPECT_EQ(io->wheelSteps(), 0);
    EXPECT_FALSE(io->mouseDown(3));
}

// A notch counts with the modifiers held when it was turned, as a key press
// does: Shift let go later in the same batch still counts for the notch
// turned before, and Control pressed after a notch does not.
TEST_F(windowPlatform, wheelNotchesCarryTheModifiersHeldWhenTurned) {
    io->flushMouse();
    io->flushKeys();
    SDL_Event notch{};
    notch.type = SDL_MOUSEWHEEL;
    notch.wheel.y = 1;
    notch.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    // The events run: Shift down, notch (counts with Shift), Shift up, notch (none), Control down,
    // two notches (Control). That gives 1, 1 and 2.
    push(keyEvent(SDL_KEYDOWN, SDLK_LSHIFT, 0, KMOD_LSHIFT));
    push(notch);
    push(keyEvent(SDL_KEYUP, SDLK_LSHIFT, 0, KMOD_NONE));
    push(notch);
    push(keyEvent(SDL_KEYDOWN, SDLK_LCTRL, 0, KMOD_LCTRL));
    push(notch);
    push(notch);
    io->present();
    const keyPresses turns = io->takeWheelTurns();
    EXPECT_EQ(turns.with(heldModifiers::shift), 1);
    EXPECT_EQ(turns.with(heldModifiers::none), 1);
    EXPECT_EQ(turns.with(heldModifiers::control), 2);
    EXPECT_EQ(io->takeWheelTurns().total(), 0) << "asking clears";
    // Control is released and the keys flushed, so it does not stay held in later tests.
    push(keyEvent(SDL_KEYUP, SDLK_LCTRL, 0, KMOD_NONE));
    io->present();
    io->flushKeys();
}

// A tap shorter than a frame (down and up between two frames) still reads
// as held for one frame, so the toolbar, which polls "held", sees it.
TEST_F(windowPlatform, tapWithinOneFrameReadsAsHeldForThatFrame) {
    io->flushKeys();
    io->flushMouse();
    push(keyEvent(SDL_KEYDOWN, SDLK_SPACE, 0));
    push(keyEvent(SDL_KEYUP, SDLK_SPACE, 0));
    push(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 901, 537));
    push(buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 901, 537));
    // Both the key and the button were pressed and released before this present, yet each reads as
    // held for this frame. Their hits wait until asked.
    io->present();
    EXPECT_TRUE(io->keyDown(keySpace));
    EXPECT_TRUE(io->mouseDown(1));
    EXPECT_EQ(io->mouseHits(1), 1);
    // In the next frame nothing is held, but the space key's hit was never read, so it is still
    // counted.
    io->present();
    EXPECT_FALSE(io->keyDown(keySpace));
    EXPECT_FALSE(io->mouseDown(1));
    EXPECT_EQ(io->keyHits(keySpace), 1);
}

TEST_F(windowPlatform, closingTheWindowRequestsQuitOnce) {
    EXPECT_FALSE(io->quitRequested());
    SDL_Event e{};
    e.type = SDL_QUIT;
    push(e);
    io->present();
    EXPECT_TRUE(io->quitRequested());
    EXPECT_FALSE(io->quitRequested()) << "reading clears the request";
}

TEST_F(windowPlatform, typedTextArrivesWhileStartedAndTheClipboardKeepsText) {
    // Typed text only arrives while text input is started. typedText gathers it until asked.
    io->startTextInput();
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // snprintf keeps the copy within the event's fixed text buffer.
    std::snprintf(e.text.text, sizeof e.text.text, "%s", "-1.5e3");
    push(e);
    io->present();
    EXPECT_EQ(io->typedText(), "-1.5e3");
    EXPECT_EQ(io->typedText(), "") << "asking clears";
    io->stopTextInput();
    // The clipboard must give the text back exactly, keeping the CR LF pairs and the trailing
    // space.
    const std::string figure = "2\r\nNew Ball \r\n1\r\n";
    io->setClipboardText(figure);
    EXPECT_EQ(io->clipboardText(), figure);
}

TEST(inputMap, keysMapToVirtualKeyCodes) {
    // Letters map to their upper-case character code. Both Return keys share one code, and both
    // Shift keys share one code, while the two Control keys stay apart. F2 has no mapping and
    // gives -1.
    const std::pair<SDL_Keycode, int> cases[] = {
        {SDLK_a, 65},         {SDLK_z, 90},         {SDLK_m, 77},      {SDLK_DELETE, 46},   {SDLK_LEFT, 37},
        {SDLK_UP, 38},        {SDLK_RIGHT, 39},     {SDLK_DOWN, 40},   {SDLK_LCTRL, 162},   {SDLK_RCTRL, 163},
        {SDLK_KP_ENTER, 13},  {SDLK_RETURN, 13},    {SDLK_BACKSPACE, 8}, {SDLK_ESCAPE, 27}, {SDLK_SPACE, 32},
        {SDLK_F1, 112},       {SDLK_LSHIFT, 16},    {SDLK_RSHIFT, 16},    {SDLK_F2, -1},      {SDLK_F3, 114},       {SDLK_F11, 122},
        {SDLK_TAB, 9},        {SDLK_PAUSE, 19},     {SDLK_PERIOD, 190},  {SDLK_COMMA, 188},  {SDLK_HOME, 36},
    };
    for (auto [key, code] : cases) EXPECT_EQ(virtualKeyCode(key), code) << SDL_GetKeyName(key);
}

TEST(inputMap, buttonsMapLeftAndRight) {
    EXPECT_EQ(editorButton(SDL_BUTTON_LEFT), 1);
    EXPECT_EQ(editorButton(SDL_BUTTON_RIGHT), 2);
    EXPECT_EQ(editorButton(SDL_BUTTON_MIDDLE), 3);
    // Buttons other than left, right and middle give -1.
    EXPECT_EQ(editorButton(SDL_BUTTON_X1), -1);
}

// ---- Images on disk -------------------------------------------------------

TEST(maskedImage, pureBlackAloneBecomesTransparent) {
    // mkdtemp fills in the XXXXXX in place, giving a fresh folder for the PNG.
    char folder[] = "/tmp/tumbla-png-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/four.png";
    // Black, nearly black, a colour, and a texel the file marks transparent.
    const std::uint8_t texels[16] = {0, 0, 0, 255, 1, 0, 0, 255, 200, 100, 50, 128, 90, 90, 90, 0};
    png_image out{};
    out.version = PNG_IMAGE_VERSION;
    out.width = 4;
    out.height = 1;
    out.format = PNG_FORMAT_RGBA;
    // Writes a 4 x 1 RGBA file with libpng's simplified API.
    ASSERT_TRUE(png_image_write_to_file(&out, path.c_str(), 0, texels, 0, nullptr));
    maskedImage image;
    std::string error;
    ASSERT_TRUE(decodeMaskedPng(path, image, error)) << error;
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 1);
    // Only the exactly black opaque texel turns transparent, and the nearly black one stays
    // opaque. The half-transparent texel comes back fully opaque, and the one the file marks
    // transparent comes back as black with zero alpha.
    const std::vector<std::uint8_t> expected = {0, 0, 0, 0, 1, 0, 0, 255, 200, 100, 50, 255, 0, 0, 0, 0};
    EXPECT_EQ(image.rgba, expected);
    // A missing file fails and fills in the error text.
    EXPECT_FALSE(decodeMaskedPng(std::string(folder) + "/none.png", image, error));
    EXPECT_FALSE(error.empty());
    unlink(path.c_str());
    rmdir(folder);
}

// ---- Text decoding ---------------------------------------------------------

TEST(utf8, charactersDecodeAndMalformedBytesStandIn) {
    const std::pair<std::string, std::vector<char32_t>> cases[] = {
        {"ab", {U'a', U'b'}},
        {"\xC3\xA9", {0xE9}},
        {"\xE2\x82\xAC!", {0x20AC, U'!'}},
        {"\xF0\x9F\x99\x82", {0x1F642}},
        {"\xC3", {0xFFFD}},                      // cut short
        {"\xFF" "a", {0xFFFD, U'a'}},            // never a lead byte
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},          // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // a surrogate
        {"\xE2\x28\xA1", {0xFFFD, U'(', 0xFFFD}},
    };
    for (const auto& [text, expected] : cases) {
        std::vector<char32_t> got;
        // nextCharacter advances at; the loop depends on it always moving forward. Malformed input
        // gives 0xFFFD per rejected byte, so the overlong pair gives two and the surrogate three,
        // and the byte after a bad one is decoded again, as in the last case.
        for (std::size_t at = 0; at < text.size();) got.push_back(nextCharacter(text, at));
        EXPECT_EQ(got, expected) << "text of " << text.size() << " bytes";
    }
}

// ---- File dialog ------------------------------------------------------------

TEST(fileDialog, initialPathSplitsAtItsLastSlash) {
    struct splitCase {
        std::string path, folder, name;
        bool hasFolder;
    };
    // The path splits at its last slash. With no slash there is no folder, a trailing slash leaves
    // an empty name, and a path directly under the root keeps "/" as its folder.
    const splitCase cases[] = {
        {"untitled", "", "untitled", false},
        {"", "", "", false},
        {"/home/ann/figs/bridge.txt", "/home/ann/figs", "bridge.txt", true},
        {"/home/ann/", "/home/ann", "", true},
        {"/top", "/", "top", true},
        {"rel/dir/a b.txt", "rel/dir", "a b.txt", true},
    };
    for (const splitCase& c : cases) {
        const splitPath got = splitInitialPath(c.path);
        EXPECT_EQ(got.folder, c.folder) << c.path;
        EXPECT_EQ(got.name, c.name) << c.path;
        EXPECT_EQ(got.hasFolder, c.hasFolder) << c.path;
    }
}

TEST(fileDialog, argumentsCarryPromptFolderAndNameAsSingleWords) {
    using args = std::vector<std::string>;
    // The arguments form a vector for the program, not a shell line, so a name with spaces and a
    // semicolon stays one word. Saving adds --save and --confirm-overwrite.
    EXPECT_EQ(dialogArguments(dialogProgram::zenity, {"Save as:", "", true, "/tmp/my figs/a;rm -rf x.txt"}),
              (args{"zenity", "--file-selection", "--title=Save as:", "--save", "--confirm-overwrite",
                    "--filename=/tmp/my figs/a;rm -rf x.txt"}));
    EXPECT_EQ(dialogArguments(dialogProgram::zenity, {"Open file:", "", false, "build/"}),
              (args{"zenity", "--file-selection", "--title=Open file:", "--filename=build/"}));
    EXPECT_EQ(dialogArguments(dialogProgram::zenity, {"Save as:", "", true, "untitled"}),
              (args{"zenity", "--file-selection", "--title=Save as:", "--save", "--confirm-overwrite",
                    "--filename=untitled"}));
    // A filter is offered first, every file beside it.
    EXPECT_EQ(dialogArguments(dialogProgram::zenity, {"Open file:", "Figure files | *.fig", false, ""}),
              (args{"zenity", "--file-selection", "--title=Open file:", "--file-filter=Figure files | *.fig",
                    "--file-filter=All files | *"}));
    // kdialog takes the filter as "pattern|label" lines, with a catch-all line added after it.
    EXPECT_EQ(dialogArguments(dialogProgram::kdialog, {"Open file:", "Figure files | *.fig", false, "/a/"}),
              (args{"kdialog", "--title", "Open file:", "--getopenfilename", "/a/", "*.fig|Figure files\n*|All files"}));
    // With no filter and no initial path, zenity gets neither --file-filter nor --filename.
    EXPECT_EQ(dialogArguments(dialogProgram::zenity, {"Open file:", "", false, ""}),
              (args{"zenity", "--file-selection", "--title=Open file:"}));
    // A name starting with '-' gets "./" in front, so kdialog cannot read it as an option.
    EXPECT_EQ(dialogArguments(dialogProgram::kdialog, {"Save as:", "", true, "-x.txt"}),
              (args{"kdialog", "--title", "Save as:", "--getsavefilename", "./-x.txt"}));
    EXPECT_EQ(dialogArguments(dialogProgram::kdialog, {"Open file:", "", false, "/a/b.txt"}),
              (args{"kdialog", "--title", "Open file:", "--getopenfilename", "/a/b.txt"}));
}

TEST(fileDialog, childOutputBecomesTheAnswerOnlyOnSuccess) {
    const std::string printf = findExecutable("printf");
    const std::string env = findExecutable("env");
    const std::string sleep = findExecutable("sleep");
    const std::string fail = findExecutable("false");
    // findExecutable gives an empty string when the program is not found, which the unknown name
    // below checks.
    ASSERT_FALSE(printf.empty());
    ASSERT_FALSE(env.empty());
    EXPECT_TRUE(findExecutable("no-such-program-here").empty());

    int calls = 0;
    const auto count = [&] {
        ++calls;
        return true;
    };
    // dialogAnswer takes the child's output and strips only the final newline. The name keeps its
    // spaces and semicolon.
    EXPECT_EQ(dialogAnswer(runChild(printf, {"printf", "/tmp/a b;c.txt\n"}, count)), "/tmp/a b;c.txt");
    // Only the dialog's own line end goes: a name may end in CR, and must not
    // become another file's name.
    EXPECT_EQ(dialogAnswer(runChild(printf, {"printf", "x.fig\r\n"}, count)), "x.fig\r");
    // A non-zero exit gives an empty answer, as a cancel does.
    EXPECT_EQ(dialogAnswer(runChild(fail, {"false"}, count)), "");
    const childResult environment = runChild(env, {"env"}, count);
    EXPECT_EQ(environment.status, 0);
    // The child's environment includes GSETTINGS_BACKEND=memory.
    EXPECT_NE(environment.output.find("GSETTINGS_BACKEND=memory\n"), std::string::npos);
    calls = 0;
    EXPECT_EQ(runChild(sleep, {"sleep", "0.2"}, count).status, 0);
    // The waiter is called repeatedly while the child runs. A 0.2 second sleep gives it more than
    // three calls.
    EXPECT_GT(calls, 3) << "the window is kept alive while the child runs";
    // A program that cannot be started ends with status 127.
    EXPECT_EQ(runChild("/nonexistent/program", {"program"}, count).status, 127);
}

// A quit while the dialog is open: the waiter stops waiting, and the dialog
// ends as a cancel, whatever it had printed, rather than hold the quit back.
TEST(fileDialog, aWaiterThatStopsEndsTheChildAsACancel) {
    const std::string sh = findExecutable("sh");
    ASSERT_FALSE(sh.empty());
    int calls = 0;
    // The waiter returns false on its fifth call, which makes runChild stop the long-running
    // child.
    const auto quitAfterAFew = [&] { return ++calls < 5; };
    const childResult ended = runChild(sh, {"sh", "-c", "echo /tmp/chosen.tumbla; exec sleep 600"}, quitAfterAFew);
    EXPECT_TRUE(ended.started);
    // The child had started and printed a path, but a stopped wait gives status -1. dialogAnswer
    // then returns nothing.
    EXPECT_EQ(ended.status, -1);
    EXPECT_EQ(dialogAnswer(ended), "");
    EXPECT_EQ(calls, 5);
}

}  // namespace
}  // namespace tumbla
