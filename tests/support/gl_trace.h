// The one stand-in for libGL in the tests and the benchmark. Its library
// defines every gl* entry point the project's code calls; a program linked
// with it has those calls land here first (an executable's definitions win
// over libGL's, for our own code and for shared libraries such as GLU). What
// happens next is the program's choice of mode:
//   Record       each call is kept with its arguments and goes no further:
//                no GL context is needed; queries answer from `answers`.
//   PassThrough  each call is kept, then made on the real libGL (found with
//                dlsym(RTLD_NEXT)): for tests that draw on real Mesa and
//                check the order. The program must link libGL.
//   Count        calls are only counted per function, nothing is kept: the
//                benchmark's GL, so its figures measure our code, not a driver.
// A gl* function the project's code starts to call belongs in GlFunction and
// in the trace's entry points: without one, a Record or Count program's call
// reaches libGL with no context (a silent no-op there) and goes unseen.
// Invariants: `calls` holds, in order, every call made since the last clear()
// while not paused (none in Count mode); counts[f] is the number of calls of
// f in the same time, in every mode. Paused, calls are still passed through.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One per entry point the trace defines, named after it without the "gl".
enum class GlFunction : uint8_t {
    ActiveTextureARB,  // only through glTraceActiveTexture, the extension's stand-in
    Begin,
    BindTexture,
    Bitmap,
    BlendFunc,
    CallLists,
    Clear,
    ClearColor,
    Color3f,
    Color4f,
    Color4fv,
    ColorMask,
    CopyTexSubImage2D,
    DeleteLists,
    DeleteTextures,
    Disable,
    DrawBuffer,
    Enable,
    End,
    EndList,
    Finish,
    Flush,
    GenLists,
    GenTextures,
    GetError,
    GetIntegerv,
    GetString,
    GetTexEnvfv,
    GetTexEnviv,
    GetTexParameteriv,
    ListBase,
    LoadIdentity,
    LoadMatrixf,
    MatrixMode,
    NewList,
    Ortho,
    PixelStorei,
    PolygonMode,
    PopAttrib,
    PopMatrix,
    PushAttrib,
    PushMatrix,
    RasterPos2i,
    ReadBuffer,
    ReadPixels,
    Scissor,
    TexCoord2f,
    TexEnvfv,
    TexEnvi,
    TexImage2D,
    TexParameteri,
    Vertex2i,
    Vertex3f,
    Vertex3fv,
    Viewport,
    kCount
};

constexpr size_t kGlFunctionCount = size_t(GlFunction::kCount);
constexpr size_t kGlTraceMaxArgs = 16;  // glLoadMatrixf's matrix

// One call: its numeric arguments in order (an array argument, such as
// glColor4fv's or glLoadMatrixf's, as its values; output pointers left out)
// and the pointer it was handed, if any (glVertex3fv's array, a query's
// output, an image's pixels). Fixed size, so recording into a vector with
// room allocates nothing.
struct GlTraceCall {
    GlFunction function = GlFunction::kCount;
    uint8_t argCount = 0;
    double args[kGlTraceMaxArgs] = {};
    const void* pointer = nullptr;

    bool is(GlFunction f) const { return function == f; }
    bool is(GlFunction f, double firstArg) const { return function == f && argCount > 0 && args[0] == firstArg; }
};

enum class GlTraceMode { Record, PassThrough, Count };

// What queries answer when nothing reaches a GL (Record and Count modes).
struct GlTraceAnswers {
    const char* extensions = nullptr;  // glGetString(GL_EXTENSIONS); other names give null
    GLint next = 0;                    // every value a query fills is the next of these, so a
                                       // test tells which query filled what
    GLuint nextName = 1;               // texture and display-list names
};

struct GlTrace {
    GlTraceMode mode = GlTraceMode::Record;
    bool paused = false;
    std::vector<GlTraceCall> calls;
    uint64_t counts[kGlFunctionCount] = {};
    GlTraceAnswers answers;
    // Called after each call is kept, with it (null: none): lets a test note
    // its own state at the moment of a call.
    void (*observer)(const GlTraceCall&) = nullptr;

    void clear();
    uint64_t count(GlFunction f) const { return counts[size_t(f)]; }
    // Kept calls of f (whose first argument is firstArg).
    size_t countKept(GlFunction f, double firstArg) const;
    std::vector<GlTraceCall> callsOf(GlFunction f) const;
};

extern GlTrace glTrace;

// A recording stand-in for glActiveTextureARB, for tests to hand the render
// device as its multitexture entry point (kept as any call, never passed on).
void APIENTRY glTraceActiveTexture(GLenum unit);

// The entry point's name, "glEnable".
const char* glFunctionName(GlFunction f);

// A call as one line of text, the way a test states what it expects:
// "glEnable(GL_BLEND)", "glBlendFunc(GL_SRC_ALPHA, GL_ZERO)",
// "glPushAttrib(GL_TEXTURE_BIT|GL_LIGHTING_BIT)", "glColor4fv({1, 0.5, 0, 1})".
// Enumerants show by name where the trace knows it, numbers as %g.
std::string describe(const GlTraceCall& call);
std::vector<std::string> describe(const std::vector<GlTraceCall>& calls);

// The calls f alone makes, described: the trace is cleared first.
template <typename F>
std::vector<std::string> callsMadeBy(F f)
{
    glTrace.clear();
    f();
    return describe(glTrace.calls);
}
