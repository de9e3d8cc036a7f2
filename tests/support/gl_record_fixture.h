// The fixture of the tests that record what the GL state functions send
// (gl/gl_state_cache.h, and shader application on top of them) through the
// GL trace in its recording mode: each test starts from a fresh context's
// record, without the multitexture entry point unless it asks for the
// trace's stand-in, and leaves caching on. Header-only; the program links
// morva_gl and morva_gl_trace.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gl/gl_state_cache.h"
#include "gl/render_device.h"
#include "support/gl_trace.h"

using Calls = std::vector<std::string>;

class GlRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        glContextMade();
        useMultitexture(false);
        glTrace.clear();
        glTrace.answers.next = 0;
    }
    void TearDown() override
    {
        useMultitexture(false);
        setGlStateCaching(true);
    }

    // The trace's glActiveTextureARB as the render device's entry point, or
    // none.
    static void useMultitexture(bool on)
    {
        renderDevice.multitextureAvailable = on ? 1 : 0;
        renderDevice.activeTexture = on ? glTraceActiveTexture : nullptr;
    }
};
