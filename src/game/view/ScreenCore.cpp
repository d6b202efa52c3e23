/*
 * Pairs the raw pointer to the screen's parent with a weak life token, so a destroyed container
 * reads as no parent. A new screen starts as its own parent.
 */
#include "game/view/ScreenCore.h"

#include "game/events/ScreenEvent.h"
#include "runtime/movie/class_space.h"

namespace tovina {

ScreenCore::ScreenCore() : _screenParent(this), _screenParentLife(lifeToken()) {}

ScreenCore::ScreenCore(std::shared_ptr<const rt::Timeline> timeline)
    : rt::MovieClip(std::move(timeline)), _screenParent(this), _screenParentLife(lifeToken()) {}

ScreenCore::~ScreenCore() = default;

void ScreenCore::dispose() {
    _subs.clear();
    setScreenParent(nullptr);
}

void ScreenCore::setScreenParent(rt::DisplayObjectContainer* parent) {
    _screenParent = parent;
    _screenParentLife = parent ? parent->lifeToken() : std::weak_ptr<const int>();
}

rt::DisplayObjectContainer* ScreenCore::screenParent() const {
    // For a destroyed container disposed() still returns false, since it tests only the raw
    // pointer.
    return _screenParentLife.expired() ? nullptr : _screenParent;
}

void ScreenCore::inited() {
    ScreenEvent e(ScreenEvent::INIT_COMPLETED, nullptr);
    dispatchEvent(e);
}

}  // namespace tovina
