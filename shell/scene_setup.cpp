#include "shell/scene_setup.h"

#include "core/startup_order.h"

MORVA_STARTUP(MORVA_ORDER_BLOB_MOTION) BlobMotion blobMotions[kBlobMotionCount];

void setupScene() {}
