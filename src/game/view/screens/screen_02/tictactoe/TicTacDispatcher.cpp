#include "game/view/screens/screen_02/tictactoe/TicTacDispatcher.h"

namespace tovina {

TicTacDispatcher::TicTacDispatcher() : guard_(this, "TicTacDispatcher") {}

TicTacDispatcher::~TicTacDispatcher() = default;

TicTacDispatcher& TicTacDispatcher::getInstance() {
    auto& state = AppContext::current().get<ClassState>();
    if (!state.instance) state.instance = std::make_unique<TicTacDispatcher>();
    return *state.instance;
}

TicTacDispatcher* TicTacDispatcher::existing() {
    AppContext* context = AppContext::currentOrNull();
    auto* state = context ? context->find<ClassState>() : nullptr;
    return state ? state->instance.get() : nullptr;
}

void TicTacDispatcher::dispose() {
    AppContext* context = AppContext::currentOrNull();
    if (auto* state = context ? context->find<ClassState>() : nullptr) state->instance.reset();
}

}  // namespace tovina
