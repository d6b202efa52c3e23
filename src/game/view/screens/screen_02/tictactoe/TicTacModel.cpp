#include "game/view/screens/screen_02/tictactoe/TicTacModel.h"

namespace tovina {

TicTacModel::TicTacModel() : guard_(this, "TicTacModel") {}

TicTacModel::~TicTacModel() = default;

TicTacModel& TicTacModel::getInstance() {
    auto& state = AppContext::current().get<ClassState>();
    if (!state.instance) state.instance = std::make_unique<TicTacModel>();
    return *state.instance;
}

void TicTacModel::dispose() {
    AppContext* context = AppContext::currentOrNull();
    if (auto* state = context ? context->find<ClassState>() : nullptr) state->instance.reset();
}

}  // namespace tovina
