#pragma once
// Action-sheet backends. Both write "dialog" trace records:
//   {op: "show", id, title, message, actions: [labels]}
//   {op: "close", id, index}   answered; onClosed(id, index) follows on a later turn
//   {op: "cancel", id}         cancelled; onCancelled(id) follows on a later turn
#include <memory>
#include <optional>

#include "runtime/core/display.h"
#include "runtime/services/platform.h"

namespace rt {

// Headless runs and tests: the sheet stays open until answer(index) or cancel() (the script's
// `dialog` command).
std::shared_ptr<Dialogs> makeRecordingDialogs();

// The app's sheets, window and headless alike: the open sheet is drawn over the stage (a dimmed
// backdrop, a panel with the title, the message and one large button per action) and never
// blocks the frame loop. A tap on a button answers it (press and release on the same button), the
// Back key cancels it, and answer() / cancel() work as in the recording backend.
class SheetDialogs : public Dialogs {
  public:
    // What to draw over the stage, in screen pixels; nullptr while no sheet is open.
    virtual const DisplayObject* overlay() const = 0;
    // The screen the sheet is laid out on (device pixels).
    virtual void setScreenSize(int width, int height) = 0;
    // Pointer input in screen pixels. While a sheet is open it takes every pointer (true); else false.
    virtual bool pointerDown(Point p) = 0;
    virtual bool pointerMove(Point p) = 0;
    virtual bool pointerUp(Point p) = 0;
    // A key while a sheet is open: Back cancels it. True when the sheet took the key.
    virtual bool key(int code, bool down) = 0;
    // The button of action `index` of the open sheet, in screen pixels.
    virtual std::optional<Rect> buttonRect(int index) const = 0;
};

std::shared_ptr<SheetDialogs> makeSheetDialogs(int screenWidth, int screenHeight);

}  // namespace rt
