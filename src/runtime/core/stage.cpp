/*
 * Turns device pointer and key input into events on the display tree, and keeps the stage's size,
 * scale, frame rate and orientation. A pointer call maps its position to stage space, picks the
 * front-most object that accepts the mouse there, sends roll-outs to what the pointer left, then
 * sends the down, move or up event. Between calls, holds_ remembers per pointer id what was
 * pressed and what is under it, and hoverNoHold_ does the same for a mouse with no button held.
 * Listeners may change the tree or the holds, so targets are kept alive and holds are looked up
 * again after a dispatch.
 */
#include "runtime/core/stage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "runtime/core/mask.h"
#include "runtime/core/trace.h"

namespace rt {

// Local coordinates are worked out afresh from the stage position for the current target, since
// they differ for each object an event visits. A target that is not a display object leaves the
// earlier values in place.
void MouseEvent::beforeListener() {
    if (auto* d = dynamic_cast<DisplayObject*>(currentTarget())) {
        Point l = d->globalToLocal({stageX, stageY});
        localX = l.x;
        localY = l.y;
    }
}

namespace {

Point toLocal(const Matrix& toGlobal, Point g) { return toGlobal.inverted().apply(g); }

bool invertible(const Matrix& m) { return m.a * m.d - m.b * m.c != 0; }

// An object with a mask is hit only where the mask's filled shape lets it be seen (fills by the
// even-odd rule, pictures and text by their boxes, as the renderer clips to them).
bool maskAllows(const DisplayObject& o, Point g) {
    if (!o.mask()) return true;
    return forEachMaskPart(*o.mask(), o.mask()->concatenatedMatrix(),
                           [&](const Graphics* graphics, const Rect* box, const Matrix& toGlobal) {
                               // A part scaled to nothing covers no point, and its matrix has no
                               // inverse to map the point with.
                               if (!invertible(toGlobal)) return false;
                               const Point local = toLocal(toGlobal, g);
                               return graphics ? graphics->hitTest(local) : box->contains(local.x, local.y);
                           });
}

// Children that serve as the mask of their parent or of a sibling: not painted, never hit.
class MaskChildren {
  public:
    // A few sibling masks are kept as they come; more are sorted for a search by halves.
    explicit MaskChildren(const DisplayObjectContainer& c) : own_(c.mask().get()) {
        for (auto& s : c.children()) {
            const DisplayObject* m = s->mask().get();
            if (!m) continue;
            // With ten masked children, the first eight fill some_, the ninth makes gatherMany
            // collect all ten, and for the tenth it returns at once.
            if (few_ < kFew)
                some_[few_++] = m;
            else
                gatherMany(c);
        }
    }
    bool contains(const DisplayObject* child) const {
        if (child == own_) return true;
        if (many_) return std::binary_search(many_->begin(), many_->end(), child, std::less<>());
        for (std::size_t i = 0; i < few_; ++i)
            if (some_[i] == child) return true;
        return false;
    }

  private:
    void gatherMany(const DisplayObjectContainer& c);
    static constexpr std::size_t kFew = 8;
    const DisplayObject* own_;
    // Left uninitialised; entries from few_ on must not be read.
    std::array<const DisplayObject*, kFew> some_;
    std::size_t few_ = 0;
    std::optional<std::vector<const DisplayObject*>> many_;
};

void MaskChildren::gatherMany(const DisplayObjectContainer& c) {
    if (many_) return;
    many_.emplace();
    for (auto& s : c.children())
        if (s->mask()) many_->push_back(s->mask().get());
    // std::less gives a total order even for unrelated pointers, and the search in contains has to
    // use the same one.
    std::sort(many_->begin(), many_->end(), std::less<>());
}

DisplayObject* hitAreaOf(const DisplayObject& o) {
    auto* sp = dynamic_cast<const Sprite*>(&o);
    return sp ? sp->hitArea() : nullptr;
}

bool geomHit(const DisplayObject& o, const Matrix& m, Point g);

// The hit area's shape, whether visible or not.
bool areaHit(const DisplayObject& owner, const Matrix& ownerM, const DisplayObject& area, Point g) {
    // A direct child is placed through the matrix the walk has built up; an area elsewhere in the
    // tree needs its own full chain of parents.
    Matrix m = area.parent() == &owner ? area.matrix().then(ownerM) : area.concatenatedMatrix();
    return geomHit(area, m, g);
}

// Whether the painted subtree of `o` (as one unit) covers the point. `o`'s own visibility is the
// caller's business.
bool geomHit(const DisplayObject& o, const Matrix& m, Point g) {
    if (!maskAllows(o, g)) return false;
    DisplayObject* area = hitAreaOf(o);
    // A hit area replaces the object's own shape and children altogether, so a miss here is final.
    if (area) return areaHit(o, m, *area, g);
    if (invertible(m) && o.hitTestLocal(toLocal(m, g))) return true;
    if (!o.isContainer()) return false;
    auto& c = static_cast<const DisplayObjectContainer&>(o);
    MaskChildren masks(c);
    // Later children are painted on top, so the walk runs from the last to the first.
    for (auto it = c.children().rbegin(); it != c.children().rend(); ++it) {
        const DisplayObject* ch = it->get();
        if (!ch->visible() || masks.contains(ch)) continue;
        if (geomHit(*ch, ch->matrix().then(m), g)) return true;
    }
    return false;
}

// The target inside `c` (c itself included), or nullptr. `m` maps c's space to the stage.
DisplayObject* pickIn(DisplayObjectContainer& c, const Matrix& m, Point g) {
    DisplayObject* area = hitAreaOf(c);
    // A miss on the hit area rules out the whole subtree, even children that lie outside the area
    // and under the point.
    if (area && !areaHit(c, m, *area, g)) return nullptr;
    MaskChildren masks(c);
    for (auto it = c.children().rbegin(); it != c.children().rend(); ++it) {
        DisplayObject* ch = it->get();
        // The child's mask is tested here because pickIn does not test the mask of the container
        // it is given.
        if (!ch->visible() || ch == area || masks.contains(ch) || !maskAllows(*ch, g)) continue;
        Matrix cm = ch->matrix().then(m);
        if (ch->isContainer()) {
            auto& cc = static_cast<DisplayObjectContainer&>(*ch);
            // With mouseChildren off, the container answers as one unit for everything painted
            // inside it. If it is also not mouseEnabled, the point falls through to the siblings
            // behind.
            if (!cc.mouseChildren()) {
                if (cc.mouseEnabled() && geomHit(cc, cm, g)) return &cc;
                continue;
            }
            if (DisplayObject* t = pickIn(cc, cm, g)) return t;
            continue;
        }
        if (!invertible(cm)) continue;
        if (ch->isInteractive()) {
            // A disabled interactive leaf does not block the point; the search goes on behind it.
            if (static_cast<InteractiveObject*>(ch)->mouseEnabled() && ch->hitTestLocal(toLocal(cm, g)))
                return ch;
            continue;
        }
        // A non-interactive leaf's hit belongs to its parent.
        if (c.mouseEnabled() && ch->hitTestLocal(toLocal(cm, g))) return &c;
    }
    // Reached only when no child took the point; nullptr lets the caller try what lies behind this
    // container.
    if (!c.mouseEnabled()) return nullptr;
    if (area) return &c;  // inside the hit area
    if (invertible(m) && c.hitTestLocal(toLocal(m, g))) return &c;
    return nullptr;
}

// A null `of` has no ancestors, so a roll-out towards nothing leaves the whole chain.
bool isAncestorOrSelf(const DisplayObject* o, const DisplayObject* of) {
    if (!of) return false;
    if (o == of) return true;
    return o->isContainer() && static_cast<const DisplayObjectContainer*>(o)->contains(of);
}

}  // namespace

Stage::Stage(int width, int height) : screenW_(width), screenH_(height) { stage_ = this; }

void Stage::setFrameRate(double fps) {
    // A bad rate is ignored and the old one stays; 0 is accepted, and the frame loop then runs no
    // frames.
    if (!std::isfinite(fps) || fps < 0) return;
    frameRate_ = fps;
    Trace::record("rate", {{"fps", fps}});
}

void Stage::setScaleMode(ScaleMode m) { scaleMode_ = m; }

void Stage::setDesignSize(int w, int h) {
    // A size of zero or less is stored as 0, which makes the stage size and deviceTransform fall
    // back to the screen.
    designW_ = w > 0 ? w : 0;
    designH_ = h > 0 ? h : 0;
}

int Stage::stageWidth() const {
    return scaleMode_ == ScaleMode::ShowAll && designW_ > 0 && designH_ > 0 ? designW_ : screenW_;
}

int Stage::stageHeight() const {
    return scaleMode_ == ScaleMode::ShowAll && designW_ > 0 && designH_ > 0 ? designH_ : screenH_;
}

Matrix Stage::deviceTransform() const {
    // A screen height of 0 would give a zero scale, which toStage could not invert.
    if (scaleMode_ != ScaleMode::ShowAll || designW_ <= 0 || designH_ <= 0 || screenH_ <= 0) return {};
    // The scale comes from the heights alone: a design height of 600 on a screen 1200 high gives
    // 2, so device point (300, 400) is stage point (150, 200).
    double s = double(screenH_) / designH_;
    return {s, 0, 0, s, 0, 0};
}

void Stage::resizeScreen(int w, int h) {
    screenW_ = w;
    screenH_ = h;
    // Sent after both fields are stored, so listeners read the new size.
    Event e(Event::RESIZE);
    dispatchEvent(e);
}

bool Stage::requestOrientation(const std::string& after) {
    OrientationEvent changing(OrientationEvent::ORIENTATION_CHANGING, orientation_, after);
    dispatchEvent(changing);
    if (changing.isDefaultPrevented()) return false;
    // Read after the first dispatch, so the second event reports the orientation that is really
    // being replaced.
    std::string before = orientation_;
    orientation_ = after;
    OrientationEvent change(OrientationEvent::ORIENTATION_CHANGE, before, after);
    dispatchEvent(change);
    return true;
}

bool Stage::sendKey(const char* type, int keyCode) {
    // The focus while it is on this stage, else the stage; held through the dispatch.
    auto f = focus_.lock();
    DisplayObject* target = f && f->stage() == this ? f.get() : this;
    KeyboardEvent e(type, keyCode);
    target->dispatchEvent(e);
    // False tells the caller that a listener prevented the default action.
    return !e.isDefaultPrevented();
}

bool Stage::keyDown(int keyCode) { return sendKey(KeyboardEvent::KEY_DOWN, keyCode); }

bool Stage::keyUp(int keyCode) { return sendKey(KeyboardEvent::KEY_UP, keyCode); }

DisplayObject* Stage::pick(Point stagePoint) {
    DisplayObject* t = pickIn(*this, Matrix{}, stagePoint);
    return t ? t : this;
}

Point Stage::toStage(double deviceX, double deviceY) const {
    return deviceTransform().inverted().apply({deviceX, deviceY});
}

// Gives callers a handle that keeps the target alive through several dispatches. The fallback
// handle owns nothing and only carries the pointer.
std::shared_ptr<DisplayObject> Stage::pickShared(Point p) {
    DisplayObject* t = pick(p);
    if (auto s = t->weak_from_this().lock()) return s;
    return std::shared_ptr<DisplayObject>(std::shared_ptr<void>(), t);  // a stage not held by a shared_ptr
}

void Stage::send(const std::shared_ptr<DisplayObject>& target, const char* type, bool bubbles, Point p,
                 int id, bool primary) {
    if (!target) return;
    MouseEvent e(type, bubbles, p.x, p.y, id, primary);
    target->dispatchEvent(e);
}

// Tells each object the pointer left, up to the first ancestor that also holds `to`. Moving from
// an icon inside a button inside a panel onto the panel itself notifies the icon, then the button,
// but not the panel. The stage is never notified, and `over` is always emptied, so the caller has
// to store the new target.
void Stage::rollOut(std::weak_ptr<DisplayObject>& over, DisplayObject* to, Point p, int id, bool primary) {
    auto prev = over.lock();
    over.reset();
    if (!prev || prev.get() == to) return;
    // The chain is gathered before any event goes out, because a listener may reparent or remove
    // objects; those no longer on this stage are then skipped.
    std::vector<std::shared_ptr<DisplayObject>> left;  // deepest first
    for (DisplayObject* o = prev.get(); o && o != this; o = o->parent()) {
        if (isAncestorOrSelf(o, to)) break;
        if (auto s = o->weak_from_this().lock()) left.push_back(std::move(s));
    }
    const char* type = inputMode_ == InputMode::Touch ? MouseEvent::TOUCH_ROLL_OUT : MouseEvent::ROLL_OUT;
    for (auto& o : left)
        if (o->stage() == this) send(o, type, false, p, id, primary);
}

void Stage::pointerDown(double x, double y, int id) {
    Point p = toStage(x, y);
    lastPointer_ = p;
    auto target = pickShared(p);
    bool touch = inputMode_ == InputMode::Touch;
    // No other hold is down: none at all, or only this id's own.
    bool primary = holds_.empty() || (holds_.size() == 1 && holds_.begin()->first == id);
    // This also empties hoverNoHold_; while the button is held, the hold's own `over` tracks the
    // pointer instead.
    if (!touch) rollOut(hoverNoHold_, target.get(), p, id, primary);
    Hold h;
    h.pressTarget = target;
    h.over = target;
    h.primary = primary;
    // Stored before the down event, so listeners that feed in more pointer input find it. A
    // repeated down for the same id replaces the earlier press.
    holds_[id] = h;
    send(target, touch ? MouseEvent::TOUCH_BEGIN : MouseEvent::MOUSE_DOWN, true, p, id, primary);
}

void Stage::pointerMove(double x, double y, int id) {
    Point p = toStage(x, y);
    lastPointer_ = p;
    auto target = pickShared(p);
    bool touch = inputMode_ == InputMode::Touch;
    bool primary = true;
    auto it = holds_.find(id);
    if (it != holds_.end()) {
        primary = it->second.primary;
        // A copy, since rollOut empties what it is given and its listeners may erase this hold.
        std::weak_ptr<DisplayObject> over = it->second.over;
        rollOut(over, target.get(), p, id, primary);
        it = holds_.find(id);  // a listener may have changed the holds
        if (it != holds_.end()) it->second.over = target;
    } else if (!touch) {
        rollOut(hoverNoHold_, target.get(), p, id, primary);
        hoverNoHold_ = target;
    }
    send(target, touch ? MouseEvent::TOUCH_MOVE : MouseEvent::MOUSE_MOVE, true, p, id, primary);
}

void Stage::pointerUp(double x, double y, int id) {
    Point p = toStage(x, y);
    lastPointer_ = p;
    auto target = pickShared(p);
    bool touch = inputMode_ == InputMode::Touch;
    Hold h;
    // Used when no press is on record for this id: `over` and pressTarget are then empty, so
    // neither a roll-out from a hold nor a click follows.
    h.primary = holds_.empty();
    auto it = holds_.find(id);
    if (it != holds_.end()) {
        h = it->second;
        // Erased before any event, so listeners already see this pointer as up; the copy in h
        // serves the rest.
        holds_.erase(it);
    }
    rollOut(h.over, target.get(), p, id, h.primary);
    send(target, touch ? MouseEvent::TOUCH_END : MouseEvent::MOUSE_UP, true, p, id, h.primary);
    auto pressed = h.pressTarget.lock();
    // A click needs the press and the release on the same object, and that object still alive; it
    // follows the up event.
    if (pressed && pressed == target)
        send(target, touch ? MouseEvent::TOUCH_TAP : MouseEvent::CLICK, true, p, id, h.primary);
    if (touch) {
        // The finger leaves everything under it.
        std::weak_ptr<DisplayObject> over = target;
        rollOut(over, nullptr, p, id, h.primary);
    } else {
        // The mouse is still over the target, so the next move without a button can tell what it
        // leaves.
        hoverNoHold_ = target;
    }
}

}  // namespace rt
