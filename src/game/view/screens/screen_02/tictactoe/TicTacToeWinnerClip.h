#pragma once
// A result banner: "show" plays it in, "hide" plays it out; the frame hooks "active" (the end of
// the show run) and "hidden" (the end of the hide run) stop it and call their callbacks. During
// the hide run taps pass through it to the board.
#include <functional>
#include <string>

#include "game/interfaces/IDisposable.h"
#include "game/interfaces/IScriptHooks.h"
#include "runtime/core/movie_clip.h"

namespace tovina {

class TicTacToeWinnerClip : public rt::MovieClip, public IScriptHooks, public IDisposable {
  public:
    static constexpr const char* SHOW = "show";
    static constexpr const char* HIDE = "hide";

    std::function<void()> onActive;
    std::function<void()> onHidden;

    // Plays from "show".
    void show();
    // Plays from "hide" unless the clip is playing; from then on it takes no input.
    void hide();
    // Frame hooks.
    void active();
    void hidden();
    void scriptHook(const std::string& word) override;
    // Stops the clip and drops both callbacks.
    void dispose() override;
};

// An icon in a result banner: it stops on the frame of the model's current player (1 or 2).
class TicTacToeWinnerIcon : public rt::MovieClip {
  public:
    static constexpr const char* CLASS_NAME = "TicTacToeWinnerIcon";
    TicTacToeWinnerIcon();
};

// The background of a result banner; its declared child `s1` is a hidden star (star 1).
class TicTacWinnerBG : public rt::Sprite {
  public:
    static constexpr const char* CLASS_NAME = "TicTacWinnerBG";
};

}  // namespace tovina
