/*
 * Defines GL entry points that draw nothing and append one entry each to the global glRecorder, in
 * call order. The query methods scan that list, which grows until clear() is called, so a test
 * clears it before the calls it wants to examine.
 */
#include "gl_recorder.h"

GlRecorder glRecorder;

int GlRecorder::count(GlCall::Kind kind) const
{
    int n = 0;
    for (const GlCall& c : calls)
        n += c.kind == kind;
    return n;
}

// The kind is compared as well, since glEnable and glDisable keep their capability in the same
// mode field.
int GlRecorder::countBegin(GLenum mode) const
{
    int n = 0;
    for (const GlCall& c : calls)
        n += c.kind == GlCall::Begin && c.mode == mode;
    return n;
}

std::vector<GlCall> GlRecorder::vertices() const
{
    std::vector<GlCall> v;
    for (const GlCall& c : calls)
        if (c.kind == GlCall::Vertex)
            v.push_back(c);
    return v;
}

namespace {

void record(GlCall::Kind kind, GLenum mode = 0, float x = 0, float y = 0, float z = 0,
            const GLfloat* pointer = nullptr)
{
    GlCall c{kind};
    c.mode = mode;
    c.x = x;
    c.y = y;
    c.z = z;
    c.pointer = pointer;
    glRecorder.calls.push_back(c);
}

}  // namespace

extern "C" {
void glBegin(GLenum mode) { record(GlCall::Begin, mode); }
void glEnd() { record(GlCall::End); }
void glTexCoord2f(GLfloat s, GLfloat t) { record(GlCall::TexCoord, 0, s, t); }
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) { record(GlCall::Vertex, 0, x, y, z); }
// The coordinates are read during the call, so they stay valid if the caller reuses its storage;
// the pointer itself only identifies the argument.
void glVertex3fv(const GLfloat* v) { record(GlCall::Vertex, 0, v[0], v[1], v[2], v); }
void glEnable(GLenum cap) { record(GlCall::Enable, cap); }
void glDisable(GLenum cap) { record(GlCall::Disable, cap); }
void glColor4fv(const GLfloat*) { record(GlCall::Other); }
void glBlendFunc(GLenum, GLenum) { record(GlCall::Other); }
void glBindTexture(GLenum, GLuint) { record(GlCall::Other); }
void glMatrixMode(GLenum) { record(GlCall::Other); }
void glLoadMatrixf(const GLfloat*) { record(GlCall::Other); }
}
