#pragma once
// The language switch: two toggles, `pl_btn` and `en_btn`, on the library artwork
// "NavigationBottom". Frame 2 of a language button marks the language in force (that button is
// disabled), frame 1 the other one. A tap on the enabled button makes its language current and,
// when a bus is set, sends "langChanged" then "GSE.playSound" "przycisk". The navigation bar and
// the index each place one; it slides like the bar's buttons (start, end, `show`, `tweenTo`).
#include <memory>
#include <optional>

#include "runtime/core/geom.h"
#include "runtime/core/movie_clip.h"

namespace tovina {

class GameDispatcher;
class LanguageVO;
class SimpleTouchButton;
class TwoFrameButton;

class NavigationBottomLeft : public rt::MovieClip {
  public:
    // The library artwork and the program class its symbol names.
    static constexpr const char* CLASS_NAME = "NavigationBottom";
    static constexpr const char* PROGRAM_CLASS = "NavigationBottomLeft";
    // The frame of a language button for the language in force, and for the other one.
    static constexpr int IN_FORCE_FRAME = 2;
    static constexpr int OTHER_FRAME = 1;

    // A new switch made from the artwork of the current class space; nullptr when the artwork is
    // missing or names another class.
    static std::shared_ptr<NavigationBottomLeft> create();

    NavigationBottomLeft();

    // Carried by the artwork, never wired.
    std::shared_ptr<SimpleTouchButton> options_btn;
    std::shared_ptr<TwoFrameButton> pl_btn;
    std::shared_ptr<TwoFrameButton> en_btn;

    rt::Point start;
    rt::Point end;
    // The end point while shown, the start point while hidden; none until `show` is first set.
    std::optional<rt::Point> tweenTo;

    // The bus the switch reports on (write-only in use; nullptr: none).
    void setDispatcher(GameDispatcher* dispatcher) { _dispatcher = dispatcher; }

    // Sets both buttons for the current language.
    void init();

    bool show() const { return _show; }
    // Only changes the target.
    void setShow(bool value);
    // Whole pixels, fractions dropped toward zero.
    void startPosition(double x, double y, bool moveTo = true);
    void endPosition(double x, double y);

    // Nothing to release.
    void dispose() {}

  private:
    void bindChildren();
    using Language = std::shared_ptr<const LanguageVO>;
    void languageHandler(const Language& language);

    GameDispatcher* _dispatcher = nullptr;
    bool _show = true;
};

}  // namespace tovina
