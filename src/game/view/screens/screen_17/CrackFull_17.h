#pragma once
// The shattered dome: sixteen pieces `o_1` to `o_16`, knocked out one by one. A knocked-out piece
// takes no more input and falls out of the picture; the last one calls `onFinished` at once.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/interfaces/IDisposable.h"
#include "runtime/core/display.h"
#include "runtime/core/subscription.h"

namespace tovina {

class CrackFull_17 : public rt::Sprite, public IDisposable {
  public:
    static constexpr const char* CLASS_NAME = "CrackFull_17";
    static constexpr int PIECES = 16;
    static constexpr double FLOOR_Y = 780;

    std::function<void()> onFinished;

    // All sixteen pieces in place.
    void init();
    // A press whose target is a piece still in place knocks it out: true; anything else: false.
    bool clicked(int x, int y, rt::Event& press);
    // Stops the falls of the pieces still falling, forgets the pieces and the callback.
    void dispose() override;

    const std::vector<std::string>& pieces() const { return _pieces; }

  private:
    std::vector<std::string> _pieces;
    rt::Subscriptions _falls;  // the falls of the pieces knocked out
};

}  // namespace tovina
