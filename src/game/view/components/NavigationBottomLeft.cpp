/*
 * Runs a language switch whose two buttons may each be absent. bindChildren finds them and sets
 * their tap callbacks, and init marks the language in force. A tap leads to languageHandler, which
 * changes the shared LanguageModel, refreshes the buttons and then sends its notices through
 * _dispatcher. Separately, the object keeps a start and an end position and the one to move to.
 */
#include "game/view/components/NavigationBottomLeft.h"

#include <cmath>

#include "game/events/GameDispatcher.h"
#include "game/events/GameEvent.h"
#include "game/events/GameSoundEvent.h"
#include "game/model/LanguageModel.h"
#include "game/view/buttons/SimpleTouchButton.h"
#include "game/view/buttons/TwoFrameButton.h"
#include "runtime/movie/class_space.h"

namespace tovina {

namespace {

// The switch's buttons: each with its instance name and the language it stands for.
struct LanguageButton {
    std::shared_ptr<TwoFrameButton> NavigationBottomLeft::*button;
    const char* name;
    // A reference, so the table reads the model's value when it is used, not when the table is
    // built at start-up.
    const std::shared_ptr<const LanguageVO>& language;
};
const LanguageButton kLanguageButtons[] = {
    {&NavigationBottomLeft::pl_btn, "pl_btn", LanguageModel::LANGUAGE_PL},
    {&NavigationBottomLeft::en_btn, "en_btn", LanguageModel::LANGUAGE_EN},
};

}  // namespace

// Null when no class space is current, so callers must check the result.
std::shared_ptr<NavigationBottomLeft> NavigationBottomLeft::create() {
    rt::ClassSpace* space = rt::ClassSpace::current();
    return space ? space->instantiateAs<NavigationBottomLeft>(CLASS_NAME) : nullptr;
}

NavigationBottomLeft::NavigationBottomLeft() { bindChildren(); }

void NavigationBottomLeft::bindChildren() {
    options_btn = child<SimpleTouchButton>("options_btn");
    // The buttons are our children: their callbacks never outlive the switch.
    auto wire = [this](const std::shared_ptr<TwoFrameButton>& button, const Language& language) {
        if (!button) return;
        button->onTapFunction = [this, language](CoreTapButton&) { languageHandler(language); };
    };
    for (const LanguageButton& b : kLanguageButtons) {
        auto& button = this->*b.button;
        // A button already bound is skipped, so the repeated call from init only picks up buttons
        // that were not there before.
        if (!button && (button = child<TwoFrameButton>(b.name))) wire(button, b.language);
    }
}

void NavigationBottomLeft::init() {
    bindChildren();
    // Any language other than Polish counts as English here. In Polish pl_btn is disabled on
    // IN_FORCE_FRAME, and en_btn is enabled on OTHER_FRAME.
    const Language& inForce =
        LanguageModel::getInstance().isPolish() ? LanguageModel::LANGUAGE_PL : LanguageModel::LANGUAGE_EN;
    for (const LanguageButton& b : kLanguageButtons) {
        const auto& button = this->*b.button;
        if (!button) continue;
        button->setEnabled(b.language != inForce);
        button->showState(b.language == inForce ? IN_FORCE_FRAME : OTHER_FRAME);
    }
}

void NavigationBottomLeft::languageHandler(const Language& language) {
    auto& languages = LanguageModel::getInstance();
    if (languages.language == language) return;
    languages.language = language;
    // The buttons are updated before the notice goes out, so its listeners find them in their new
    // state. Without a dispatcher the language still changes, but silently.
    init();
    if (!_dispatcher) return;
    GameEvent changed(GameEvent::LANGUAGE_CHANGED);
    _dispatcher->dispatchEvent(changed);
    GameSoundEvent sound(GameSoundEvent::PLAY_SOUND, "przycisk", "default");
    _dispatcher->dispatchEvent(sound);
}

void NavigationBottomLeft::setShow(bool value) {
    _show = value;
    // Copies the position as it is now, so a later startPosition or endPosition does not change
    // tweenTo until the next setShow.
    tweenTo = value ? end : start;
}

void NavigationBottomLeft::startPosition(double x, double y, bool moveTo) {
    // Cut towards zero to whole pixels: 12.8 becomes 12 and -12.8 becomes -12.
    start = {std::trunc(x), std::trunc(y)};
    if (moveTo) {
        setX(start.x);
        setY(start.y);
    }
}

void NavigationBottomLeft::endPosition(double x, double y) { end = {std::trunc(x), std::trunc(y)}; }

}  // namespace tovina
