#include "metaball/scene_object.h"

// Pure, but every derived destructor still runs it.
SceneObject::~SceneObject() = default;
