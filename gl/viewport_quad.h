// The one quad over the whole viewport, drawn under identity matrices: the
// fade's translucent black and the trail image's textured copy both use it.
//
// Invariants: afterwards the matrix mode is GL_MODELVIEW and both matrices
// are as they were, so the camera loaded by the view's resize stays in
// force; nothing else of the GL state is touched beyond what the quad's
// colour sets.
#pragma once

struct ViewportQuad {
    // Sent with glColor4f once the matrices are loaded, before the quad;
    // null: the current colour.
    const float* colour = nullptr;
    // Texture coordinates (s, t) of the corner (1, 1), running from (0, 0) at
    // (-1, -1); null: an untextured quad.
    const float* textureCorner = nullptr;
};

// Model-view then projection pushed and loaded with the identity, the
// optional colour, the four corners (-1, -1), (1, -1), (1, 1), (-1, 1) as
// integer vertices, then the projection popped (still the current mode) and
// the model-view popped.
void drawViewportQuad(const ViewportQuad& quad);
