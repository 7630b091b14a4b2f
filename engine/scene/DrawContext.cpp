/*
 * Records a frame's draws as data, compares two recorded frames and plays a recording back to a
 * renderer. Nodes draw through the context's Recorder, which appends ops and their vertices to the
 * DrawList and stamps each draw with the clip then active. changedArea narrows two lists down to
 * the rectangle where they differ, and replay sends the ops on, leaving out draws that are hidden
 * or outside the area. Ops point into the vertex array by index, so the two arrays must be filled,
 * cut and cleared together.
 */
#include "engine/scene/DrawContext.h"

#include "engine/scene/Renderer.h"
#include "engine/scene/Texture.h"

#include <algorithm>

namespace engine {

namespace {
// At most this many opaque rectangles are remembered while looking for hidden draws: the screens have a
// background or two and a few dialog panels, and each draw is checked against all of them.
constexpr std::size_t MAX_OCCLUDERS = 4;

// Needs at least one vertex, since the first one seeds the minimum and maximum.
Rect boundsOf(const Vertex* vertices, int count) {
    float minX = vertices[0].position.x, maxX = minX, minY = vertices[0].position.y, maxY = minY;
    for (int i = 1; i < count; ++i) {
        minX = std::min(minX, vertices[i].position.x);
        maxX = std::max(maxX, vertices[i].position.x);
        minY = std::min(minY, vertices[i].position.y);
        maxY = std::max(maxY, vertices[i].position.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// Rectangles that don't meet give a zero size, not a negative one: x ranges 0..10 and 20..30 give
// minX 20, maxX 10 and width 0.
Rect intersection(const Rect& a, const Rect& b) {
    const float minX = std::max(a.getMinX(), b.getMinX()), minY = std::max(a.getMinY(), b.getMinY());
    const float maxX = std::min(a.getMaxX(), b.getMaxX()), maxY = std::min(a.getMaxY(), b.getMaxY());
    return Rect(minX, minY, std::max(0.0f, maxX - minX), std::max(0.0f, maxY - minY));
}

// An `a` with neither width nor height counts as nothing gathered yet, so the first draw's bounds
// replace it instead of being stretched to reach its position.
Rect unite(const Rect& a, const Rect& b) {
    if (a.size.width <= 0 && a.size.height <= 0) return b;
    const float minX = std::min(a.getMinX(), b.getMinX()), minY = std::min(a.getMinY(), b.getMinY());
    const float maxX = std::max(a.getMaxX(), b.getMaxX()), maxY = std::max(a.getMaxY(), b.getMaxY());
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// Shared edges count as inside, so a rectangle contains an equal one.
bool contains(const Rect& outer, const Rect& inner) {
    return inner.getMinX() >= outer.getMinX() && inner.getMaxX() <= outer.getMaxX() &&
           inner.getMinY() >= outer.getMinY() && inner.getMaxY() <= outer.getMaxY();
}

// Where a draw can change pixels: its bounds within its clip.
Rect effectiveBounds(const DrawOp& op) {
    return op.clipped ? intersection(op.bounds, op.clip) : op.bounds;
}

bool isDraw(const DrawOp& op) {
    return op.kind == DrawOp::Kind::Quad || op.kind == DrawOp::Kind::Triangles;
}

bool sameVertex(const Vertex& a, const Vertex& b) {
    return a.position == b.position && a.uv == b.uv && a.color.r == b.color.r && a.color.g == b.color.g &&
           a.color.b == b.color.b && a.color.a == b.color.a;
}

// Vertices are looked up through each op's own list, because the same draw can start at another
// index once an earlier draw was added or removed. The name is not compared. Two NoClip ops have
// no vertices and so come out equal.
bool sameOp(const DrawList& listA, const DrawOp& a, const DrawList& listB, const DrawOp& b) {
    if (a.kind != b.kind || a.texture != b.texture || a.vertexCount != b.vertexCount ||
        a.clipped != b.clipped)
        return false;
    if (a.kind == DrawOp::Kind::Clip) return a.bounds == b.bounds;
    if (a.clipped && !(a.clip == b.clip)) return false;
    const Vertex* va = listA.verticesOf(a);
    const Vertex* vb = listB.verticesOf(b);
    for (uint32_t i = 0; i < a.vertexCount; ++i)
        if (!sameVertex(va[i], vb[i])) return false;
    return true;
}

// An upright rectangle of one opaque colour with no texture covers its bounds completely.
bool isOpaqueRectangle(TextureId texture, const Vertex c[4]) {
    if (texture != 0) return false;
    for (int i = 0; i < 4; ++i)
        if (c[i].color.a != 255) return false;
    // The corners must run around the rectangle starting with a horizontal edge. A quad turned by
    // 90 degrees, with corners 0 and 1 at (0,0) and (0,5), fails on the y test and merely isn't
    // used to hide others. Corner colours may differ, as only full coverage matters here.
    return c[0].position.x == c[3].position.x && c[1].position.x == c[2].position.x &&
           c[0].position.y == c[1].position.y && c[2].position.y == c[3].position.y;
}
} // namespace

// --- draw list -----------------------------------------------------------------------------------------

void DrawList::clear(const Size& size, const Color4B& clear) {
    designSize = size;
    clearColor = clear;
    // Clearing keeps the vectors' capacity, so a list reused for the next frame needn't allocate
    // it again.
    ops.clear();
    vertices.clear();
    overlayStart = NO_OVERLAY;
    hasOverlayRoot = false;
}

// `from` must be another list, as a vector can't be assigned from its own iterators. The overlay
// marks are not taken over.
void DrawList::assignPrefix(const DrawList& from, std::size_t end) {
    designSize = from.designSize;
    clearColor = from.clearColor;
    // An end past the last op, NO_OVERLAY included, takes the whole list.
    end = std::min(end, from.ops.size());
    ops.assign(from.ops.begin(), from.ops.begin() + static_cast<long>(end));
    // Ops add their vertices in order, so the prefix's vertices are the first ones.
    std::size_t vertexEnd = 0;
    for (const DrawOp& op : ops)
        if (isDraw(op)) vertexEnd = std::max<std::size_t>(vertexEnd, op.firstVertex + op.vertexCount);
    vertices.assign(from.vertices.begin(), from.vertices.begin() + static_cast<long>(vertexEnd));
    overlayStart = NO_OVERLAY;
    hasOverlayRoot = false;
}

// Trims the ops both lists share at the start and at the end, then unites the bounds of what is
// left in each. With A B C before and A X Y C now, prefix and suffix are both 1, and the area
// covers B, X and Y. Use `area` only when the result is true, since a clip op in the middle can
// end the loop with it half gathered.
bool DrawList::changedArea(const DrawList& previous, const DrawList& next, Rect& area) {
    area = Rect();
    const Color4B &a = previous.clearColor, &b = next.clearColor;
    if (!(previous.designSize == next.designSize) || a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a)
        return false;
    const std::size_t n = previous.ops.size(), m = next.ops.size();
    std::size_t prefix = 0;
    while (prefix < n && prefix < m && sameOp(previous, previous.ops[prefix], next, next.ops[prefix]))
        ++prefix;
    std::size_t suffix = 0;
    // The limits keep an op from counting in both runs: for A before and A A now, prefix is 1 and
    // suffix must stay 0, which leaves the second A as the change.
    while (suffix < n - prefix && suffix < m - prefix &&
           sameOp(previous, previous.ops[n - 1 - suffix], next, next.ops[m - 1 - suffix]))
        ++suffix;
    // What lies between the common start and the common end changed: the old draws' area must be
    // repainted and the new draws' area drawn. A clip change there would change draws outside it.
    for (const DrawList* list : {&previous, &next}) {
        const std::size_t end = list->ops.size() - suffix;
        for (std::size_t i = prefix; i < end; ++i) {
            const DrawOp& op = list->ops[i];
            if (!isDraw(op)) return false;
            area = unite(area, effectiveBounds(op));
        }
    }
    return true;
}

int DrawList::replay(Renderer& renderer, const Rect* area, bool cullHidden, std::size_t firstOp) const {
    // Walking back from the top, a draw whose area lies inside an opaque rectangle drawn later is hidden.
    std::vector<bool> hidden;
    if (cullHidden) {
        hidden.assign(ops.size(), false);
        Rect occluders[MAX_OCCLUDERS];
        std::size_t occluderCount = 0;
        // Covers the ops before firstOp too, so hidden[] shares its indices with ops.
        for (std::size_t i = ops.size(); i-- > 0;) {
            const DrawOp& op = ops[i];
            if (!isDraw(op)) continue;
            const Rect bounds = effectiveBounds(op);
            // One occluder must contain the draw by itself; two that cover it only together don't
            // hide it.
            for (std::size_t k = 0; k < occluderCount && !hidden[i]; ++k)
                hidden[i] = contains(occluders[k], bounds);
            // A hidden opaque draw is no use as an occluder, because what it would hide already
            // lies inside the one hiding it.
            if (hidden[i] || !op.opaque) continue;
            if (occluderCount < MAX_OCCLUDERS) {
                occluders[occluderCount++] = bounds;
            } else {
                // Keep the largest ones.
                auto smallest =
                    std::min_element(occluders, occluders + MAX_OCCLUDERS, [](const Rect& x, const Rect& y) {
                        return x.size.width * x.size.height < y.size.width * y.size.height;
                    });
                // With areas 100, 50, 80 and 20 held, a new 60 replaces the 20, while a new 10 is
                // dropped. Draws already found hidden stay so, since the replaced rectangle is
                // still drawn over them.
                if (smallest->size.width * smallest->size.height < bounds.size.width * bounds.size.height)
                    *smallest = bounds;
            }
        }
    }
    // With an area given, the renderer never gets a null clip: lifting the clip falls back to the
    // area itself, so nothing is painted outside it.
    auto applyClip = [&](const Rect* clip) {
        if (!area) {
            renderer.setClip(clip);
            return;
        }
        const Rect within = clip ? intersection(*clip, *area) : *area;
        // `within` ends with this call, so the renderer must copy the rectangle, not keep the
        // pointer.
        renderer.setClip(&within);
    };
    // Set before the first op, as draws may come before any clip op.
    if (area) applyClip(nullptr);
    int sent = 0;
    // Clip ops before firstOp are skipped as well, so it must be an index where no clip is active,
    // such as overlayStart.
    for (std::size_t i = firstOp; i < ops.size(); ++i) {
        const DrawOp& op = ops[i];
        switch (op.kind) {
        case DrawOp::Kind::Clip:
            applyClip(&op.bounds);
            break;
        case DrawOp::Kind::NoClip:
            applyClip(nullptr);
            break;
        case DrawOp::Kind::Quad:
        case DrawOp::Kind::Triangles:
            // This break leaves the switch only, so the draw is neither sent nor counted.
            if ((cullHidden && hidden[i]) || (area && !effectiveBounds(op).intersectsRect(*area))) break;
            if (op.kind == DrawOp::Kind::Quad)
                renderer.drawQuad(op.texture, verticesOf(op), op.name);
            else
                renderer.drawTriangles(op.texture, verticesOf(op), static_cast<int>(op.vertexCount), op.name);
            ++sent;
            break;
        }
    }
    return sent;
}

// --- context -------------------------------------------------------------------------------------------

DrawContext::DrawContext(Renderer& target, DrawList& list) : target_(target), list_(list) {}

void DrawContext::bindTexture(Texture& texture) {
    texture.upload(target_);
}

void DrawContext::noteOverlayRoot() {
    list_.hasOverlayRoot = true;
}

// Stores the index of the next op to be recorded. The clip stack must be empty because a replay
// starting there would not see the clip ops before it.
void DrawContext::markOverlayStart() {
    if (list_.overlayStart == DrawList::NO_OVERLAY && clips_.empty()) list_.overlayStart = list_.ops.size();
}

void DrawContext::pushClip(const Rect& worldRect) {
    Rect clip = worldRect;
    if (!clips_.empty()) clip = intersection(clip, clips_.back());
    clips_.push_back(clip);
    recorder_.setClip(&clips_.back());
}

// Records the outer clip again, or NoClip after the last one. A pop on an empty stack does
// nothing.
void DrawContext::popClip() {
    if (clips_.empty()) return;
    clips_.pop_back();
    recorder_.setClip(clips_.empty() ? nullptr : &clips_.back());
}

// Texture calls go straight to the backend instead of being recorded, since a draw needs the id at
// once.
TextureId DrawContext::Recorder::createTexture(int width, int height, const uint8_t* rgba,
                                               const std::string& debugName) {
    return context_.target_.createTexture(width, height, rgba, debugName);
}

TextureId DrawContext::Recorder::createWhiteAlphaTexture(int width, int height, const uint8_t* alpha,
                                                         const std::string& debugName) {
    return context_.target_.createWhiteAlphaTexture(width, height, alpha, debugName);
}

void DrawContext::Recorder::destroyTexture(TextureId id) {
    context_.target_.destroyTexture(id);
}

// `vertices` must hold at least one vertex and must not point into the list's own array, which can
// move as it grows. The returned reference lasts only until the next op is appended.
DrawOp& DrawContext::Recorder::add(DrawOp::Kind kind, TextureId texture, const Vertex* vertices, int count,
                                   const std::string& name) {
    DrawList& list = context_.list_;
    DrawOp& op = list.ops.emplace_back();
    op.kind = kind;
    op.texture = texture;
    // Taken before the insert below, so it is the index of this op's first vertex.
    op.firstVertex = static_cast<uint32_t>(list.vertices.size());
    op.vertexCount = static_cast<uint32_t>(count);
    list.vertices.insert(list.vertices.end(), vertices, vertices + count);
    op.bounds = boundsOf(vertices, count);
    if (const Rect* clip = context_.currentClip()) {
        op.clipped = true;
        op.clip = *clip;
    }
    op.name = name;
    return op;
}

void DrawContext::Recorder::drawQuad(TextureId texture, const Vertex corners[4],
                                     const std::string& debugName) {
    DrawOp& op = add(DrawOp::Kind::Quad, texture, corners, 4, debugName);
    // Only quads get this flag; triangles keep the default false and so never hide anything.
    op.opaque = isOpaqueRectangle(texture, corners);
}

void DrawContext::Recorder::drawTriangles(TextureId texture, const Vertex* vertices, int count,
                                          const std::string& debugName) {
    // Too few vertices for a triangle: no op is recorded, and boundsOf never sees an empty array.
    if (count < 3) return;
    add(DrawOp::Kind::Triangles, texture, vertices, count, debugName);
}

// Copies the rectangle, so the caller's pointer into the clip stack need not outlive the call.
void DrawContext::Recorder::setClip(const Rect* worldRect) {
    DrawOp& op = context_.list_.ops.emplace_back();
    op.kind = worldRect ? DrawOp::Kind::Clip : DrawOp::Kind::NoClip;
    if (worldRect) op.bounds = *worldRect;
}

} // namespace engine
