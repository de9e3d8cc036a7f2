// A recording GL layer for call-sequence tests: the gl* entry points the
// polygonisers, the sphere and a layerless shader use are defined in the
// test executable, so the library's calls land here instead of in libGL.
#pragma once

#include <GL/gl.h>

#include <vector>

struct GlCall {
    enum Kind { Begin, End, TexCoord, Vertex, Enable, Disable, Other } kind;
    GLenum mode = 0;                 // glBegin mode, glEnable/glDisable capability
    float x = 0, y = 0, z = 0;       // texture coordinate (x, y) or vertex
    const GLfloat* pointer = nullptr;  // glVertex3fv's argument
};

struct GlRecorder {
    std::vector<GlCall> calls;
    void clear() { calls.clear(); }
    int count(GlCall::Kind kind) const;
    int countBegin(GLenum mode) const;
    std::vector<GlCall> vertices() const;
};

extern GlRecorder glRecorder;
