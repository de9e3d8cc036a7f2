/*
 * With C linkage, these definitions satisfy the polygonisers' GL calls at link time; only glBegin
 * and glVertex3f leave a trace, as running totals.
 */
#include "gl_sink.h"

#include <GL/gl.h>

GlSinkCounts glSinkCounts;

extern "C" {
void glBegin(GLenum) { ++glSinkCounts.batches; }
void glEnd() {}
void glTexCoord2f(GLfloat, GLfloat) {}
void glVertex3f(GLfloat, GLfloat, GLfloat) { ++glSinkCounts.vertices; }
void glEnable(GLenum) {}
void glDisable(GLenum) {}
void glColor4fv(const GLfloat*) {}
void glBlendFunc(GLenum, GLenum) {}
void glBindTexture(GLenum, GLuint) {}
void glMatrixMode(GLenum) {}
void glLoadMatrixf(const GLfloat*) {}
}
