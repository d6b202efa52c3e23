/*
 * Implements the display tree: transforms, bounds, hit tests, the child lists of containers and
 * the notices sent when objects join or leave the stage. Geometry is recomputed on demand by
 * walking parent links upwards or children downwards; no matrix is stored. Adding and removing run
 * listeners in the middle of the operation, so these methods check the parent link again after
 * each dispatch and walk over snapshots of the children. A child's parent link and its place in
 * the parent's list must change together, since lookups trust the link first.
 */
#include "runtime/core/display.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/runtime.h"
#include "runtime/core/stage.h"

namespace rt {

namespace {

bool isBroadcastType(const std::string& type) {
    return type == Event::ENTER_FRAME || type == Event::EXIT_FRAME;
}

// Bounds of the content of `o` and its children under `toSpace`.
Rect subtreeBounds(const DisplayObject& o, const Matrix& toSpace) {
    // Leaves only: a container's contentBounds() calls this function, so asking it here would
    // recurse without end.
    if (!o.isContainer()) return toSpace.mapRect(o.contentBounds());
    Rect r;
    if (auto* sp = dynamic_cast<const Sprite*>(&o)) r = toSpace.mapRect(sp->graphics().bounds());
    for (auto& c : static_cast<const DisplayObjectContainer&>(o).children())
        r = r.united(subtreeBounds(*c, c->matrix().then(toSpace)));
    return r;
}

void clearFocusIfOn(Stage* s, DisplayObject* o) {
    if (s && s->focus() == o) s->setFocus(nullptr);
}

}  // namespace

// ---- DisplayObject ----

DisplayObject::DisplayObject() {
    ConstructionContext ctx = takePendingName();
    if (ctx.hasName) name_ = std::move(ctx.name);
}

DisplayObject::~DisplayObject() {
    // The runtime was registered with a raw pointer to this object, so the entries must go before
    // the object does. There may be no runtime left by then.
    if (Runtime* r = Runtime::currentOrNull()) {
        if (broadcastEnter_) r->removeBroadcast(Event::ENTER_FRAME, this);
        if (broadcastExit_) r->removeBroadcast(Event::EXIT_FRAME, this);
    }
}

void DisplayObject::onListenerTypeAdded(const std::string& type) {
    if (!isBroadcastType(type)) return;
    bool& flag = type == Event::ENTER_FRAME ? broadcastEnter_ : broadcastExit_;
    // The flag mirrors the registration with the runtime, so several listeners of one type
    // register the object once. Without a runtime it stays false, and the next call tries again.
    if (flag) return;
    if (Runtime* r = Runtime::currentOrNull()) {
        r->addBroadcast(type, this);
        flag = true;
    }
}

void DisplayObject::onListenerTypeRemoved(const std::string& type) {
    if (!isBroadcastType(type)) return;
    bool& flag = type == Event::ENTER_FRAME ? broadcastEnter_ : broadcastExit_;
    if (!flag) return;
    flag = false;
    if (Runtime* r = Runtime::currentOrNull()) r->removeBroadcast(type, this);
}

void DisplayObject::propagationPath(Path& out) {
    // Collected from the parent upwards, then reversed: the outermost ancestor comes first, the
    // direct parent last, and the object itself is not in the path.
    for (DisplayObjectContainer* p = parent_; p; p = p->parent_) out.push_back(p);
    std::reverse(out.begin(), out.end());
}

void DisplayObject::setX(double v) {
    // NaN and infinity are ignored and the old value stays, as in the other setters; one such
    // number would spread through every matrix below this object.
    if (std::isfinite(v)) x_ = v;
}
void DisplayObject::setY(double v) {
    if (std::isfinite(v)) y_ = v;
}
void DisplayObject::setScaleX(double v) {
    if (std::isfinite(v)) scaleX_ = v;
}
void DisplayObject::setScaleY(double v) {
    if (std::isfinite(v)) scaleY_ = v;
}
void DisplayObject::setRotation(double deg) {
    if (!std::isfinite(deg)) return;
    // fmod keeps the sign, leaving a value between -360 and 360 that one turn brings into range:
    // 270 becomes -90, and -540 gives -180, then 180.
    double r = std::fmod(deg, 360.0);
    if (r > 180) r -= 360;
    if (r <= -180) r += 360;
    rotation_ = r;
}
void DisplayObject::setAlpha(double v) {
    if (std::isfinite(v)) alpha_ = std::clamp(v, 0.0, 1.0);
}
void DisplayObject::setVisible(bool v) { visible_ = v; }

Matrix DisplayObject::matrix() const { return Matrix::compose(x_, y_, scaleX_, scaleY_, rotation_); }

void DisplayObject::setMatrix(const Matrix& m) {
    // All six numbers are checked before any field is written, so a bad matrix changes nothing.
    if (!std::isfinite(m.a) || !std::isfinite(m.b) || !std::isfinite(m.c) || !std::isfinite(m.d) ||
        !std::isfinite(m.tx) || !std::isfinite(m.ty))
        return;
    x_ = m.tx;
    y_ = m.ty;
    // The horizontal scale comes out non-negative, and a mirroring is put into scaleY_. With a =
    // -1, d = 1 and b = c = 0 the determinant is -1, giving scales 1 and -1 and a rotation of 180,
    // which composes to the same matrix. Skew has no field to go to and is lost.
    scaleX_ = std::hypot(m.a, m.b);
    double sy = std::hypot(m.c, m.d);
    scaleY_ = (m.a * m.d - m.b * m.c) < 0 ? -sy : sy;
    // With a zero x scale the first axis has no direction, so the angle is read from the second.
    // If both are zero the previous rotation is kept.
    if (scaleX_ != 0)
        setRotation(std::atan2(m.b, m.a) * 180.0 / M_PI);
    else if (sy != 0)
        setRotation(std::atan2(-m.c, m.d) * 180.0 / M_PI * (scaleY_ < 0 ? -1 : 1));
}

Matrix DisplayObject::concatenatedMatrix() const {
    if (kind() == DisplayKind::Stage) return {};
    Matrix m = matrix();
    // The stage's own matrix is left out, so results are in stage coordinates. In a detached tree
    // the top ancestor's matrix is included.
    for (const DisplayObjectContainer* p = parent_; p && p->kind() != DisplayKind::Stage; p = p->parent_)
        m = m.then(p->matrix());
    return m;
}

Rect DisplayObject::contentBounds() const { return {}; }

Rect DisplayObject::getBounds(const DisplayObject* space) const {
    Matrix toSpace;
    // Goes up to the stage and back down into `space`. For the object itself the identity is kept,
    // which spares an inversion that a zero scale would make impossible.
    if (space && space != this) toSpace = concatenatedMatrix().then(space->concatenatedMatrix().inverted());
    return subtreeBounds(*this, toSpace);
}

// Measured after the local transform, so rotation counts: content of 100 by 50 turned by 90
// degrees is 50 wide.
double DisplayObject::width() const { return subtreeBounds(*this, matrix()).width; }
double DisplayObject::height() const { return subtreeBounds(*this, matrix()).height; }

void DisplayObject::setWidth(double w) {
    if (!std::isfinite(w)) return;
    // Measured as if scaleX were 1, so the present scale, even 0, has no influence. Unrotated
    // content 40 wide set to 100 gets scale 2.5; content without width keeps its scale.
    double own = subtreeBounds(*this, Matrix::compose(0, 0, 1, scaleY_, rotation_)).width;
    if (own > 0) setScaleX(w / own);
}

void DisplayObject::setHeight(double h) {
    if (!std::isfinite(h)) return;
    double own = subtreeBounds(*this, Matrix::compose(0, 0, scaleX_, 1, rotation_)).height;
    if (own > 0) setScaleY(h / own);
}

Point DisplayObject::localToGlobal(Point p) const { return concatenatedMatrix().apply(p); }
Point DisplayObject::globalToLocal(Point p) const { return concatenatedMatrix().inverted().apply(p); }

double DisplayObject::mouseX() const {
    // A detached object uses the pointer of the current runtime's stage; without a runtime the
    // answer is 0.
    const Stage* s = stage_;
    if (!s) {
        Runtime* r = Runtime::currentOrNull();
        if (!r) return 0;
        s = &r->stage();
    }
    return globalToLocal(s->lastPointer()).x;
}

double DisplayObject::mouseY() const {
    const Stage* s = stage_;
    if (!s) {
        Runtime* r = Runtime::currentOrNull();
        if (!r) return 0;
        s = &r->stage();
    }
    return globalToLocal(s->lastPointer()).y;
}

DisplayObject* DisplayObject::root() const {
    // On the stage: the top object under the stage (the stage for itself); detached: the top ancestor.
    const DisplayObject* o = this;
    while (o->parent_ && o->parent_->kind() != DisplayKind::Stage) o = o->parent_;
    return const_cast<DisplayObject*>(o);
}

bool DisplayObject::hitTestLocal(Point local) const { return contentBounds().contains(local.x, local.y); }

namespace {
// Shape test of the painted subtree (invisible descendants are not painted).
bool subtreeHit(const DisplayObject& o, const Matrix& toGlobal, Point g) {
    double det = toGlobal.a * toGlobal.d - toGlobal.b * toGlobal.c;
    // A flattened object (determinant 0) has no inverse, so its own content cannot be hit.
    // Visibility is tested for the children below but not for the object the test starts from, so
    // an invisible object can itself be tested.
    if (det != 0 && o.hitTestLocal(toGlobal.inverted().apply(g))) return true;
    if (!o.isContainer()) return false;
    for (auto& c : static_cast<const DisplayObjectContainer&>(o).children())
        if (c->visible() && subtreeHit(*c, c->matrix().then(toGlobal), g)) return true;
    return false;
}
}  // namespace

bool DisplayObject::hitTestPoint(double gx, double gy, bool shapeFlag) const {
    Matrix m = concatenatedMatrix();
    // The bounds test also counts invisible descendants, unlike the shape test.
    if (!shapeFlag) return subtreeBounds(*this, m).contains(gx, gy);
    return subtreeHit(*this, m, {gx, gy});
}

void DisplayObject::setStageRecursive(Stage* s) {
    if (s) {
        if (stage_ == s) return;
        // Set before the notice, so that listeners already see the stage; on leaving, it is
        // cleared after the notice, so that they can still reach it. The early returns keep a
        // repeated call silent.
        stage_ = s;
        Event e(Event::ADDED_TO_STAGE);
        dispatchEvent(e);
    } else {
        if (!stage_) return;
        Event e(Event::REMOVED_FROM_STAGE);
        dispatchEvent(e);
        clearFocusIfOn(stage_, this);
        stage_ = nullptr;
    }
}

// ---- ChildList ----

void ChildList::insert(std::size_t i, value_type v) {
    ++reorders_;
    const std::size_t n = size();
    // Nearer the front with no room there: with 2 children and i = 0, six slots are made, head_
    // becomes 4 and the children sit in slots 4 and 5.
    if (i < n / 2 && head_ == 0) {
        // Room in front, as much as there are children: front inserts stay cheap.
        Items grown;
        grown.resize(n + std::max<std::size_t>(n, 4));
        head_ = grown.size() - n;
        std::move(items_.begin(), items_.end(), grown.begin() + std::ptrdiff_t(head_));
        items_ = std::move(grown);
    }
    if (i < n / 2 || (i == 0 && head_ > 0)) {
        auto first = items_.begin() + std::ptrdiff_t(head_);
        // The i children before the place move one slot down into the free room; head_ must drop
        // before the new child is stored, as its slot counts from the new head.
        std::move(first, first + std::ptrdiff_t(i), first - 1);
        --head_;
        items_[head_ + i] = std::move(v);
        return;
    }
    items_.insert(items_.begin() + std::ptrdiff_t(head_ + i), std::move(v));
}

void ChildList::erase(std::size_t i) {
    const std::size_t n = size();
    if (i >= n / 2) {
        items_.erase(items_.begin() + std::ptrdiff_t(head_ + i));
        // The last child is gone: the empty slots in front are dropped too.
        if (items_.size() == head_) {
            items_.clear();
            head_ = 0;
        }
        return;
    }
    auto first = items_.begin() + std::ptrdiff_t(head_);
    // The children before the place move one slot up over the erased one. For i = 0 nothing moves,
    // and the reset below is what lets the child go.
    std::move_backward(first, first + std::ptrdiff_t(i), first + std::ptrdiff_t(i) + 1);
    items_[head_].reset();
    ++head_;
    // Room in front well beyond the number of children is given back.
    if (head_ > 2 * size() + 8) {
        // With 10 children left, 28 empty slots are kept and 29 are given back.
        items_.erase(items_.begin(), items_.begin() + std::ptrdiff_t(head_));
        head_ = 0;
    }
}

void ChildList::swap(std::size_t i, std::size_t j) {
    ++reorders_;
    std::swap(items_[head_ + i], items_[head_ + j]);
}

void ChildList::move(std::size_t from, std::size_t to) {
    if (from != to) ++reorders_;
    // Rotating the range between the two places keeps the others in order: in A B C D, moving 0 to
    // 2 gives B C A D, and moving 3 to 1 gives A D B C.
    auto first = items_.begin() + std::ptrdiff_t(head_);
    if (from < to)
        std::rotate(first + std::ptrdiff_t(from), first + std::ptrdiff_t(from) + 1,
                    first + std::ptrdiff_t(to) + 1);
    else if (to < from)
        std::rotate(first + std::ptrdiff_t(to), first + std::ptrdiff_t(from),
                    first + std::ptrdiff_t(from) + 1);
}

// ---- DisplayObjectContainer ----

void DisplayObjectContainer::leaveStageSilently(DisplayObject& root) {
    // An explicit stack instead of recursion, so a deep tree does not use up the call stack. No
    // listener runs here, so the raw pointers stay valid during the walk.
    SmallVector<DisplayObject*, 16> stack;
    stack.push_back(&root);
    while (!stack.empty()) {
        DisplayObject* o = stack.back();
        stack.pop_back();
        o->stage_ = nullptr;
        if (o->isContainer())
            for (auto& c : static_cast<DisplayObjectContainer*>(o)->children_) stack.push_back(c.get());
    }
}

DisplayObjectContainer::~DisplayObjectContainer() {
    // Each child in turn, first to last, in one pass: unlinked (without notices: this container is
    // going away), then let go.
    for (std::size_t i = children_.head_; i < children_.items_.size(); ++i) {
        std::shared_ptr<DisplayObject> c = std::move(children_.items_[i]);
        // The child may outlive this container if someone else holds it, and must not keep a
        // dangling parent link.
        c->parent_ = nullptr;
        if (c->stage_) leaveStageSilently(*c);
    }
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::addChild(std::shared_ptr<DisplayObject> child) {
    if (child && child->parent_ == this) {
        // The child is already counted, so the top position is one less than the count.
        setChildIndex(child, numChildren() - 1);
        return child;
    }
    return addChildAt(std::move(child), numChildren());
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::addChildAt(std::shared_ptr<DisplayObject> child,
                                                                  int index) {
    // Refused: nothing, a stage, this container or one of its ancestors.
    if (!child || child->kind() == DisplayKind::Stage || child.get() == this) return nullptr;
    // Adding an ancestor would close a loop in the parent links, and the walks up to the root
    // would never end.
    if (child->isContainer() && static_cast<DisplayObjectContainer*>(child.get())->contains(this))
        return nullptr;
    if (child->parent_ == this) {
        setChildIndex(child, index);
        return child;
    }
    if (child->parent_) child->parent_->removeChild(child.get());
    if (child->parent_) return nullptr;  // a removal listener put it back somewhere
    // Clamped after the removal, whose listeners may have changed the number of children here.
    index = std::clamp(index, 0, numChildren());
    children_.insert(std::size_t(index), child);
    child->parent_ = this;
    Event added(Event::ADDED, true);
    child->dispatchEvent(added);
    // A listener of the added notice may have taken the child away again; it then gets no stage
    // from here.
    if (stage_ && child->parent_ == this) child->setStageRecursive(stage_);
    return child;
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChild(
    const std::shared_ptr<DisplayObject>& child) {
    return removeChild(child.get());
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChild(DisplayObject* child) {
    int i = getChildIndex(child);
    if (i < 0) return nullptr;
    // Keeps the child alive through its removal and hands it to the caller.
    auto held = children_[std::size_t(i)];
    // A removal listener that removes the same child again gets a plain unlinking without notices,
    // which stops endless recursion.
    detach(std::size_t(i), !child->detaching_);
    return held;
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChildAt(int index) {
    if (index < 0 || index >= numChildren()) return nullptr;
    return removeChild(children_[std::size_t(index)].get());
}

void DisplayObjectContainer::removeChildren() {
    // A copy, because listeners may change the list during the loop; children they moved elsewhere
    // are skipped by the parent check.
    auto snapshot = children_;
    for (auto& c : snapshot)
        if (c->parent_ == this) removeChild(c.get());
}

void DisplayObjectContainer::detach(std::size_t index, bool notify) {
    std::shared_ptr<DisplayObject> child = children_[index];
    if (notify) {
        // The notices go out while the child is still linked, so the removed event can travel up
        // through its ancestors.
        child->detaching_ = true;
        Event removed(Event::REMOVED, true);
        child->dispatchEvent(removed);
        if (child->parent_ == this && child->stage_) child->setStageRecursive(nullptr);
        child->detaching_ = false;
        if (child->parent_ != this) return;  // a listener moved it already
    }
    // Still at `index` unless the notices moved the children about.
    int at = index < children_.size() && children_[index] == child ? int(index) : getChildIndex(child.get());
    if (at >= 0) children_.erase(std::size_t(at));
    // Cleared after the lookup above, since getChildIndex() returns -1 for a child whose parent is
    // not this container.
    child->parent_ = nullptr;
    // Only when the notices were skipped (a nested removal from a removal listener).
    if (child->stage_) leaveStageSilently(*child);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::getChildAt(int index) const {
    if (index < 0 || index >= numChildren()) return nullptr;
    return children_[std::size_t(index)];
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::getChildByName(const std::string& name) const {
    for (auto& c : children_)
        if (c->name() == name) return c;
    return nullptr;
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
    if (!child || child->parent_ != this) return -1;
    // From both ends at once: a child near either end is found at once.
    for (std::size_t i = 0, j = children_.size(); i < j; ++i) {
        // For a child at 3 among 5, the slots tried are 0, 4, 1 and 3.
        if (children_[i].get() == child) return int(i);
        if (children_[--j].get() == child) return int(j);
    }
    return -1;
}

void DisplayObjectContainer::setChildIndex(const std::shared_ptr<DisplayObject>& child, int index) {
    int from = getChildIndex(child.get());
    if (from < 0) return;
    // An index out of range means the nearest end. There is at least one child here, so the upper
    // limit is not below 0.
    int to = std::clamp(index, 0, numChildren() - 1);
    children_.move(std::size_t(from), std::size_t(to));
}

void DisplayObjectContainer::swapChildren(const std::shared_ptr<DisplayObject>& a,
                                          const std::shared_ptr<DisplayObject>& b) {
    int i = getChildIndex(a.get()), j = getChildIndex(b.get());
    if (i < 0 || j < 0) return;
    children_.swap(std::size_t(i), std::size_t(j));
}

bool DisplayObjectContainer::contains(const DisplayObject* o) const {
    for (; o; o = o->parent_)
        if (o == this) return true;
    return false;
}

Rect DisplayObjectContainer::contentBounds() const { return subtreeBounds(*this, Matrix{}); }

void DisplayObjectContainer::setStageRecursive(Stage* s) {
    // This object is notified before its children. Children added by its own listener have the
    // stage by then, and the base method's early return spares them a second notice.
    Stage* before = stage();
    DisplayObject::setStageRecursive(s);
    if (stage() == before) return;  // already there
    auto snapshot = children_;
    for (auto& c : snapshot)
        if (c->parent_ == this) c->setStageRecursive(s);
}

// ---- Sprite ----

Graphics& Sprite::graphics() {
    if (!graphics_) graphics_ = std::make_unique<Graphics>();
    return *graphics_;
}

const Graphics& Sprite::graphics() const {
    // One empty drawing shared by all sprites without their own. Measuring it at creation fills
    // its cached bounds, so later reads need not write to the shared object. A reference to it
    // does not follow what the sprite draws later.
    static const Graphics none = [] {
        Graphics g;
        g.bounds();  // measured once, here
        return g;
    }();
    return graphics_ ? *graphics_ : none;
}

// Children are included here, whereas hitTestLocal() looks at the sprite's own drawing alone.
Rect Sprite::contentBounds() const { return subtreeBounds(*this, Matrix{}); }

}  // namespace rt
