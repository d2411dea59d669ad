// SPDX-License-Identifier: MIT
#include "platform/gl/quadBatch.h"

#include <algorithm>
#include <cstddef>

namespace tumbla {

namespace {

// These locations are bound before linking, so draw() sets the attribute pointers by number
// without asking the program.
enum attribute : GLuint { positionAttribute = 0, texCoordAttribute = 1, colourAttribute = 2, slotAttribute = 3 };

// The shaders keep to what OpenGL 2.1's GLSL 1.20, OpenGL ES 2's GLSL 1.00 and
// WebGL 1 all accept (constant sampler indices, no integer attributes); only
// the first lines, the dialect's, differ.
const char* dialectHeader(shaderDialect dialect, GLenum kind) {
    // An ES fragment shader has no default float precision, so the embedded fragment header
    // declares one.
    if (dialect == shaderDialect::desktop) return "#version 120\n";
    return kind == GL_FRAGMENT_SHADER ? "#version 100\nprecision mediump float;\n" : "#version 100\n";
}

// Pixel positions map to clip space with y flipped, so 0 is the top. For example, in an 800x600
// view the position (400, 150) becomes (0, 0.5).
const char* const vertexSource = R"(
attribute vec2 position;
attribute vec2 texCoord;
attribute vec4 colour;
attribute float slot;
uniform vec2 viewSize;
varying vec2 uv;
varying vec4 tintColour;
varying float textureSlot;
void main() {
    gl_Position = vec4(position.x * 2.0 / viewSize.x - 1.0, 1.0 - position.y * 2.0 / viewSize.y, 0.0, 1.0);
    uv = texCoord;
    tintColour = vec4(colour.rgb * colour.a, colour.a);
    textureSlot = slot;
}
)";

// Textures hold premultiplied colour (the mask makes transparent texels
// black), so filtering never pulls a dark fringe into the edges; the tint is
// premultiplied in the vertex stage and blending is ONE, ONE_MINUS_SRC_ALPHA,
// which is source * alpha + destination * (1 - alpha) for the caller.
const char* const fragmentSource = R"(
uniform sampler2D textures[8];
varying vec2 uv;
varying vec4 tintColour;
varying float textureSlot;
void main() {
    vec4 texel;
    if (textureSlot < 0.5) texel = texture2D(textures[0], uv);
    else if (textureSlot < 1.5) texel = texture2D(textures[1], uv);
    else if (textureSlot < 2.5) texel = texture2D(textures[2], uv);
    else if (textureSlot < 3.5) texel = texture2D(textures[3], uv);
    else if (textureSlot < 4.5) texel = texture2D(textures[4], uv);
    else if (textureSlot < 5.5) texel = texture2D(textures[5], uv);
    else if (textureSlot < 6.5) texel = texture2D(textures[6], uv);
    else texel = texture2D(textures[7], uv);
    gl_FragColor = texel * tintColour;
}
)";

// The dialect header goes in as a separate source string ahead of the body. On failure the log is
// cut to 1023 characters, the shader is deleted and 0 is returned.
GLuint compile(const glFunctions& gl, shaderDialect dialect, GLenum kind, const char* source, std::string& error) {
    GLuint shader = gl.createShader(kind);
    const char* parts[] = {dialectHeader(dialect, kind), source};
    gl.shaderSource(shader, 2, parts, nullptr);
    gl.compileShader(shader);
    GLint ok = GL_FALSE;
    gl.getShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    char log[1024] = {};
    gl.getShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("shader does not compile: ") + log;
    gl.deleteShader(shader);
    return 0;
}

}  // namespace

// clear() keeps the vectors' capacity, so the next frame reuses the allocation.
void frameRecord::clear() {
    vertexList.clear();
    segmentList.clear();
}

// Only the last segment is searched. A texture already in it keeps its slot, a new one takes a
// free slot, and otherwise a new segment starts. For example, the ninth distinct texture opens
// segment two at slot 0. A texture used earlier in the frame may therefore take a slot again in a
// later segment, which keeps the draw order.
int frameRecord::slotFor(GLuint texture) {
    if (!segmentList.empty()) {
        drawSegment& last = segmentList.back();
        for (int i = 0; i < last.textureCount; ++i)
            if (last.textures[i] == texture) return i;
        if (last.textureCount < texturesPerCall) {
            last.textures[last.textureCount] = texture;
            return last.textureCount++;
        }
    }
    drawSegment next;
    // The new segment starts at the current vertex count, which is correct because addQuad calls
    // this before it appends.
    next.first = static_cast<int>(vertexList.size());
    next.textures[0] = texture;
    next.textureCount = 1;
    segmentList.push_back(next);
    return 0;
}

void frameRecord::addQuad(GLuint texture, const quadPoint (&corners)[4], const quadPoint (&uv)[4], tint colour) {
    // This must run before the vertices are appended. It also makes sure a segment exists for
    // back() below.
    const float slot = static_cast<float>(slotFor(texture));
    quadVertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = {static_cast<float>(corners[i].x), static_cast<float>(corners[i].y), static_cast<float>(uv[i].x),
                static_cast<float>(uv[i].y), colour.red, colour.green, colour.blue, colour.alpha, slot};
    // Two triangles: 0 1 2 and 0 2 3, written in one step: a frame of a
    // large figure adds hundreds of thousands of quads.
    const std::size_t at = vertexList.size();
    vertexList.resize(at + 6);
    quadVertex* out = vertexList.data() + at;
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
    out[3] = v[0];
    out[4] = v[2];
    out[5] = v[3];
    // The quad always goes into the last segment, which slotFor has just chosen or made.
    segmentList.back().count += 6;
}

// The functions are kept by pointer, so they must outlive the renderer.
bool quadRenderer::init(const glFunctions& functions, shaderDialect dialect, std::string& error) {
    gl = &functions;
    GLuint vertex = compile(functions, dialect, GL_VERTEX_SHADER, vertexSource, error);
    if (vertex == 0) return false;
    GLuint fragment = compile(functions, dialect, GL_FRAGMENT_SHADER, fragmentSource, error);
    if (fragment == 0) {
        functions.deleteShader(vertex);
        return false;
    }
    program = functions.createProgram();
    functions.attachShader(program, vertex);
    functions.attachShader(program, fragment);
    // Attribute bindings only take effect when the program is linked, so they come before
    // linkProgram.
    functions.bindAttribLocation(program, positionAttribute, "position");
    functions.bindAttribLocation(program, texCoordAttribute, "texCoord");
    functions.bindAttribLocation(program, colourAttribute, "colour");
    functions.bindAttribLocation(program, slotAttribute, "slot");
    functions.linkProgram(program);
    // Attached shaders stay alive until the program is deleted, so they can be flagged for
    // deletion right after linking.
    functions.deleteShader(vertex);
    functions.deleteShader(fragment);
    GLint ok = GL_FALSE;
    functions.getProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {};
        functions.getProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string("shader program does not link: ") + log;
        functions.deleteProgram(program);
        program = 0;
        return false;
    }
    functions.useProgram(program);
    viewSizeLocation = functions.getUniformLocation(program, "viewSize");
    // Sampler i reads texture unit i, which matches the activeTexture(GL_TEXTURE0 + i) calls in
    // draw().
    GLint units[texturesPerCall];
    for (int i = 0; i < texturesPerCall; ++i) units[i] = i;
    functions.uniform1iv(functions.getUniformLocation(program, "textures"), texturesPerCall, units);

    // This state is set once and draw() relies on it staying set.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // The blend function expects premultiplied source colour.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (GLuint a : {positionAttribute, texCoordAttribute, colourAttribute, slotAttribute})
        functions.enableVertexAttribArray(a);
    functions.genBuffers(1, &vertexBuffer);
    return true;
}


// The clear happens even for an empty frame, so an empty frame shows plain black.
void quadRenderer::draw(const frameRecord& frame, int viewWidth, int viewHeight) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (frame.vertices().empty()) return;
    gl->useProgram(program);
    gl->uniform2f(viewSizeLocation, static_cast<float>(viewWidth), static_cast<float>(viewHeight));
    // The frame's vertices go to a buffer of the driver's (OpenGL ES and
    // WebGL draw from no other), given anew each frame so the driver never
    // waits on the last frame's draw.
    const std::vector<quadVertex>& vertices = frame.vertices();
    gl->bindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // Each call replaces the buffer's whole storage with this frame's vertices.
    gl->bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(quadVertex)), vertices.data(),
                   GL_STREAM_DRAW);
    const GLsizei stride = sizeof(quadVertex);
    const auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
    gl->vertexAttribPointer(positionAttribute, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(quadVertex, x)));
    gl->vertexAttribPointer(texCoordAttribute, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(quadVertex, u)));
    // The colour bytes are normalised, so 255 reads as 1.0 in the shader.
    gl->vertexAttribPointer(colourAttribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(quadVertex, red)));
    // The slot is a float because GLSL 1.00 has no integer attributes.
    gl->vertexAttribPointer(slotAttribute, 1, GL_FLOAT, GL_FALSE, stride, at(offsetof(quadVertex, slot)));
    for (const drawSegment& segment : frame.segments()) {
        // Units beyond textureCount keep the previous segment's bindings, but no vertex in this
        // segment uses those slots.
        for (int i = 0; i < segment.textureCount; ++i) {
            gl->activeTexture(GL_TEXTURE0 + i);
            glBindTexture(GL_TEXTURE_2D, segment.textures[i]);
        }
        glDrawArrays(GL_TRIANGLES, segment.first, segment.count);
    }
    // Unit 0 is left active, so later plain glBindTexture calls, such as when the atlas or images
    // are uploaded, act on unit 0.
    gl->activeTexture(GL_TEXTURE0);
}

}  // namespace tumbla
