#pragma once
// The filled shape of a mask: what the renderer clips to, what picking tests against and what the
// frame tracker watches.
#include "runtime/core/display.h"

namespace rt {

namespace detail {

template <class Fn>
bool forEachMaskPart(const DisplayObject& o, const Matrix& m, bool isMask, Fn& fn) {
    if (!isMask && !o.visible()) return false;
    if (o.kind() == DisplayKind::Shape) {
        if (fn(&static_cast<const Shape&>(o).graphics(), nullptr, m)) return true;
    } else if (o.isContainer()) {
        const auto* sp = dynamic_cast<const Sprite*>(&o);
        if (sp && fn(&sp->graphics(), nullptr, m)) return true;
    } else if (o.kind() == DisplayKind::Bitmap || o.kind() == DisplayKind::Text) {
        const Rect box = o.contentBounds();
        if (!box.isEmpty() && fn(nullptr, &box, m)) return true;
    }
    if (!o.isContainer()) return false;
    for (const auto& c : static_cast<const DisplayObjectContainer&>(o).children())
        if (c && forEachMaskPart(*c, c->matrix().then(m), false, fn)) return true;
    return false;
}

}  // namespace detail

// Calls fn(graphics, box, matrix) for each part of the mask's filled shape, depth first: the fills of
// a Shape's or a Sprite's graphics (box null; fills by the even-odd rule, outlines not counted) or the
// box of a Bitmap or a TextField that is not empty (graphics null), with the matrix from the part's
// space to the space `m` maps the mask's own into. The mask's own content counts whatever its
// visibility, its descendants' while they are visible. Stops, returning true, when fn returns true.
template <class Fn>
bool forEachMaskPart(const DisplayObject& mask, const Matrix& m, Fn&& fn) {
    return detail::forEachMaskPart(mask, m, true, fn);
}

}  // namespace rt
