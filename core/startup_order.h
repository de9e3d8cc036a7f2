// Start-up order of the program's global objects.
//
// The globals live in their own subsystems' files, but their construction
// order matters (the render device must shut the media library down before
// the texture records free their images), so each definition carries one of
// these priorities: lower numbers are constructed first and, as with any
// static object, destroyed last.
//
//   MORVA_STARTUP(MORVA_ORDER_CAMERA) Camera camera;
//
// The libraries are static archives, which bring in only the object files
// some code refers to. A start-up object that no code names must therefore
// be kept in the link by its library ("LINKER:--undefined=<name>" in its
// CMakeLists.txt, as for the start-up sphere and the built-in shaders); the
// test tests/layers/startup_objects.sh checks that every program holds all.
//
// The saver catches termination signals before all of them, from its
// preinit array (shell/main.cpp), which runs before any library's
// initialiser and any global object.
#pragma once

#define MORVA_STARTUP(order) __attribute__((init_priority(order)))

#define MORVA_ORDER_SPHERE 1001          // startup Sphere, 32 x 16
#define MORVA_ORDER_NODE_POOL 1002       // the octree's static node ring
#define MORVA_ORDER_CAMERA 1003          // the one Camera
#define MORVA_ORDER_LAYER_REGISTRY 1004  // owns every shader layer
#define MORVA_ORDER_BUILTIN_SHADERS 1005 // six colour shaders
#define MORVA_ORDER_RESOURCE_SET 1006    // texture pool, then shader pool
#define MORVA_ORDER_SURFACE 1007         // the global MetaballSurface
#define MORVA_ORDER_BLOB_MOTION 1008     // twelve BlobMotion entries
#define MORVA_ORDER_RENDER_DEVICE 1009   // limits, GL error report, SDL_Quit
// Shell state, parser line buffer, GL state cache and other plain data that
// owns nothing may use the default order.
