/*
 * Wraps a type string and a bubbling flag in an event class that adds no data of its own, so the
 * type is all a listener has to tell one notice from another.
 */
#pragma once
// Plain application events without a payload.
#include <string>

#include "runtime/core/event.h"

namespace tovina {

class GameEvent : public rt::Event {
  public:
    explicit GameEvent(std::string type, bool bubbles = false) : rt::Event(std::move(type), bubbles) {}

    // The value, not the constant's name, is what travels and what the bus trace shows:
    // CUTSCENE_WAITING_FOR_GC appears there as "csWaitingGC". The values have no class prefix, so
    // a new one must also differ from the types of other event classes sent over the same
    // dispatcher, such as "showScreen" or "starSelected".
    static constexpr const char* STEP_NEXT = "stepNext";
    static constexpr const char* STEP_PREV = "stepPrev";
    static constexpr const char* SHOW_INDEX = "showIndex";
    static constexpr const char* NEW_INDEX_SELECTED = "newIndexSelected";
    static constexpr const char* INDEX_VISIBLE = "indexVisible";
    static constexpr const char* INDEX_HIDDEN = "indexHidden";
    static constexpr const char* BLOCK_NAVIGATION = "blockNavigation";
    static constexpr const char* UNBLOCK_NAVIGATION = "unblockNavigation";
    static constexpr const char* UPDATE_NAVIGATION_STATE = "updateNavState";
    static constexpr const char* CUTSCENE_READY = "csReady";
    static constexpr const char* CUTSCENE_WAITING_FOR_GC = "csWaitingGC";
    static constexpr const char* CUTSCENE_HIDDEN = "csHidden";
    static constexpr const char* INTRO_STOPPED = "introStop";
    static constexpr const char* INTRO_FINISHED = "introFinished";
    static constexpr const char* LANGUAGE_CHANGED = "langChanged";
    static constexpr const char* FPS_CHANGED = "fps";
    static constexpr const char* ACC_STOP_CURRENT_SCREEN = "accStopCurrentScreen";
    static constexpr const char* RATE_APP = "rateApp";
    static constexpr const char* RATE_APP_DIRECT = "rateAppDirect";
    static constexpr const char* INIT_LECTOR = "initLector";
    static constexpr const char* PLAY_LECTOR = "playLector";
    static constexpr const char* SHOW_OPTIONS = "showOptions";
    static constexpr const char* SHOW_CREDITS = "showCredits";
    static constexpr const char* ACC_UPDATE = "accUpdate";
};

}  // namespace tovina
