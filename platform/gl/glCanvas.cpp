// SPDX-License-Identifier: MIT
#include "platform/gl/glCanvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tumbla {

namespace {

// Clamps to 0..1, then scales to 0..255 and rounds to the nearest byte: an alpha of 0.5 gives
// 127.5, which lround makes 128, and 1.7 gives 255.
std::uint8_t toByte(double unit) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(unit, 0.0, 1.0) * 255.0));
}

// Texture coordinates in the same corner order as every quad built here (top-left, top-right,
// bottom-right, bottom-left), so a whole image maps onto its quad unflipped.
const quadPoint wholeTexture[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Images are filtered and, on the desktop, mipmapped. WebGL 1 mipmaps only
// textures whose sides are powers of two, which the editor's images are not,
// so there they are filtered alone.
void setImageFiltering(shaderDialect dialect) {
#ifdef GL_GENERATE_MIPMAP
    // GL_GENERATE_MIPMAP rebuilds the smaller levels whenever level 0 is uploaded, so this must
    // run before glTexImage2D, as addImage does.
    if (dialect == shaderDialect::desktop) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
        return;
    }
#else
    (void)dialect;
#endif
    // WebGL 1 samples textures whose sides are not powers of two only without mipmaps and with
    // edges clamped, which this branch keeps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

// The fallback is called only when text is drawn or measured before any font has been chosen.
glCanvas::glCanvas(std::function<std::unique_ptr<glyphRasteriser>()> fallbackFont)
    : fallback(std::move(fallbackFont)) {}

// Every drawing call and addImage returns early while ready is false, so a failed start leaves the
// canvas drawing nothing.
bool glCanvas::start(const glFunctions& gl, shaderDialect chosen, std::string& error) {
    dialect = chosen;
    ready = renderer.init(gl, dialect, error);
    return ready;
}

// Textures are deleted only while GL is started. The lists are cleared either way, so image
// indices handed out earlier no longer name anything, and the white texture is made again on next
// use.
void glCanvas::release() {
    fonts.clear();
    currentFont = nullptr;
    if (ready) {
        for (const image& i : images) glDeleteTextures(1, &i.texture);
        if (white != 0) glDeleteTextures(1, &white);
    }
    images.clear();
    white = 0;
    ready = false;
}

// The atlas uploads first, so the quads in the frame that point at it find their glyphs on the
// texture.
void glCanvas::render(const frameRecord& frame, int width, int height) {
    if (currentFont != nullptr) currentFont->texture();  // uploads glyphs first met this frame
    renderer.draw(frame, width, height);
}

void glCanvas::drawRecordedFrame(int width, int height) { render(currentFrame, width, height); }
void glCanvas::drawShownFrame(int width, int height) { render(shownFrame, width, height); }

// The frame just recorded becomes the shown one, which drawShownFrame can redraw later, and
// recording starts afresh.
void glCanvas::frameShown() {
    std::swap(currentFrame, shownFrame);
    currentFrame.clear();
}

// ---- Drawing state --------------------------------------------------------

void glCanvas::setColour(int r, int g, int b) {
    // Clamped here so the byte casts in currentTint lose nothing: 300 becomes 255 and -4 becomes
    // 0.
    red = std::clamp(r, 0, 255);
    green = std::clamp(g, 0, 255);
    blue = std::clamp(b, 0, 255);
}

// Alpha is kept as given and clamped only when toByte turns it into a byte.
void glCanvas::setAlpha(double a) { alpha = a; }
void glCanvas::setRotation(double degrees) { rotation = degrees; }

void glCanvas::setScale(double sx, double sy) {
    scaleX = sx;
    scaleY = sy;
}

void glCanvas::setLineWidth(double w) { lineWidth = w; }

tint glCanvas::currentTint() const {
    return {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green), static_cast<std::uint8_t>(blue),
            toByte(alpha)};
}

// Made on the first solid shape: a 4×4 block of opaque white texels with nearest filtering, so a
// tinted sample gives exactly the tint.
GLuint glCanvas::whiteTexture() {
    if (white == 0) {
        std::uint8_t texels[4 * 4 * 4];
        std::fill(std::begin(texels), std::end(texels), 255);
        glGenTextures(1, &white);
        glBindTexture(GL_TEXTURE_2D, white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    }
    return white;
}

void glCanvas::addSolidQuad(const quadPoint (&corners)[4]) {
    if (!ready) return;
    // All four corners sample the middle of the white texture, so every fragment takes its colour
    // from the tint alone.
    static const quadPoint middle[4] = {{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}};
    currentFrame.addQuad(whiteTexture(), corners, middle, currentTint());
}

// A line is a quad of the line width around the segment between the centres
// of its end pixels, reaching half a pixel past each end, so both end pixels
// are covered: a 1-pixel line from (140, 0) to (140, 700) fills column 140
// from row 0 to row 700.
void glCanvas::drawLine(double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1, dy = y2 - y1;
    const double length = std::sqrt(dx * dx + dy * dy);
    // A zero-length line keeps the direction (1, 0): a 1-pixel line from (10, 10) to (10, 10)
    // covers x 10..11 and y 10..11, one pixel.
    double ux = 1, uy = 0;
    if (length > 0) {
        ux = dx / length;
        uy = dy / length;
    }
    // Widths below 1 are drawn 1 pixel wide.
    const double half = std::max(lineWidth, 1.0) / 2;
    const double nx = -uy * half, ny = ux * half;
    const double ax = x1 + 0.5 - ux * 0.5, ay = y1 + 0.5 - uy * 0.5;
    const double bx = x2 + 0.5 + ux * 0.5, by = y2 + 0.5 + uy * 0.5;
    const quadPoint corners[4] = {{ax + nx, ay + ny}, {bx + nx, by + ny}, {bx - nx, by - ny}, {ax - nx, ay - ny}};
    addSolidQuad(corners);
}

void glCanvas::fillRect(double x, double y, double w, double h) {
    // A zero width or height adds no quad; negative sizes still draw, with the corners running the
    // other way.
    if (w == 0 || h == 0) return;
    const quadPoint corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    addSolidQuad(corners);
}

void glCanvas::drawImage(int index, double x, double y) {
    if (!ready || index < 0 || index >= static_cast<int>(images.size())) return;
    const image& picture = images[index];
    // Unturned images (every ball) skip the sine and cosine, whose values
    // at zero are exactly 0 and 1.
    double c = 1, s = 0;
    if (rotation != 0) {
        const double radians = rotation * 3.14159265358979323846 / 180.0;
        c = std::cos(radians);
        s = std::sin(radians);
    }
    // The handle is the image point placed at (x, y) and the pivot for scale and rotation: a 40×20
    // image with a centred handle, unturned at scale 1 and drawn at (100, 50), covers x 80..120
    // and y 40..60.
    const double left = -picture.handleX, top = -picture.handleY;
    const double right = picture.width - picture.handleX, bottom = picture.height - picture.handleY;
    const quadPoint local[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    quadPoint corners[4];
    for (int i = 0; i < 4; ++i) {
        // Each corner is scaled first, then rotated, then moved to (x, y).
        const double lx = local[i].x * scaleX, ly = local[i].y * scaleY;
        corners[i] = {x + (c * lx - s * ly), y + (s * lx + c * ly)};
    }
    currentFrame.addQuad(picture.texture, corners, wholeTexture, currentTint());
}

void glCanvas::drawText(const std::string& text, double x, double y) {
    if (!ready) return;
    glyphAtlas& atlas = font();
    const GLuint texture = atlas.texture();
    // At scale 1 glyphs sit on whole pixels, so their texels map one to one.
    if (scaleX == 1 && scaleY == 1) {
        // Adding 0.5 before the floor rounds halves up: 10.5 becomes 11.
        x = std::floor(x + 0.5);
        y = std::floor(y + 0.5);
    }
    const tint colour = currentTint();
    double penX = x;
    // The loop has no step of its own, so nextCharacter moves at past the character it reads.
    for (std::size_t at = 0; at < text.size();) {
        const atlasGlyph& g = atlas.find(nextCharacter(text, at));
        // A glyph with no area, such as a space, adds no quad but still moves the pen.
        if (g.width > 0 && g.height > 0) {
            const double left = penX + g.left * scaleX, top = y + g.top * scaleY;
            const double right = left + g.width * scaleX, bottom = top + g.height * scaleY;
            const quadPoint corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
            const quadPoint uv[4] = {{g.u0, g.v0}, {g.u1, g.v0}, {g.u1, g.v1}, {g.u0, g.v1}};
            currentFrame.addQuad(texture, corners, uv, colour);
        }
        penX += g.advance * scaleX;
    }
}

int glCanvas::textWidth(const std::string& text) { return font().textWidth(text); }
int glCanvas::textHeight() { return font().lineHeight(); }

// ---- Assets ---------------------------------------------------------------

int glCanvas::addImage(const maskedImage& texels) {
    // Returns -1 when GL is not started or a side exceeds GL_MAX_TEXTURE_SIZE. Otherwise it
    // returns the index that drawImage and centreImageHandle take.
    if (!ready) return -1;
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (texels.width > largest || texels.height > largest) return -1;
    image picture;
    picture.width = texels.width;
    picture.height = texels.height;
    glGenTextures(1, &picture.texture);
    glBindTexture(GL_TEXTURE_2D, picture.texture);
    setImageFiltering(dialect);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, picture.width, picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texels.rgba.data());
    images.push_back(picture);
    return static_cast<int>(images.size()) - 1;
}

void glCanvas::centreImageHandle(int index) {
    if (index < 0 || index >= static_cast<int>(images.size())) return;
    // The handle may fall between pixels: a 41-pixel width gives 20.5.
    images[index].handleX = images[index].width / 2.0;
    images[index].handleY = images[index].height / 2.0;
}

void glCanvas::useFont(std::unique_ptr<glyphRasteriser> source) {
    // Earlier atlases stay in fonts, which owns them until release; only currentFont moves to the
    // new one.
    fonts.push_back(std::make_unique<glyphAtlas>(std::move(source)));
    currentFont = fonts.back().get();
}

glyphAtlas& glCanvas::font() {
    if (currentFont == nullptr) useFont(fallback());
    return *currentFont;
}

}  // namespace tumbla
