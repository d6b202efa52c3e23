#pragma once
// The showcase button of the navigation bar (library artwork "ShowcaseBTN"): a tap sends
// "showScreen" with the showcase's id (4) on the bus, then "GSE.playSound" "przycisk". It slides
// like the bar's buttons, but `show` only changes the target, never the button's input.
#include <memory>
#include <optional>

#include "game/view/buttons/CoreTapButton.h"
#include "runtime/core/geom.h"

namespace tovina {

class ShowcaseButton : public CoreTapButton {
  public:
    static constexpr const char* CLASS_NAME = "ShowcaseBTN";
    static constexpr const char* PROGRAM_CLASS = "ShowcaseButton";

    // A new button made from the artwork of the current class space; nullptr when it is missing
    // or names another class.
    static std::shared_ptr<ShowcaseButton> create();

    ShowcaseButton() = default;

    rt::Point start;
    rt::Point end;
    // The end point while shown, the start point while hidden; none until `show` is first set.
    std::optional<rt::Point> tweenTo;

    bool show() const { return _show; }
    void setShow(bool value);
    // Whole pixels, fractions dropped toward zero.
    void startPosition(double x, double y, bool moveTo = true);
    void endPosition(double x, double y);

  protected:
    void onTap(rt::Event& e) override;

  private:
    bool _show = true;
};

}  // namespace tovina
