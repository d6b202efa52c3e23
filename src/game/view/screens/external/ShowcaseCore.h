#pragma once
// The showcase screen, external screen 4 (stand-in): ready as soon as `init` runs. Made without
// artwork, it draws a captioned box of the design size.
#include <cstdint>
#include <string>

#include "game/view/ScreenCore.h"

namespace tovina {

class ShowcaseCore : public ScreenCore {
  public:
    static constexpr const char* CLASS_NAME = "ShowcaseCore";
    // The library symbol, the model's default `showcase`.
    static constexpr const char* SYMBOL_NAME = "Showcase";

    ShowcaseCore();

    void init() override { inited(); }

    // Registers "ShowcaseCore" and "Showcase" in the class space (once per process).
    static void registerClasses();

    // The look of a stand-in screen: a box of the design size in `color` with `title` on it.
    static void drawStandIn(rt::Sprite& screen, std::uint32_t color, const std::string& title);
};

}  // namespace tovina
