// libFuzzer target for the shader pool reader: the input becomes a shader
// pool file, which is loaded without a log into a pool that is then
// destroyed. Whatever the file holds, loading must return a status.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "shader/layer_registry.h"
#include "shader/shader_pool.h"

namespace {

// One temporary file for the whole run, rewritten for every input.
const char* inputPath()
{
    static char path[64] = "";
    if (path[0] == '\0') {
        std::snprintf(path, sizeof path, "/tmp/fuzz_shader_pool_%ld.txt", static_cast<long>(getpid()));
        std::atexit([] { std::remove(path); });
    }
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = inputPath();
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    // Layers live in the registry until program end; give back this input's
    // ones once its pool is gone, so that a long run does not pile them up.
    const uint32_t registered = layerRegistry.count;
    {
        ShaderPool pool;
        const int status = pool.load(path, nullptr);
        if (status < -2 || status > 7)
            std::abort();
        if (ShaderPool::message(status)[0] == '\0')
            std::abort();
    }
    layerRegistry.deleteLayersAfter(registered);
    return 0;
}
