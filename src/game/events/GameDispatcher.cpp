/*
 * Records each event's type and known payload fields in the trace, then passes the same event to
 * the base dispatcher, so the record is made before a listener can react or send further events.
 */
#include "game/events/GameDispatcher.h"

#include <nlohmann/json.hpp>

#include "game/events/ExternalScreenEvent.h"
#include "game/events/GameSoundEvent.h"
#include "game/events/ScreenEvent.h"
#include "game/events/StarEvent.h"
#include "game/model/AppContext.h"
#include "runtime/core/trace.h"

namespace tovina {

namespace {
constexpr const char* kName = "GameDispatcher";
}

GameDispatcher::GameDispatcher() : guard_(this, kName) {}

GameDispatcher::~GameDispatcher() = default;

GameDispatcher& GameDispatcher::getInstance() { return AppContext::current().get<GameDispatcher>(); }

bool GameDispatcher::dispatchEvent(rt::Event& e) {
    nlohmann::json fields = {{"type", e.type()}};
    // The first matching class decides the extra fields; an event of another class is recorded
    // with its type alone.
    if (auto* s = dynamic_cast<GameSoundEvent*>(&e)) {
        fields["name"] = s->name;
        fields["group"] = s->group;
    } else if (auto* st = dynamic_cast<StarEvent*>(&e)) {
        fields["id"] = st->id;
    } else if (auto* ex = dynamic_cast<ExternalScreenEvent*>(&e)) {
        fields["screenID"] = ex->screenID;
    } else if (auto* sc = dynamic_cast<ScreenEvent*>(&e)) {
        // An event that carries no screen record is traced without a state.
        if (sc->vo) fields["state"] = sc->vo->state();
    }
    rt::Trace::record("bus", std::move(fields));
    return rt::EventDispatcher::dispatchEvent(e);
}

}  // namespace tovina
