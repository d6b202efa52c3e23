#include "game/view/components/NavigationBottomLeft.h"

#include <cmath>

#include "game/events/GameDispatcher.h"
#include "game/events/GameEvent.h"
#include "game/events/GameSoundEvent.h"
#include "game/model/LanguageModel.h"
#include "game/view/KitClasses.h"
#include "game/view/buttons/SimpleTouchButton.h"
#include "game/view/buttons/TwoFrameButton.h"
#include "runtime/movie/class_space.h"

namespace tovina {

void NavigationBottomLeft::registerClass() {
    KitClasses::registerAll();
    if (!rt::ClassSpace::isProgramClass("SimpleTouchButton"))
        rt::ClassSpace::registerProgramClass<SimpleTouchButton>("SimpleTouchButton");
    if (!rt::ClassSpace::isProgramClass(PROGRAM_CLASS))
        rt::ClassSpace::registerProgramClass<NavigationBottomLeft>(PROGRAM_CLASS);
}

std::shared_ptr<NavigationBottomLeft> NavigationBottomLeft::create() {
    registerClass();
    rt::ClassSpace* space = rt::ClassSpace::current();
    return space ? space->instantiateAs<NavigationBottomLeft>(CLASS_NAME) : nullptr;
}

NavigationBottomLeft::NavigationBottomLeft() { bindChildren(); }

void NavigationBottomLeft::bindChildren() {
    options_btn = child<SimpleTouchButton>("options_btn");
    // The buttons are our children: their callbacks never outlive the switch.
    auto wire = [this](const std::shared_ptr<TwoFrameButton>& button, bool polish) {
        if (!button) return;
        button->onTapFunction = [this, polish](CoreTapButton&) { languageHandler(polish); };
    };
    if (!pl_btn && (pl_btn = child<TwoFrameButton>("pl_btn"))) wire(pl_btn, true);
    if (!en_btn && (en_btn = child<TwoFrameButton>("en_btn"))) wire(en_btn, false);
}

void NavigationBottomLeft::init() {
    bindChildren();
    const bool polish = LanguageModel::getInstance().isPolish();
    if (pl_btn) {
        pl_btn->setEnabled(!polish);
        pl_btn->showState(polish ? 2 : 1);
    }
    if (en_btn) {
        en_btn->setEnabled(polish);
        en_btn->showState(polish ? 1 : 2);
    }
}

void NavigationBottomLeft::languageHandler(bool polish) {
    auto& languages = LanguageModel::getInstance();
    const auto& language = polish ? LanguageModel::LANGUAGE_PL : LanguageModel::LANGUAGE_EN;
    if (languages.language == language) return;
    languages.language = language;
    init();
    if (!_dispatcher) return;
    GameEvent changed(GameEvent::LANGUAGE_CHANGED);
    _dispatcher->dispatchEvent(changed);
    GameSoundEvent sound(GameSoundEvent::PLAY_SOUND, "przycisk", "default");
    _dispatcher->dispatchEvent(sound);
}

void NavigationBottomLeft::setShow(bool value) {
    _show = value;
    tweenTo = value ? end : start;
}

void NavigationBottomLeft::startPosition(double x, double y, bool moveTo) {
    start = {std::trunc(x), std::trunc(y)};
    if (moveTo) {
        setX(start.x);
        setY(start.y);
    }
}

void NavigationBottomLeft::endPosition(double x, double y) { end = {std::trunc(x), std::trunc(y)}; }

}  // namespace tovina
