#pragma once
// A code-built button with a skin made from a library class, an active look (opacity 1 or 0.3)
// and start and end positions for sliding in and out. An inactive button never acts.
#include <functional>
#include <memory>
#include <optional>

#include "game/view/buttons/CoreTapButton.h"
#include "runtime/core/geom.h"

namespace tovina {

class SimpleTouchButton : public CoreTapButton {
  public:
    using SkinClass = std::function<std::shared_ptr<rt::DisplayObject>()>;

    SimpleTouchButton() = default;

    rt::Point start;
    rt::Point end;
    // Where the owner slides the button; none until `show` is first set.
    std::optional<rt::Point> tweenTo;

    bool show() const { return _show; }
    // True: `tweenTo` = `end`, active; false: `tweenTo` = `start`, inactive.
    void setShow(bool value);
    // Replaces the skin with a new instance of the class.
    void setSkinClass(const SkinClass& skinClass);
    const std::shared_ptr<rt::DisplayObject>& skinClip() const { return skin_; }

    // Whole pixels, fractions dropped toward zero.
    void startPosition(double x, double y, bool moveTo = true);
    void endPosition(double x, double y);

    // Writes `dispatch`, the look, and starts or ends listening on a change.
    void setActive(bool value) override;
    bool active() const { return _active; }

  protected:
    void onAddedToStage(rt::Event& e) override;
    void onRemovedFromStage(rt::Event& e) override;
    bool acceptsInput() const override { return _enabled && _active; }

    bool _active = false;

  private:
    std::shared_ptr<rt::DisplayObject> skin_;
    bool _show = true;
};

}  // namespace tovina
