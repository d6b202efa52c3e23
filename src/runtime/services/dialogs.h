#pragma once
// Action-sheet backends. Both write "dialog" trace records:
//   {op: "show", id, title, message, actions: [labels]}
//   {op: "close", id, index}   answered; onClosed(id, index) follows on a later turn
//   {op: "cancel", id}         cancelled; onCancelled(id) follows on a later turn
#include <memory>

#include "runtime/services/platform.h"

struct SDL_Window;

namespace rt {

// Headless runs and tests: the sheet stays open until answer(index) or cancel() (the script's
// `dialog` command).
std::shared_ptr<Dialogs> makeRecordingDialogs();

// Window mode: each sheet is shown with SDL_ShowMessageBox on the next turn of the loop (the box is
// modal), one button per action and a last "Esc" button (also the Escape key) that cancels, as does
// closing the box.
std::shared_ptr<Dialogs> makeMessageBoxDialogs(SDL_Window* parent = nullptr);

}  // namespace rt
