// A race of our own, made on purpose for tsan_suppressions_test: two threads
// write one counter (`counter`), or copy into one buffer through an
// intercepted memcpy (`copy`, the shape of the driver's own reports: the
// interceptor on top, the caller below), with no lock between them. A GL
// window on Mesa's software driver is open and drawn meanwhile, so the
// driver and its rasteriser threads are loaded and working when the race
// happens. Exits 0 when ThreadSanitizer says nothing, 2 on a bad command
// line or without a GL window.
//   race_probe <counter|copy>
#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/gl_window.h"

namespace {

long counter = 0;
char buffer[64];
// Called through a pointer, so that the copy is the library's memcpy (the
// interceptor), neither stores the compiler writes in its place nor the
// fortified __memcpy_chk, which ThreadSanitizer does not intercept.
void* (*volatile copyBytes)(void*, const void*, size_t) = std::memcpy;

void addToCounter()
{
    for (int i = 0; i < 1000; ++i)
        counter = counter + 1;
}

void copyIntoBuffer()
{
    char mine[sizeof buffer];
    for (int i = 0; i < 1000; ++i) {
        std::memset(mine, i & 0x7F, sizeof mine);
        copyBytes(buffer, mine, sizeof buffer);
    }
}

// A frame the driver rasterises on its own threads, read back so that it
// is finished.
void drawFrame(int frame)
{
    glClearColor(0.1f * (frame % 10), 0.2f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_TRIANGLES);
    glColor3f(1.0f, 0.5f, 0.0f);
    glVertex2f(-0.9f, -0.9f);
    glVertex2f(0.9f, -0.9f);
    glVertex2f(0.0f, 0.9f);
    glEnd();
    unsigned char pixel[4];
    glReadPixels(64, 64, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
}

}  // namespace

int main(int argc, char** argv)
{
    void (*race)() = nullptr;
    if (argc == 2 && std::strcmp(argv[1], "counter") == 0)
        race = addToCounter;
    else if (argc == 2 && std::strcmp(argv[1], "copy") == 0)
        race = copyIntoBuffer;
    if (race == nullptr) {
        std::fprintf(stderr, "usage: race_probe <counter|copy>\n");
        return 2;
    }
    GlWindow* window = openGlWindow(256, 256, "race probe");
    if (window == nullptr)
        return 2;
    for (int frame = 0; frame < 5; ++frame)
        drawFrame(frame);
    std::thread first(race);
    std::thread second(race);
    for (int frame = 5; frame < 10; ++frame)
        drawFrame(frame);
    first.join();
    second.join();
    closeGlWindow(window);
    return 0;
}
