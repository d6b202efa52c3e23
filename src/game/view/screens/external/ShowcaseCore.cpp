#include "game/view/screens/external/ShowcaseCore.h"

#include "game/model/ScreenSize.h"
#include "runtime/core/runtime.h"
#include "runtime/movie/class_space.h"

namespace tovina {

ShowcaseCore::ShowcaseCore() {
    if (numChildren() == 0) drawStandIn(*this, 0x5B3A6E, "Showcase");
}

void ShowcaseCore::registerClasses() {
    for (const char* name : {CLASS_NAME, SYMBOL_NAME})
        if (!rt::ClassSpace::isProgramClass(name)) rt::ClassSpace::registerProgramClass<ShowcaseCore>(name);
}

void ShowcaseCore::drawStandIn(rt::Sprite& screen, std::uint32_t color, const std::string& title) {
    rt::Graphics& g = screen.graphics();
    g.beginFill(color);
    g.drawRect(0, 0, ScreenSize::DEFAULT_WIDTH, ScreenSize::DEFAULT_HEIGHT);
    g.endFill();
    auto caption = rt::make<rt::TextField>();
    caption->setBox(ScreenSize::DEFAULT_WIDTH, 80);
    caption->setFontSize(48);
    caption->setTextColor(0xFFFFFF);
    caption->setAlign(rt::TextAlign::Center);
    caption->setText(title);
    caption->setY(ScreenSize::DEFAULT_HEIGHT / 2 - 40);
    caption->setMouseEnabled(false);
    screen.addChild(caption);
}

}  // namespace tovina
