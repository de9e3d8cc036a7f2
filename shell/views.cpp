// The view set: placing views, framing each view's camera for its shape (the
// portrait rule), and loading a view's viewport, scissor and camera into GL
// when the frame turns to it.
#include "shell/views.h"

#include <GL/gl.h>

#include <cmath>

#include "gl/gl_state_cache.h"

SaverView saverView;

namespace {

constexpr float kFieldOfView = 90.0f;
constexpr float kNearDistance = 1.0f;
constexpr float kFarDistance = 15000.0f;
constexpr float kEyeDistance = 500.0f;  // on the negative z axis, looking at the origin
constexpr uint32_t kNoViewLoaded = kMaxViews;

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
    // only apply() refreshes, and apply() runs on the scene's copy.
    camera.frustum.update(camera.projection * camera.view);
}

bool coversDrawable(const ViewPlace& p)
{
    return p.x == 0 && p.y == 0 && p.width == p.drawableWidth && p.height == p.drawableHeight;
}

struct ViewSet {
    View views[kMaxViews];
    uint32_t count = 1;
    uint32_t loaded = kNoViewLoaded;  // whose viewport and camera GL holds
    bool scissored = false;           // the scissor test is on in GL
    TrailScheme scheme = TrailScheme::Copy;
};
ViewSet viewSet;

void forgetLoadedViewOnNewContext()
{
    viewSet.loaded = kNoViewLoaded;
    viewSet.scissored = false;
    forgetViewTrails();
}
const struct ViewSetWatch {
    ViewSetWatch() { forgetOnNewContext(forgetLoadedViewOnNewContext); }
} viewSetWatch;

// GL's window coordinates count from the bottom; places from the top.
void loadPlace(const ViewPlace& p)
{
    const GLint bottom = GLint(p.drawableHeight) - GLint(p.y) - GLint(p.height);
    glViewport(p.x, bottom, GLsizei(p.width), GLsizei(p.height));
    // A view sharing its drawable is fenced in, so nothing of it (a line on
    // its edge, say) reaches its neighbour; one over the whole drawable has
    // no neighbour and is drawn as a lone window always was.
    if (coversDrawable(p)) {
        if (viewSet.scissored)
            glDisable(GL_SCISSOR_TEST);
        viewSet.scissored = false;
        return;
    }
    glScissor(p.x, bottom, GLsizei(p.width), GLsizei(p.height));
    glEnable(GL_SCISSOR_TEST);
    viewSet.scissored = true;
}

}  // namespace

void placeViews(const ViewPlace* places, uint32_t count)
{
    ViewPlace kept[kMaxViews];
    uint32_t keptCount = 0;
    for (uint32_t i = 0; i < count && keptCount < kMaxViews; ++i)
        if (places[i].width > 0 && places[i].height > 0)
            kept[keptCount++] = places[i];
    if (keptCount == 0)
        return;

    // A view keeps its trails where its place is unchanged; the others reuse
    // the remaining views in order, with their trails dropped, so a view in a
    // new place starts from black even where its viewport is an old one's
    // (the same size in another drawable).
    View old[kMaxViews];
    bool taken[kMaxViews] = {};
    for (uint32_t i = 0; i < viewSet.count; ++i)
        old[i] = viewSet.views[i];
    View fresh[kMaxViews];
    bool filled[kMaxViews] = {};
    for (uint32_t i = 0; i < keptCount; ++i)
        for (uint32_t j = 0; j < viewSet.count && !filled[i]; ++j)
            if (!taken[j] && old[j].placed && old[j].place == kept[i]) {
                fresh[i] = old[j];
                taken[j] = filled[i] = true;
            }
    uint32_t next = 0;
    for (uint32_t i = 0; i < keptCount; ++i) {
        if (filled[i])
            continue;
        while (next < viewSet.count && taken[next])
            ++next;
        if (next < viewSet.count) {
            fresh[i] = old[next];
            fresh[i].trails.discard();
            taken[next] = true;
        } else {
            fresh[i].trails.use(viewSet.scheme);
        }
        fresh[i].place = kept[i];
        fresh[i].placed = true;
        frameCamera(fresh[i].camera, kept[i].width, kept[i].height);
    }
    for (uint32_t j = 0; j < viewSet.count; ++j)
        if (!taken[j])
            old[j].trails.discard();

    for (uint32_t i = 0; i < keptCount; ++i)
        viewSet.views[i] = fresh[i];
    viewSet.count = keptCount;
    viewSet.loaded = kNoViewLoaded;
    loadView(0);
}

void resizeView(uint32_t width, int32_t height)
{
    if (height == 0)
        return;
    saverView.windowWidth = width;
    saverView.windowHeight = static_cast<uint32_t>(height);
    ViewPlace whole;
    whole.width = whole.drawableWidth = width;
    whole.height = whole.drawableHeight = static_cast<uint32_t>(height);
    placeViews(&whole, 1);
}

uint32_t viewCount() { return viewSet.count; }

ViewPlace viewPlace(uint32_t index)
{
    return index < viewSet.count ? viewSet.views[index].place : ViewPlace();
}

View& loadView(uint32_t index)
{
    View& view = viewSet.views[index];
    if (!view.placed || viewSet.loaded == index)
        return view;
    loadPlace(view.place);
    camera = view.camera;
    camera.apply();
    viewSet.loaded = index;
    return view;
}

void useViewTrailScheme(TrailScheme scheme)
{
    viewSet.scheme = scheme;
    for (View& view : viewSet.views)
        view.trails.use(scheme);
}

TrailScheme viewTrailScheme() { return viewSet.scheme; }

void forgetViewTrails()
{
    for (View& view : viewSet.views)
        view.trails.forget();
}
