#include "game/model/AppContext.h"

#include <algorithm>

#include "game/control/AccController.h"
#include "game/control/MovieClipController.h"
#include "game/control/sound/SoundElement.h"
#include "game/model/LanguageModel.h"
#include "game/model/ScreenSize.h"
#include "game/model/StarsParam.h"
#include "game/params/ExternalLinks.h"
#include "game/params/FPSParams.h"
#include "game/params/GameParams.h"
#include "game/params/GameStates.h"
#include "game/params/InteractiveParams.h"
#include "game/utils/DeviceDetectUtils.h"
#include "game/utils/RandomSource.h"
#include "game/view/buttons/CoreButton.h"
#include "game/view/components/Star.h"
#include "game/vobjects/ConfigVO.h"

namespace tovina {

namespace {
AppContext* innermost = nullptr;
}

SingletonError::SingletonError(const std::string& className)
    : std::logic_error("Singleton \"" + className + "\" może mieć tylko jedną instancję!") {}

AppContext::AppContext() : outer_(innermost) {
    innermost = this;
    resetClassState();
}

AppContext::~AppContext() {
    // Newest first: later singletons may hold on to earlier ones.
    while (!owned_.empty()) {
        auto last = std::move(owned_.back());
        owned_.pop_back();
        last.reset();
    }
    resetClassState();
    innermost = outer_;
}

AppContext& AppContext::current() {
    if (innermost) return *innermost;
    static AppContext* processWide = new AppContext();  // lives for the process
    return *processWide;
}

AppContext* AppContext::currentOrNull() { return innermost; }

void AppContext::claim(const std::string& className, void* instance) {
    if (find(className)) throw SingletonError(className);
    slots_.push_back({className, instance});
}

void AppContext::release(const std::string& className, void* instance) {
    std::erase_if(slots_, [&](const Slot& s) { return s.className == className && s.instance == instance; });
}

void* AppContext::find(const std::string& className) const {
    for (auto& s : slots_)
        if (s.className == className) return s.instance;
    return nullptr;
}

void AppContext::resetClassState() {
    GameParams::resetClassState();
    GameStates::resetClassState();
    FPSParams::resetClassState();
    ExternalLinks::resetClassState();
    InteractiveParams::resetClassState();
    ScreenSize::resetClassState();
    LanguageModel::resetClassState();
    StarsParam::resetClassState();
    DeviceDetectUtils::resetClassState();
    MovieClipController::resetClassState();
    ConfigVO::resetClassState();
    AccController::resetClassState();
    RandomSource::resetClassState();
    SoundElement::defaultStartTime = 0;
    CoreButton::propagateEventsDefault = false;
    Star::starClass = nullptr;
}

SingletonGuard::SingletonGuard(const char* className, void* instance)
    : context_(&AppContext::current()), className_(className), instance_(instance) {
    context_->claim(className, instance);
}

SingletonGuard::~SingletonGuard() { context_->release(className_, instance_); }

}  // namespace tovina
