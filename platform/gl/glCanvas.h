// SPDX-License-Identifier: MIT
// The 2-D drawing both windowed platforms share: the drawing state the
// editor sets (colour, alpha, rotation, scale, line width), lines,
// rectangles, images and text turned into the quad batch, the images'
// textures and the fonts. The platform owns the window and its GL context
// and says when to draw the recorded frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl/glHeaders.h"
#include "platform/gl/glyphAtlas.h"
#include "platform/gl/maskedImage.h"
#include "platform/gl/quadBatch.h"

namespace tumbla {

class glCanvas {
public:
    // The font text takes until one is given, made when text is first met.
    explicit glCanvas(std::function<std::unique_ptr<glyphRasteriser>()> fallbackFont);
    glCanvas(const glCanvas&) = delete;
    glCanvas& operator=(const glCanvas&) = delete;

    // With the context current: compiles the renderer; false with the reason.
    bool start(const glFunctions& gl, shaderDialect dialect, std::string& error);
    // With the context still current: lets go of every texture.
    void release();
    // Drawing is recorded only once started; measuring text works before.
    bool started() const { return ready; }

    void setColour(int red, int green, int blue);  // clamped to 0..255
    void setAlpha(double alpha);
    void setRotation(double degrees);
    void setScale(double sx, double sy);
    void setLineWidth(double width);
    void drawLine(double x1, double y1, double x2, double y2);
    void fillRect(double x, double y, double width, double height);
    void drawImage(int image, double x, double y);
    void drawText(const std::string& text, double x, double y);
    int textWidth(const std::string& text);
    int textHeight();

    // The image's texture (masked texels); -1 before starting or when the
    // driver cannot hold one so large.
    int addImage(const maskedImage& texels);
    void centreImageHandle(int image);
    void useFont(std::unique_ptr<glyphRasteriser> source);
    void useBuiltInFont() { useFont(builtInFont()); }

    // The frame being recorded, drawn over black into the bound framebuffer
    // of width x height pixels.
    void drawRecordedFrame(int width, int height);
    // The frame shown last, drawn again.
    void drawShownFrame(int width, int height);
    // The recorded frame becomes the shown one; recording starts afresh.
    void frameShown();
    void clearFrame() { currentFrame.clear(); }
    int shownFrameDrawCalls() const { return static_cast<int>(shownFrame.segments().size()); }

private:
    struct image {
        GLuint texture = 0;
        int width = 0, height = 0;
        double handleX = 0, handleY = 0;
    };

    void render(const frameRecord& frame, int width, int height);
    glyphAtlas& font();
    tint currentTint() const;
    GLuint whiteTexture();
    void addSolidQuad(const quadPoint (&corners)[4]);

    std::function<std::unique_ptr<glyphRasteriser>()> fallback;
    bool ready = false;
    shaderDialect dialect = shaderDialect::desktop;
    quadRenderer renderer;
    frameRecord currentFrame;
    frameRecord shownFrame;
    std::vector<image> images;
    std::vector<std::unique_ptr<glyphAtlas>> fonts;  // kept while frames may use them
    glyphAtlas* currentFont = nullptr;
    GLuint white = 0;

    int red = 255, green = 255, blue = 255;
    double alpha = 1, rotation = 0, scaleX = 1, scaleY = 1, lineWidth = 1;
};

}  // namespace tumbla
