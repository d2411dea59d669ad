// SPDX-License-Identifier: MIT
// The OpenGL declarations the shared drawing code is written against: the
// desktop's OpenGL 2.1 (through SDL's header, which brings the extension
// types the entry points are looked up by) or the page's WebGL 1, which
// emscripten offers as OpenGL ES 2.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES2/gl2.h>
#else
#include <SDL2/SDL_opengl.h>
#endif
