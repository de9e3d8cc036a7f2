// The view set: placing views, framing each view's camera for its shape (the
// portrait rule), and loading a view's viewport, scissor and camera into GL
// when the frame turns to it.
#include "shell/views.h"

#include <GL/gl.h>

#include <cmath>
#include <utility>
#include <vector>

#include "gl/gl_state_cache.h"
#include "shell/scene.h"

SaverView saverView;
Scene scene;

namespace {

constexpr float kFieldOfView = 90.0f;
constexpr float kNearDistance = 1.0f;
constexpr float kFarDistance = 15000.0f;
constexpr float kEyeDistance = 500.0f;  // on the negative z axis, looking at the origin
// A portrait view would crop the scene's sides: it gets the horizontal
// extent of a square one instead, by widening the vertical opening. The
// projection's vertical scale is atan(parameter / 2) and its horizontal one
// that over the aspect, so the vertical scale shrinks by the aspect. A
// landscape or square view keeps the one field of view.
float fieldOfViewFor(float aspect)
{
    if (aspect >= 1.0f)
        return kFieldOfView;
    const double squareScale = std::atan(double(kFieldOfView) * 0.5);
    return float(2.0 * std::tan(squareScale * double(aspect)));
}

void frameCamera(Camera& camera, uint32_t width, uint32_t height)
{
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    camera.setPerspective(fieldOfViewFor(aspect), aspect, kNearDistance, kFarDistance);
    camera.lookAt(0, 0, -kEyeDistance, 0, 0, 0);
    // The view's surface is culled against this camera's own frustum, which
    // must hold before the view is first loaded (its first worker job may
    // start sooner); apply() would only make it again.
    camera.frustum.update(camera.projection * camera.view);
}

bool coversDrawable(const ViewPlace& p)
{
    return p.x == 0 && p.y == 0 && p.width == p.drawableWidth && p.height == p.drawableHeight;
}

// GL's window coordinates count from the bottom; places from the top.
void loadPlace(const ViewPlace& p)
{
    const GLint bottom = GLint(p.drawableHeight) - GLint(p.y) - GLint(p.height);
    glViewport(p.x, bottom, GLsizei(p.width), GLsizei(p.height));
    // A view sharing its drawable is fenced in, so nothing of it (a line on
    // its edge, say) reaches its neighbour; one over the whole drawable has
    // no neighbour and is drawn as a lone window always was.
    if (coversDrawable(p))
        unfenceViewport();
    else
        fenceViewport(p.x, bottom, GLsizei(p.width), GLsizei(p.height));
}

}  // namespace

void placeViews(const ViewPlace* places, uint32_t count)
{
    std::vector<ViewPlace> kept;
    for (uint32_t i = 0; i < count; ++i)
        if (places[i].width > 0 && places[i].height > 0)
            kept.push_back(places[i]);
    if (kept.empty())
        return;

    // A view keeps its trails where its place is unchanged; the others reuse
    // the remaining views in order, with their trails dropped, so a view in a
    // new place starts from black even where its viewport is an old one's
    // (the same size in another drawable). Each view moves whole, with its
    // worker and meshes.
    std::vector<View>& old = scene.views;
    std::vector<bool> taken(old.size(), false);
    std::vector<View> fresh(kept.size());
    std::vector<bool> filled(kept.size(), false);
    for (size_t i = 0; i < kept.size(); ++i)
        for (size_t j = 0; j < old.size() && !filled[i]; ++j)
            if (!taken[j] && old[j].placed && old[j].place == kept[i]) {
                fresh[i] = std::move(old[j]);
                taken[j] = filled[i] = true;
            }
    size_t next = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (filled[i])
            continue;
        while (next < old.size() && taken[next])
            ++next;
        if (next < old.size()) {
            fresh[i] = std::move(old[next]);
            fresh[i].trails.discard();
            taken[next] = true;
        } else {
            fresh[i].trails.use(scene.scheme);
        }
        fresh[i].place = kept[i];
        fresh[i].placed = true;
        frameCamera(fresh[i].camera, kept[i].width, kept[i].height);
    }
    for (size_t j = 0; j < old.size(); ++j)
        if (!taken[j])
            old[j].trails.discard();

    scene.views = std::move(fresh);
    scene.loaded = nullptr;
    loadView(scene.views.front());
}

void resizeView(uint32_t width, int32_t height)
{
    if (height == 0)
        return;
    saverView.windowWidth = width;
    saverView.windowHeight = static_cast<uint32_t>(height);
    // The scene camera is the one view's over the whole drawable, as the
    // view loads it.
    frameCamera(camera, width, static_cast<uint32_t>(height));
    ViewPlace whole;
    whole.width = whole.drawableWidth = width;
    whole.height = whole.drawableHeight = static_cast<uint32_t>(height);
    placeViews(&whole, 1);
}

uint32_t viewCount() { return uint32_t(scene.views.size()); }

ViewPlace viewPlace(uint32_t index)
{
    return index < scene.views.size() ? scene.views[index].place : ViewPlace();
}

View* findView(uint32_t id)
{
    for (View& view : scene.views)
        if (view.placed && view.place.id == id)
            return &view;
    return nullptr;
}

View& loadView(View& view)
{
    if (!view.placed || scene.loaded == &view)
        return view;
    loadPlace(view.place);
    view.camera.apply();
    scene.loaded = &view;
    return view;
}

void useViewTrailScheme(TrailScheme scheme)
{
    scene.scheme = scheme;
    for (View& view : scene.views)
        view.trails.use(scheme);
}

TrailScheme viewTrailScheme() { return scene.scheme; }

void forgetViewsContext()
{
    scene.loaded = nullptr;
    for (View& view : scene.views)
        view.trails.forget();
}
