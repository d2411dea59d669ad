// SPDX-License-Identifier: MIT
// In a page the WebGL entry points are linked, not looked up.
#include "platform/gl/glFunctions.h"

namespace tumbla {

// Each entry point is set straight from the linked WebGL symbols, so no lookup can fail: missing
// is emptied and the result is always true. webPlatform::openWindow calls this after making its
// context current and reports "WebGL lacks" plus missing only when this returns false, which here
// never happens.
bool glFunctions::load(std::string& missing) {
    missing.clear();
    createShader = glCreateShader;
    shaderSource = glShaderSource;
    compileShader = glCompileShader;
    getShaderiv = glGetShaderiv;
    getShaderInfoLog = glGetShaderInfoLog;
    deleteShader = glDeleteShader;
    createProgram = glCreateProgram;
    attachShader = glAttachShader;
    bindAttribLocation = glBindAttribLocation;
    linkProgram = glLinkProgram;
    getProgramiv = glGetProgramiv;
    getProgramInfoLog = glGetProgramInfoLog;
    deleteProgram = glDeleteProgram;
    useProgram = glUseProgram;
    getUniformLocation = glGetUniformLocation;
    uniform1iv = glUniform1iv;
    uniform2f = glUniform2f;
    activeTexture = glActiveTexture;
    enableVertexAttribArray = glEnableVertexAttribArray;
    vertexAttribPointer = glVertexAttribPointer;
    genBuffers = glGenBuffers;
    bindBuffer = glBindBuffer;
    bufferData = glBufferData;
    return true;
}

}  // namespace tumbla
