#pragma once
// The credits, external screen 3: a background picture, a picture on top and a long text picture
// that scrolls upwards without end through a window at the top of the screen (with a tab under
// it). The child can drag the text and fling it; a fling slows by FRICTION each frame and falls
// back to the automatic scroll of 60 pixels a second. Three buttons ask the device layer for the
// rating page and two social pages.
//
// It reports its initialisation on the frame after its two pictures have settled; the text picture
// is requested only after the slide-in (start), in the current language, and again after a
// language change. A drag in progress ends when the screen is frozen or released.
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "game/interfaces/IFrameUpdatable.h"
#include "game/interfaces/IVO.h"
#include "game/view/ScreenCore.h"
#include "runtime/core/subscription.h"

namespace rt {
class Bitmap;
class LoadQueue;
class Loader;
class MouseEvent;
class Shape;
}  // namespace rt

namespace tovina {

class CoreTapButton;

class CreditsCore : public ScreenCore, public IFrameUpdatable {
  public:
    static constexpr const char* CLASS_NAME = "CreditsCore";
    // The library symbol, the model's default `credits`.
    static constexpr const char* SYMBOL_NAME = "Credits";
    static constexpr double FRICTION = 0.9;
    // The window is the screen height less this.
    static constexpr double WINDOW_MARGIN = 140;

    CreditsCore();
    ~CreditsCore() override;

    std::string url_credits = "assets/credits/credits_1";
    std::string url_background = "assets/credits/credits_2.jpg";
    std::string url_top = "assets/credits/credits_3.png";

    void init() override;
    void start() override;
    void freeze() override;
    void restore() override;
    void dispose() override;
    void frameUpdate() override;
    std::shared_ptr<IVO> getUpdateVO(const std::string& /*type*/) const { return nullptr; }

    static double fastABS(double n) { return n < 0 ? -n : n; }
    // The file of the text picture for the current language and device.
    std::string textURL() const;

    // What the screen stands at (read by tests).
    double scrollPosition() const { return _position; }
    double scrollStep() const { return _scrollStep; }
    double velocity() const { return _velocity; }
    double windowHeight() const { return _windowHeight; }
    bool dragging() const { return _dragging; }
    int touchID() const { return _touchID; }
    const std::shared_ptr<rt::Bitmap>& textBitmap() const { return _text; }
    const std::shared_ptr<rt::Shape>& textMask() const { return _mask; }
    bool scrolling() const { return static_cast<bool>(_ticker); }

  private:
    void imagesLoaded();
    void loadText();
    void textLoaded();
    void textFailed(const std::string& error);
    void removeText();
    void redraw();
    void langChanged();
    void pressHandler(rt::Event& e);
    void moveHandler(rt::Event& e);
    void releaseHandler(rt::Event& e);
    void endDrag();
    void listenForPresses();
    void scroll(bool on);
    void command(const char* name);
    std::shared_ptr<CoreTapButton> button(const char* name) const;

    std::unique_ptr<rt::LoadQueue> _queue;
    std::unique_ptr<rt::Loader> _textLoader;
    std::shared_ptr<rt::Bitmap> _bg, _top, _text;
    std::shared_ptr<rt::Shape> _mask;
    double _textWidth = 0, _textHeight = 0;
    double _windowHeight = 0;
    double _position = 0;
    double _scrollStep = 1;
    bool _dragging = false;
    int _touchID = -1;
    double _lastY = 0;
    double _velocity = std::numeric_limits<double>::quiet_NaN();
    double _prevY = std::numeric_limits<double>::quiet_NaN();
    bool _textRequested = false;
    bool _frozen = false;

    rt::Subscription _lang, _ticker, _press, _move, _release;
};

}  // namespace tovina
