// The camera of the scene: a perspective projection and a look-at view as
// row-major matrices, loaded into GL by apply(), which also refreshes the
// view frustum the polygoniser culls against. The views of the shell are its
// only users: each view (one per monitor) frames a camera of its own for its
// shape (perspective 90, the view's aspect, near 1, far 15000, looking from
// (0, 0, -500) at the origin), and the global one is the camera of the view
// GL draws now.
#pragma once

#include "camera/frustum.h"
#include "core/matrix4.h"
#include "core/vector3.h"

class Camera {
public:
    Frustum frustum;          // planes of projection * view, refreshed by apply()
    Matrix4 projection;
    Matrix4 view;
    Vector3 eye;
    float nearDistance = 1.0f;
    float farDistance = 8000.0f;
    float fieldOfView = 90.0f;  // enters the matrix as arctan(fieldOfView / 2)
    float aspect = 4.0f / 3.0f;
    // Basis of the last lookAt; forward points from the target to the eye.
    Vector3 forward;
    Vector3 side;
    Vector3 up;

    Camera();

    void setPerspective(float fieldOfView, float aspect, float nearDistance, float farDistance);
    void lookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ);
    // Needs a current GL context; leaves the matrix mode at GL_MODELVIEW.
    void apply();
};

extern Camera camera;
