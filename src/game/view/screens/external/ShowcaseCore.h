#pragma once
// The showcase, external screen 4: two other titles of the maker, each with a button that asks the
// device layer for that title's store page ("showcaseRedirect" with the title's store id). It is
// ready as soon as `init` runs and keeps nothing running.
#include <memory>
#include <string>

#include "game/view/ScreenCore.h"

namespace tovina {

class CoreTapButton;

class ShowcaseCore : public ScreenCore {
  public:
    static constexpr const char* CLASS_NAME = "ShowcaseCore";
    // The library symbol, the model's default `showcase`.
    static constexpr const char* SYMBOL_NAME = "Showcase";
    static constexpr const char* LARKWOOD_BUTTON = "larkwood_goto_btn";
    static constexpr const char* GRIBBLE_BUTTON = "gribble_goto_btn";

    ShowcaseCore();

    void init() override { inited(); }
    // Disposes both buttons, then the base.
    void dispose() override;

  private:
    void buttonTapped(CoreTapButton& pressed);

    std::shared_ptr<CoreTapButton> _larkwood, _gribble;
};

}  // namespace tovina
