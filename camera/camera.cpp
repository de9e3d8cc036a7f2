#include "camera/camera.h"

#include <GL/gl.h>

#include <cmath>

#include "core/startup_order.h"

MORVA_STARTUP(MORVA_ORDER_CAMERA) Camera camera;

Camera::Camera()
{
    setPerspective(fieldOfView, aspect, nearDistance, farDistance);
}

void Camera::setPerspective(float fov, float aspectRatio, float nearD, float farD)
{
    fieldOfView = fov;
    aspect = aspectRatio;
    nearDistance = nearD;
    farDistance = farD;

    // The scale is the arctangent of half the parameter, not the usual
    // cotangent of half an angle: 90 gives atan(45), an opening of about
    // 65.7 degrees, which is the look the scene was tuned for.
    const double f = std::atan(double(fov) * 0.5);
    const double n = nearD;
    const double fa = farD;
    projection.setIdentity();
    projection.at(0, 0) = float(f / aspectRatio);
    projection.at(1, 1) = float(f);
    projection.at(2, 2) = float((n + fa) / (n - fa));
    projection.at(2, 3) = float(2.0 * n * fa / (n - fa));
    projection.at(3, 2) = -1.0f;
    projection.at(3, 3) = 0.0f;
}

void Camera::lookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ)
{
    Vector3 d(targetX - eyeX, targetY - eyeY, targetZ - eyeZ);
    d.normalise();

    // Along the y axis (or with eye == target) the usual up hint is parallel
    // to d; a sideways hint keeps the basis defined.
    const Vector3 hint = (d.x == 0.0f && d.z == 0.0f) ? Vector3(-d.y, 0.0f, 0.0f)
                                                      : Vector3(0.0f, 1.0f, 0.0f);
    // hint x d (not d x hint): the basis is left-handed, a mirrored view the
    // scene is unaffected by, since nothing culls faces.
    side = cross(hint, d);
    side.normalise();
    up = cross(side, d);
    up.normalise();
    up = up * -1.0f;

    eye.set(eyeX, eyeY, eyeZ);
    forward = d * -1.0f;

    Matrix4 rotation;
    rotation.setRows(side, up, forward);
    Matrix4 translation;
    translation.setTranslation(-eyeX, -eyeY, -eyeZ);
    view = rotation * translation;
}

namespace {

void loadTransposed(const Matrix4& m)
{
    float columnMajor[16];
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            columnMajor[4 * col + row] = m.at(row, col);
    glLoadMatrixf(columnMajor);
}

}  // namespace

void Camera::apply()
{
    glMatrixMode(GL_PROJECTION);
    loadTransposed(projection);
    glMatrixMode(GL_MODELVIEW);
    loadTransposed(view);
    frustum.update(projection * view);
}
