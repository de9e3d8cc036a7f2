// The trace's entry points, its call text and its pass-through to libGL.
//
// Sections:
//   The function table: names and how each argument reads
//   Enumerant names
//   Keeping, counting and passing a call on
//   The entry points
//   Describing calls
#include "gl_trace.h"

#include <GL/glext.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iterator>

// The one object shared by the entry points below: they read its mode and paused flag, add to its
// counts and calls, and take made-up results from its answers.
GlTrace glTrace;

// ---- The function table: names and how each argument reads --------------
namespace {

// One letter per kept argument: E an enumerant, P a primitive mode, F a blend
// factor, A attribute bits, C clear bits, I an integer, R a real number, V
// the values of an array (all the arguments left).
struct FunctionInfo {
    // Also the symbol next() hands to dlsym, so it must be spelt exactly as the library exports
    // it.
    const char* name;
    // describe() reads these letters side by side with the kept arguments, so they must follow the
    // order in which the entry point hands its arguments to keep().
    const char* arguments;
};

// Indexed by the enumerator's value, so the rows must stand in the same order as GlFunction. A row
// out of place would give calls the wrong name in descriptions and, in PassThrough, make next()
// look up a different function from the one called.
const FunctionInfo kFunctions[kGlFunctionCount] = {
    {"glActiveTextureARB", "E"},
    {"glBegin", "P"},
    {"glBindTexture", "EI"},
    {"glBitmap", "IIRRRR"},
    {"glBlendFunc", "FF"},
    {"glCallLists", "IE"},
    {"glClear", "C"},
    {"glClearColor", "RRRR"},
    {"glColor3f", "RRR"},
    {"glColor4f", "RRRR"},
    {"glColor4fv", "V"},
    {"glColorMask", "IIII"},
    {"glCopyTexSubImage2D", "EIIIIIII"},
    {"glDeleteLists", "II"},
    {"glDeleteTextures", "IV"},
    {"glDisable", "E"},
    {"glDrawBuffer", "E"},
    {"glEnable", "E"},
    {"glEnd", ""},
    {"glEndList", ""},
    {"glFinish", ""},
    {"glFlush", ""},
    {"glGenLists", "I"},
    {"glGenTextures", "I"},
    {"glGetError", ""},
    {"glGetIntegerv", "E"},
    {"glGetString", "E"},
    {"glGetTexEnvfv", "EE"},
    {"glGetTexEnviv", "EE"},
    {"glGetTexParameteriv", "EE"},
    {"glListBase", "I"},
    {"glLoadIdentity", ""},
    {"glLoadMatrixf", "V"},
    {"glMatrixMode", "E"},
    {"glNewList", "IE"},
    {"glOrtho", "RRRRRR"},
    {"glPixelStorei", "EI"},
    {"glPolygonMode", "EE"},
    {"glPopAttrib", ""},
    {"glPopMatrix", ""},
    {"glPushAttrib", "A"},
    {"glPushMatrix", ""},
    {"glRasterPos2i", "II"},
    {"glReadBuffer", "E"},
    {"glReadPixels", "IIIIEE"},
    {"glScissor", "IIII"},
    {"glTexCoord2f", "RR"},
    {"glTexEnvfv", "EEV"},
    {"glTexEnvi", "EEE"},
    {"glTexImage2D", "EIEIIIEE"},
    {"glTexParameteri", "EEE"},
    {"glVertex2i", "II"},
    {"glVertex3f", "RRR"},
    {"glVertex3fv", "V"},
    {"glViewport", "IIII"},
};

const FunctionInfo& infoOf(GlFunction f) { return kFunctions[size_t(f)]; }

}  // namespace

// ---- Enumerant names ----------------------------------------------------
namespace {

struct EnumName {
    GLenum value;
    const char* name;
};

// The # operator takes the argument as written, before expansion, so GL_BLEND becomes its number
// in the first member and the text "GL_BLEND" in the second.
#define MORVA_GL_NAME(e) {e, #e}

// Enumerants other than primitive modes and blend factors; their values are
// unique among themselves.
const EnumName kEnums[] = {
    MORVA_GL_NAME(GL_BLEND), MORVA_GL_NAME(GL_TEXTURE_2D), MORVA_GL_NAME(GL_DEPTH_TEST),
    MORVA_GL_NAME(GL_LIGHTING), MORVA_GL_NAME(GL_CULL_FACE), MORVA_GL_NAME(GL_SCISSOR_TEST),
    MORVA_GL_NAME(GL_ALPHA_TEST), MORVA_GL_NAME(GL_TEXTURE_MAG_FILTER), MORVA_GL_NAME(GL_TEXTURE_MIN_FILTER),
    MORVA_GL_NAME(GL_TEXTURE_WRAP_S), MORVA_GL_NAME(GL_TEXTURE_WRAP_T), MORVA_GL_NAME(GL_TEXTURE_ENV),
    MORVA_GL_NAME(GL_TEXTURE_ENV_MODE), MORVA_GL_NAME(GL_TEXTURE_ENV_COLOR), MORVA_GL_NAME(GL_BLEND_SRC),
    MORVA_GL_NAME(GL_BLEND_DST), MORVA_GL_NAME(GL_NEAREST), MORVA_GL_NAME(GL_LINEAR),
    MORVA_GL_NAME(GL_NEAREST_MIPMAP_NEAREST), MORVA_GL_NAME(GL_LINEAR_MIPMAP_NEAREST),
    MORVA_GL_NAME(GL_NEAREST_MIPMAP_LINEAR), MORVA_GL_NAME(GL_LINEAR_MIPMAP_LINEAR), MORVA_GL_NAME(GL_REPEAT),
    MORVA_GL_NAME(GL_CLAMP), MORVA_GL_NAME(GL_CLAMP_TO_EDGE), MORVA_GL_NAME(GL_MODULATE),
    MORVA_GL_NAME(GL_REPLACE), MORVA_GL_NAME(GL_DECAL), MORVA_GL_NAME(GL_ADD), MORVA_GL_NAME(GL_MODELVIEW),
    MORVA_GL_NAME(GL_PROJECTION), MORVA_GL_NAME(GL_TEXTURE), MORVA_GL_NAME(GL_TEXTURE0_ARB),
    MORVA_GL_NAME(GL_TEXTURE1_ARB), MORVA_GL_NAME(GL_TEXTURE2_ARB), MORVA_GL_NAME(GL_TEXTURE3_ARB),
    MORVA_GL_NAME(GL_EXTENSIONS), MORVA_GL_NAME(GL_VERSION), MORVA_GL_NAME(GL_RENDERER),
    MORVA_GL_NAME(GL_VENDOR), MORVA_GL_NAME(GL_VIEWPORT), MORVA_GL_NAME(GL_SCISSOR_BOX),
    MORVA_GL_NAME(GL_MAX_TEXTURE_SIZE), MORVA_GL_NAME(GL_FRONT), MORVA_GL_NAME(GL_BACK),
    MORVA_GL_NAME(GL_FRONT_AND_BACK), MORVA_GL_NAME(GL_LINE), MORVA_GL_NAME(GL_FILL),
    MORVA_GL_NAME(GL_RGB), MORVA_GL_NAME(GL_RGBA), MORVA_GL_NAME(GL_ALPHA), MORVA_GL_NAME(GL_LUMINANCE),
    MORVA_GL_NAME(GL_UNSIGNED_BYTE), MORVA_GL_NAME(GL_UNPACK_ALIGNMENT), MORVA_GL_NAME(GL_PACK_ALIGNMENT),
    MORVA_GL_NAME(GL_COMPILE),
};

// Kept apart from kEnums because small values collide: 1 is GL_LINES as a primitive mode but
// GL_ONE as a blend factor, so the letter in the function table has to choose which table is
// searched.
const EnumName kPrimitives[] = {
    MORVA_GL_NAME(GL_POINTS), MORVA_GL_NAME(GL_LINES), MORVA_GL_NAME(GL_LINE_LOOP),
    MORVA_GL_NAME(GL_LINE_STRIP), MORVA_GL_NAME(GL_TRIANGLES), MORVA_GL_NAME(GL_TRIANGLE_STRIP),
    MORVA_GL_NAME(GL_TRIANGLE_FAN), MORVA_GL_NAME(GL_QUADS), MORVA_GL_NAME(GL_QUAD_STRIP),
    MORVA_GL_NAME(GL_POLYGON),
};

const EnumName kBlendFactors[] = {
    MORVA_GL_NAME(GL_ZERO), MORVA_GL_NAME(GL_ONE), MORVA_GL_NAME(GL_SRC_COLOR),
    MORVA_GL_NAME(GL_ONE_MINUS_SRC_COLOR), MORVA_GL_NAME(GL_SRC_ALPHA), MORVA_GL_NAME(GL_ONE_MINUS_SRC_ALPHA),
    MORVA_GL_NAME(GL_DST_ALPHA), MORVA_GL_NAME(GL_ONE_MINUS_DST_ALPHA), MORVA_GL_NAME(GL_DST_COLOR),
    MORVA_GL_NAME(GL_ONE_MINUS_DST_COLOR), MORVA_GL_NAME(GL_SRC_ALPHA_SATURATE),
};

// Bits, lowest first.
const EnumName kAttributeBits[] = {
    MORVA_GL_NAME(GL_CURRENT_BIT), MORVA_GL_NAME(GL_POINT_BIT), MORVA_GL_NAME(GL_LINE_BIT),
    MORVA_GL_NAME(GL_POLYGON_BIT), MORVA_GL_NAME(GL_POLYGON_STIPPLE_BIT), MORVA_GL_NAME(GL_PIXEL_MODE_BIT),
    MORVA_GL_NAME(GL_LIGHTING_BIT), MORVA_GL_NAME(GL_FOG_BIT), MORVA_GL_NAME(GL_DEPTH_BUFFER_BIT),
    MORVA_GL_NAME(GL_ACCUM_BUFFER_BIT), MORVA_GL_NAME(GL_STENCIL_BUFFER_BIT), MORVA_GL_NAME(GL_VIEWPORT_BIT),
    MORVA_GL_NAME(GL_TRANSFORM_BIT), MORVA_GL_NAME(GL_ENABLE_BIT), MORVA_GL_NAME(GL_COLOR_BUFFER_BIT),
    MORVA_GL_NAME(GL_HINT_BIT), MORVA_GL_NAME(GL_EVAL_BIT), MORVA_GL_NAME(GL_LIST_BIT),
    MORVA_GL_NAME(GL_TEXTURE_BIT), MORVA_GL_NAME(GL_SCISSOR_BIT),
};

const EnumName kClearBits[] = {
    MORVA_GL_NAME(GL_DEPTH_BUFFER_BIT), MORVA_GL_NAME(GL_ACCUM_BUFFER_BIT),
    MORVA_GL_NAME(GL_STENCIL_BUFFER_BIT), MORVA_GL_NAME(GL_COLOR_BUFFER_BIT),
};

#undef MORVA_GL_NAME

// Gives the first match in table order. The comparison is made in double because that is how
// arguments are kept; enumerants fit a double exactly, so equality is reliable. Null tells named()
// to print the number instead.
template <size_t N>
const char* nameIn(const EnumName (&table)[N], double value)
{
    for (const EnumName& e : table)
        if (double(e.value) == value)
            return e.name;
    return nullptr;
}

}  // namespace

// ---- Keeping, counting and passing a call on ----------------------------
void GlTrace::clear()
{
    // Empties the record and the counts but leaves mode, paused, observer and answers as they are;
    // a test that wants the made-up values to start over resets answers itself.
    calls.clear();
    for (uint64_t& n : counts)
        n = 0;
}

size_t GlTrace::countKept(GlFunction f, double firstArg) const
{
    size_t n = 0;
    for (const GlTraceCall& c : calls)
        n += c.is(f, firstArg);
    return n;
}

std::vector<GlTraceCall> GlTrace::callsOf(GlFunction f) const
{
    std::vector<GlTraceCall> of;
    for (const GlTraceCall& c : calls)
        if (c.is(f))
            of.push_back(c);
    return of;
}

namespace {

using F = GlFunction;

// Keeps a call (Record and PassThrough modes, not paused).
__attribute__((noinline)) void keepCall(GlFunction f, std::initializer_list<double> args, const void* pointer,
                                        const GLfloat* values, size_t valueCount)
{
    GlTrace& t = glTrace;
    // keep() counts in Count mode and leaves counting to this function in the other modes, so a
    // call is counted once whichever path it takes.
    ++t.counts[size_t(f)];
    GlTraceCall c;
    c.function = f;
    c.pointer = pointer;
    for (double a : args)
        c.args[c.argCount++] = a;
    // Array values follow the listed arguments and are cut off when the slots run out. For
    // glTexEnvfv with a colour that makes six values: target, pname and the four components.
    for (size_t i = 0; i < valueCount && c.argCount < kGlTraceMaxArgs; ++i)
        c.args[c.argCount++] = values[i];
    t.calls.push_back(c);
    // The observer runs after the call is stored and, in PassThrough, before the real function
    // runs, because the entry points call keep() first. It is handed the element inside calls,
    // whose place in memory can move when the next call is pushed.
    if (t.observer != nullptr)
        t.observer(t.calls.back());
}

// Counts and keeps the call as the mode says; true when it is to be made on
// the real GL too. Counting alone stays a few instructions, since the
// benchmark's figures include it.
inline bool keep(GlFunction f, std::initializer_list<double> args, const void* pointer = nullptr,
                 const GLfloat* values = nullptr, size_t valueCount = 0)
{
    GlTrace& t = glTrace;
    // Paused calls are neither counted nor kept, yet in PassThrough they still reach the real GL,
    // so pausing hides calls from the record without changing what is drawn.
    if (t.paused)
        return t.mode == GlTraceMode::PassThrough;
    if (t.mode == GlTraceMode::Count) {
        ++t.counts[size_t(f)];
        return false;
    }
    keepCall(f, args, pointer, values, valueCount);
    // False in Record mode, as in Count: the entry point then makes no GL call, and a query has to
    // supply a made-up result itself.
    return t.mode == GlTraceMode::PassThrough;
}

// The real libGL's entry points, each looked up on its first call.
void* realEntryPoints[kGlFunctionCount] = {};

// Signature is a plain function type such as void(GLenum). The caller must name the one that
// belongs to f, because the pointer from dlsym carries no type to check it against.
template <typename Signature>
Signature* next(GlFunction f)
{
    void*& entry = realEntryPoints[size_t(f)];
    if (entry == nullptr) {
        // RTLD_NEXT skips the object this code is in and searches those after it. A default lookup
        // could find the trace's own definition of the same name, and the call would then come
        // back here without end.
        entry = dlsym(RTLD_NEXT, infoOf(f).name);
        if (entry == nullptr) {
            std::fprintf(stderr, "gl trace: %s is not in any library after the program (is libGL linked?)\n",
                         infoOf(f).name);
            std::abort();
        }
    }
    return reinterpret_cast<Signature*>(entry);
}

// How many values a glGetIntegerv of this name fills.
size_t integerCount(GLenum pname) { return pname == GL_VIEWPORT || pname == GL_SCISSOR_BOX ? 4 : 1; }

// Fills the caller's array with consecutive numbers, so that a test can tell the queried values
// apart when they are sent back later. With next at 0, a glGetIntegerv of GL_VIEWPORT yields 0, 1,
// 2, 3 and a single-valued query after it yields 4.
template <typename T>
void answer(T* values, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        values[i] = static_cast<T>(glTrace.answers.next++);
}

}  // namespace

// Has a name of its own because it is reached through a function pointer, such as
// renderDevice.activeTexture, rather than by linking. keep()'s answer is dropped, so the call is
// counted or kept and goes no further, in PassThrough too.
void APIENTRY glTraceActiveTexture(GLenum unit) { keep(F::ActiveTextureARB, {double(unit)}); }

// ---- The entry points ---------------------------------------------------
extern "C" {

// The entry points carry GL's own names with C linkage, so the program's calls bind to them. They
// share one shape: keep() notes the call first, and its answer decides whether the real function
// runs with the same arguments. Integers are cast to double by hand because a braced list of
// double refuses the narrowing; GLfloat and GLdouble values go in as they are.
void GLAPIENTRY glBegin(GLenum mode)
{
    if (keep(F::Begin, {double(mode)}))
        next<void(GLenum)>(F::Begin)(mode);
}

void GLAPIENTRY glBindTexture(GLenum target, GLuint texture)
{
    if (keep(F::BindTexture, {double(target), double(texture)}))
        next<void(GLenum, GLuint)>(F::BindTexture)(target, texture);
}

void GLAPIENTRY glBitmap(GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig, GLfloat xmove,
                         GLfloat ymove, const GLubyte* bitmap)
{
    // The bitmap's address is kept but its bits are not copied, so a test can compare the pointer
    // but cannot count on the image once the caller's buffer has gone.
    if (keep(F::Bitmap, {double(width), double(height), xorig, yorig, xmove, ymove}, bitmap))
        next<void(GLsizei, GLsizei, GLfloat, GLfloat, GLfloat, GLfloat, const GLubyte*)>(F::Bitmap)(
            width, height, xorig, yorig, xmove, ymove, bitmap);
}

void GLAPIENTRY glBlendFunc(GLenum sfactor, GLenum dfactor)
{
    if (keep(F::BlendFunc, {double(sfactor), double(dfactor)}))
        next<void(GLenum, GLenum)>(F::BlendFunc)(sfactor, dfactor);
}

void GLAPIENTRY glCallLists(GLsizei n, GLenum type, const GLvoid* lists)
{
    if (keep(F::CallLists, {double(n), double(type)}, lists))
        next<void(GLsizei, GLenum, const GLvoid*)>(F::CallLists)(n, type, lists);
}

void GLAPIENTRY glClear(GLbitfield mask)
{
    if (keep(F::Clear, {double(mask)}))
        next<void(GLbitfield)>(F::Clear)(mask);
}

void GLAPIENTRY glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha)
{
    if (keep(F::ClearColor, {red, green, blue, alpha}))
        next<void(GLclampf, GLclampf, GLclampf, GLclampf)>(F::ClearColor)(red, green, blue, alpha);
}

void GLAPIENTRY glColor3f(GLfloat red, GLfloat green, GLfloat blue)
{
    if (keep(F::Color3f, {red, green, blue}))
        next<void(GLfloat, GLfloat, GLfloat)>(F::Color3f)(red, green, blue);
}

void GLAPIENTRY glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    if (keep(F::Color4f, {red, green, blue, alpha}))
        next<void(GLfloat, GLfloat, GLfloat, GLfloat)>(F::Color4f)(red, green, blue, alpha);
}

void GLAPIENTRY glColor4fv(const GLfloat* v)
{
    // v is passed twice: once as the address to remember and once as the source of four values to
    // copy, so the record still holds the colour after the caller reuses its array.
    if (keep(F::Color4fv, {}, v, v, 4))
        next<void(const GLfloat*)>(F::Color4fv)(v);
}

void GLAPIENTRY glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha)
{
    if (keep(F::ColorMask, {double(red), double(green), double(blue), double(alpha)}))
        next<void(GLboolean, GLboolean, GLboolean, GLboolean)>(F::ColorMask)(red, green, blue, alpha);
}

void GLAPIENTRY glCopyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y,
                                    GLsizei width, GLsizei height)
{
    if (keep(F::CopyTexSubImage2D, {double(target), double(level), double(xoffset), double(yoffset), double(x),
                                    double(y), double(width), double(height)}))
        next<void(GLenum, GLint, GLint, GLint, GLint, GLint, GLsizei, GLsizei)>(F::CopyTexSubImage2D)(
            target, level, xoffset, yoffset, x, y, width, height);
}

void GLAPIENTRY glDeleteLists(GLuint list, GLsizei range)
{
    if (keep(F::DeleteLists, {double(list), double(range)}))
        next<void(GLuint, GLsizei)>(F::DeleteLists)(list, range);
}

void GLAPIENTRY glDeleteTextures(GLsizei n, const GLuint* textures)
{
    // keepCall() copies GLfloat values, so the integer names are converted first. The array is one
    // shorter than the limit because n itself takes the first slot.
    GLfloat names[kGlTraceMaxArgs - 1] = {};
    // The sign is tested before the conversion to size_t, where a negative n would become huge.
    // With n = 2 and names 5 and 6, kept is 2 and the text reads glDeleteTextures(2, {5, 6}).
    const size_t kept = n > 0 ? std::min(size_t(n), kGlTraceMaxArgs - 1) : 0;
    for (size_t i = 0; i < kept; ++i)
        names[i] = GLfloat(textures[i]);
    if (keep(F::DeleteTextures, {double(n)}, textures, names, kept))
        next<void(GLsizei, const GLuint*)>(F::DeleteTextures)(n, textures);
}

void GLAPIENTRY glDisable(GLenum cap)
{
    if (keep(F::Disable, {double(cap)}))
        next<void(GLenum)>(F::Disable)(cap);
}

void GLAPIENTRY glDrawBuffer(GLenum mode)
{
    if (keep(F::DrawBuffer, {double(mode)}))
        next<void(GLenum)>(F::DrawBuffer)(mode);
}

void GLAPIENTRY glEnable(GLenum cap)
{
    if (keep(F::Enable, {double(cap)}))
        next<void(GLenum)>(F::Enable)(cap);
}

void GLAPIENTRY glEnd()
{
    if (keep(F::End, {}))
        next<void()>(F::End)();
}

void GLAPIENTRY glEndList()
{
    if (keep(F::EndList, {}))
        next<void()>(F::EndList)();
}

void GLAPIENTRY glFinish()
{
    if (keep(F::Finish, {}))
        next<void()>(F::Finish)();
}

void GLAPIENTRY glFlush()
{
    if (keep(F::Flush, {}))
        next<void()>(F::Flush)();
}

GLuint GLAPIENTRY glGenLists(GLsizei range)
{
    if (keep(F::GenLists, {double(range)}))
        return next<GLuint(GLsizei)>(F::GenLists)(range);
    // Hands out a block of consecutive names as GL does. With nextName at 10 and a range of 3 the
    // result is 10 and nextName moves to 13, so the next block starts after this one; a range of 0
    // or less uses up no names.
    const GLuint first = glTrace.answers.nextName;
    glTrace.answers.nextName += GLuint(range > 0 ? range : 0);
    return first;
}

void GLAPIENTRY glGenTextures(GLsizei n, GLuint* textures)
{
    if (keep(F::GenTextures, {double(n)}, textures))
        return next<void(GLsizei, GLuint*)>(F::GenTextures)(n, textures);
    // Draws on the same nextName as glGenLists, so lists and textures share one run of numbers and
    // a mix-up between them shows in the record. A count of 0 or less writes nothing.
    for (GLsizei i = 0; i < n; ++i)
        textures[i] = glTrace.answers.nextName++;
}

GLenum GLAPIENTRY glGetError()
{
    if (keep(F::GetError, {}))
        return next<GLenum()>(F::GetError)();
    // Reports no error at once, so a loop that reads errors until none is left ends on its first
    // call.
    return GL_NO_ERROR;
}

void GLAPIENTRY glGetIntegerv(GLenum pname, GLint* params)
{
    if (keep(F::GetIntegerv, {double(pname)}, params))
        return next<void(GLenum, GLint*)>(F::GetIntegerv)(pname, params);
    answer(params, integerCount(pname));
}

const GLubyte* GLAPIENTRY glGetString(GLenum name)
{
    if (keep(F::GetString, {double(name)}))
        return next<const GLubyte*(GLenum)>(F::GetString)(name);
    // GL_EXTENSIONS gives the text held in answers; other names give null, which the caller has to
    // allow for when no real GL replies.
    return name == GL_EXTENSIONS ? reinterpret_cast<const GLubyte*>(glTrace.answers.extensions) : nullptr;
}

void GLAPIENTRY glGetTexEnvfv(GLenum target, GLenum pname, GLfloat* params)
{
    if (keep(F::GetTexEnvfv, {double(target), double(pname)}, params))
        return next<void(GLenum, GLenum, GLfloat*)>(F::GetTexEnvfv)(target, pname, params);
    // The environment colour has four components and the other names are given one; filling four
    // for a single value would write past the caller's variable.
    answer(params, pname == GL_TEXTURE_ENV_COLOR ? 4 : 1);
}

void GLAPIENTRY glGetTexEnviv(GLenum target, GLenum pname, GLint* params)
{
    if (keep(F::GetTexEnviv, {double(target), double(pname)}, params))
        return next<void(GLenum, GLenum, GLint*)>(F::GetTexEnviv)(target, pname, params);
    answer(params, pname == GL_TEXTURE_ENV_COLOR ? 4 : 1);
}

void GLAPIENTRY glGetTexParameteriv(GLenum target, GLenum pname, GLint* params)
{
    if (keep(F::GetTexParameteriv, {double(target), double(pname)}, params))
        return next<void(GLenum, GLenum, GLint*)>(F::GetTexParameteriv)(target, pname, params);
    answer(params, 1);
}

void GLAPIENTRY glListBase(GLuint base)
{
    if (keep(F::ListBase, {double(base)}))
        next<void(GLuint)>(F::ListBase)(base);
}

void GLAPIENTRY glLoadIdentity()
{
    if (keep(F::LoadIdentity, {}))
        next<void()>(F::LoadIdentity)();
}

void GLAPIENTRY glLoadMatrixf(const GLfloat* m)
{
    // All 16 elements are offered, and keepCall() keeps as many as fit in kGlTraceMaxArgs. They
    // stay in the order given, which GL reads column by column.
    if (keep(F::LoadMatrixf, {}, m, m, 16))
        next<void(const GLfloat*)>(F::LoadMatrixf)(m);
}

void GLAPIENTRY glMatrixMode(GLenum mode)
{
    if (keep(F::MatrixMode, {double(mode)}))
        next<void(GLenum)>(F::MatrixMode)(mode);
}

void GLAPIENTRY glNewList(GLuint list, GLenum mode)
{
    if (keep(F::NewList, {double(list), double(mode)}))
        next<void(GLuint, GLenum)>(F::NewList)(list, mode);
}

void GLAPIENTRY glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble nearVal,
                        GLdouble farVal)
{
    if (keep(F::Ortho, {left, right, bottom, top, nearVal, farVal}))
        next<void(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble)>(F::Ortho)(left, right, bottom, top,
                                                                                       nearVal, farVal);
}

void GLAPIENTRY glPixelStorei(GLenum pname, GLint param)
{
    if (keep(F::PixelStorei, {double(pname), double(param)}))
        next<void(GLenum, GLint)>(F::PixelStorei)(pname, param);
}

void GLAPIENTRY glPolygonMode(GLenum face, GLenum mode)
{
    if (keep(F::PolygonMode, {double(face), double(mode)}))
        next<void(GLenum, GLenum)>(F::PolygonMode)(face, mode);
}

void GLAPIENTRY glPopAttrib()
{
    if (keep(F::PopAttrib, {}))
        next<void()>(F::PopAttrib)();
}

void GLAPIENTRY glPopMatrix()
{
    if (keep(F::PopMatrix, {}))
        next<void()>(F::PopMatrix)();
}

void GLAPIENTRY glPushAttrib(GLbitfield mask)
{
    if (keep(F::PushAttrib, {double(mask)}))
        next<void(GLbitfield)>(F::PushAttrib)(mask);
}

void GLAPIENTRY glPushMatrix()
{
    if (keep(F::PushMatrix, {}))
        next<void()>(F::PushMatrix)();
}

void GLAPIENTRY glRasterPos2i(GLint x, GLint y)
{
    if (keep(F::RasterPos2i, {double(x), double(y)}))
        next<void(GLint, GLint)>(F::RasterPos2i)(x, y);
}

void GLAPIENTRY glReadBuffer(GLenum mode)
{
    if (keep(F::ReadBuffer, {double(mode)}))
        next<void(GLenum)>(F::ReadBuffer)(mode);
}

// Without a GL the pixels are left as they were.
void GLAPIENTRY glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                             GLvoid* pixels)
{
    if (keep(F::ReadPixels, {double(x), double(y), double(width), double(height), double(format), double(type)},
             pixels))
        next<void(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, GLvoid*)>(F::ReadPixels)(x, y, width, height,
                                                                                          format, type, pixels);
}

void GLAPIENTRY glScissor(GLint x, GLint y, GLsizei width, GLsizei height)
{
    if (keep(F::Scissor, {double(x), double(y), double(width), double(height)}))
        next<void(GLint, GLint, GLsizei, GLsizei)>(F::Scissor)(x, y, width, height);
}

void GLAPIENTRY glTexCoord2f(GLfloat s, GLfloat t)
{
    if (keep(F::TexCoord2f, {s, t}))
        next<void(GLfloat, GLfloat)>(F::TexCoord2f)(s, t);
}

void GLAPIENTRY glTexEnvfv(GLenum target, GLenum pname, const GLfloat* params)
{
    // The count follows pname because the values are copied from the caller's memory: taking four
    // for anything but the colour could read past a single float.
    if (keep(F::TexEnvfv, {double(target), double(pname)}, params, params, pname == GL_TEXTURE_ENV_COLOR ? 4 : 1))
        next<void(GLenum, GLenum, const GLfloat*)>(F::TexEnvfv)(target, pname, params);
}

void GLAPIENTRY glTexEnvi(GLenum target, GLenum pname, GLint param)
{
    if (keep(F::TexEnvi, {double(target), double(pname), double(param)}))
        next<void(GLenum, GLenum, GLint)>(F::TexEnvi)(target, pname, param);
}

void GLAPIENTRY glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                             GLint border, GLenum format, GLenum type, const GLvoid* pixels)
{
    // internalFormat is described with the letter E as well: GL_RGB prints by name, while a plain
    // component count of 3 is in no row of kEnums and prints as 3. The pixels are kept as an
    // address, not copied.
    if (keep(F::TexImage2D, {double(target), double(level), double(internalFormat), double(width), double(height),
                             double(border), double(format), double(type)},
             pixels))
        next<void(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const GLvoid*)>(F::TexImage2D)(
            target, level, internalFormat, width, height, border, format, type, pixels);
}

void GLAPIENTRY glTexParameteri(GLenum target, GLenum pname, GLint param)
{
    if (keep(F::TexParameteri, {double(target), double(pname), double(param)}))
        next<void(GLenum, GLenum, GLint)>(F::TexParameteri)(target, pname, param);
}

void GLAPIENTRY glVertex2i(GLint x, GLint y)
{
    if (keep(F::Vertex2i, {double(x), double(y)}))
        next<void(GLint, GLint)>(F::Vertex2i)(x, y);
}

void GLAPIENTRY glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    if (keep(F::Vertex3f, {x, y, z}))
        next<void(GLfloat, GLfloat, GLfloat)>(F::Vertex3f)(x, y, z);
}

void GLAPIENTRY glVertex3fv(const GLfloat* v)
{
    if (keep(F::Vertex3fv, {}, v, v, 3))
        next<void(const GLfloat*)>(F::Vertex3fv)(v);
}

void GLAPIENTRY glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    if (keep(F::Viewport, {double(x), double(y), double(width), double(height)}))
        next<void(GLint, GLint, GLsizei, GLsizei)>(F::Viewport)(x, y, width, height);
}

}  // extern "C"

// ---- Describing calls ---------------------------------------------------
namespace {

std::string number(double value, const char* format)
{
    char text[40];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Names the set bits in table order, joined by bars. GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT,
// 0x4000 and 0x100, arrives as 16640 and reads GL_DEPTH_BUFFER_BIT|GL_COLOR_BUFFER_BIT, since
// kClearBits lists the lower bit first.
std::string bits(const EnumName* table, size_t size, double value)
{
    auto mask = static_cast<unsigned long>(value);
    if (mask == 0)
        return "0";
    std::string text;
    for (size_t i = 0; i < size; ++i)
        if ((mask & table[i].value) != 0) {
            text += (text.empty() ? "" : "|") + std::string(table[i].name);
            // Taking out the bits already named leaves in mask those the table does not know.
            mask &= ~static_cast<unsigned long>(table[i].value);
        }
    if (mask != 0)
        text += (text.empty() ? "" : "|") + number(double(mask), "0x%.0f");
    return text;
}

template <size_t N>
std::string named(const EnumName (&table)[N], double value)
{
    const char* name = nameIn(table, value);
    return name != nullptr ? name : number(value, "%.0f");
}

std::string argumentText(char kind, double value)
{
    switch (kind) {
    case 'E': return named(kEnums, value);
    case 'P': return named(kPrimitives, value);
    case 'F': return named(kBlendFactors, value);
    case 'A': return bits(kAttributeBits, std::size(kAttributeBits), value);
    case 'C': return bits(kClearBits, std::size(kClearBits), value);
    case 'I': return number(value, "%.0f");
    // R arguments land here; %g drops trailing zeros, so 1.0 reads 1 and 0.5 reads 0.5.
    default: return number(value, "%g");
    }
}

}  // namespace

const char* glFunctionName(GlFunction f) { return infoOf(f).name; }

// Walks letters and kept values together: k counts the letters, at the values. They part at V,
// which takes the values that are left. glTexEnvfv with a white colour has the letters EEV and six
// values, and reads glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, {1, 1, 1, 1}).
std::string describe(const GlTraceCall& call)
{
    const char* kinds = infoOf(call.function).arguments;
    std::string text = std::string(glFunctionName(call.function)) + "(";
    size_t at = 0;
    // Stopping when the values run out means that a V with nothing to show, as in
    // glDeleteTextures(0), adds neither comma nor braces.
    for (size_t k = 0; kinds[k] != '\0' && at < call.argCount; ++k) {
        if (k > 0)
            text += ", ";
        if (kinds[k] == 'V') {
            text += "{";
            for (size_t first = at; at < call.argCount; ++at)
                text += (at > first ? ", " : "") + number(call.args[at], "%g");
            text += "}";
        } else {
            text += argumentText(kinds[k], call.args[at++]);
        }
    }
    return text + ")";
}

std::vector<std::string> describe(const std::vector<GlTraceCall>& calls)
{
    std::vector<std::string> lines;
    lines.reserve(calls.size());
    for (const GlTraceCall& c : calls)
        lines.push_back(describe(c));
    return lines;
}
