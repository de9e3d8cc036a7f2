#include "shell/saver_core.h"

#include <GL/gl.h>

#include <cmath>

#include "camera/camera.h"

const SaverStatusRow kSaverStatuses[kSaverStatusCount] = {
    {SaverStatus::Ok, "ok", 0, nullptr},
    {SaverStatus::SceneMissing, "scene missing", 1, "erreur : datas untrouvable"},
    {SaverStatus::GlError, "GL error", -1, nullptr},
};

SaverView saverView;

namespace {

constexpr float kFieldOfView = 90.0f;
constexpr float kNearDistance = 1.0f;
constexpr float kFarDistance = 15000.0f;
constexpr float kEyeDistance = 500.0f;  // on the negative z axis, looking at the origin

// A portrait window would crop the scene's sides: it gets the horizontal
// extent of a square window instead, by widening the vertical opening. The
// projection's vertical scale is atan(parameter / 2) and its horizontal one
// that over the aspect, so the vertical scale shrinks by the aspect. A
// landscape or square window keeps the one field of view.
float fieldOfViewFor(float aspect)
{
    if (aspect >= 1.0f)
        return kFieldOfView;
    const double squareScale = std::atan(double(kFieldOfView) * 0.5);
    return float(2.0 * std::tan(squareScale * double(aspect)));
}

}  // namespace

const SaverStatusRow& saverStatusRow(SaverStatus status)
{
    for (const SaverStatusRow& row : kSaverStatuses)
        if (row.status == status)
            return row;
    return kSaverStatuses[0];  // not reached: every status has its row
}

void resizeView(uint32_t width, int32_t height)
{
    if (height == 0)
        return;
    saverView.windowWidth = width;
    saverView.windowHeight = static_cast<uint32_t>(height);
    glViewport(0, 0, static_cast<GLsizei>(width), height);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    camera.setPerspective(fieldOfViewFor(aspect), aspect, kNearDistance, kFarDistance);
    camera.lookAt(0, 0, -kEyeDistance, 0, 0, 0);
    camera.apply();
}
