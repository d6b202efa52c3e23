#pragma once
// The screen index: a picture of every screen of the story as a thumbnail with the stars found
// on it, which slides in from above. A tap on a thumbnail chooses that screen (screens missing
// from the demo edition bring up the offer of the full story instead); its buttons switch music,
// narration and language, reset the stars, close the index and reach the store.
//
// The shell makes one index per opening: init, show; it ends with hide and, after "indexHidden",
// dispose. The picture's star slots belong to screens by position (screen i: slots 3i to 3i + 2).
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "game/interfaces/IScreenIndex.h"
#include "runtime/core/display.h"
#include "runtime/core/geom.h"
#include "runtime/core/subscription.h"

namespace rt {
class Loader;
}

namespace tovina {

class CoreTapButton;
class GameDispatcher;
class GameModel;
class NavigationBottomLeft;
class TwoFrameButton;

class ScreenIndex : public rt::Sprite, public IScreenIndex {
  public:
    static constexpr const char* URL_BLOCKED = "assets/index_1152_demo.jpg";
    static constexpr const char* URL_UNBLOCKED = "assets/index_1152_od.jpg";
    // Column and row edges of the thumbnail grid, design coordinates.
    static constexpr std::array<double, 6> POINTS_X = {17, 217, 428, 636, 803, 1006};
    static constexpr std::array<double, 5> POINTS_Y = {23, 183, 328, 495, 662};
    // Top-left corners of the star slots, pixels of the picture; three per thumbnail.
    static constexpr std::array<int, 60> STARS_X = {
        115, 155, 195, 318, 358, 398, 534, 574, 614, 727, 767, 807, 913, 953, 993, 116, 156, 196, 319, 359,
        399, 527, 567, 607, 723, 763, 803, 919, 959, 999, 114, 154, 194, 324, 364, 404, 523, 563, 603, 726,
        766, 806, 917, 957, 997, 117, 157, 197, 314, 354, 394, 515, 555, 595, 721, 761, 801, 917, 957, 997};
    static constexpr std::array<int, 60> STARS_Y = {
        125, 125, 125, 121, 122, 123, 126, 125, 124, 127, 127, 127, 124, 127, 130, 295, 295, 295, 289, 287,
        284, 284, 284, 284, 287, 287, 287, 287, 286, 285, 459, 459, 459, 459, 459, 459, 452, 452, 452, 450,
        450, 450, 450, 449, 448, 618, 618, 616, 622, 623, 623, 619, 619, 619, 616, 616, 616, 613, 613, 613};
    static constexpr rt::Rect BONUS_RECT{22, 668, 190, 100};
    static constexpr int STAR_WIDTH = 40;
    static constexpr int STAR_HEIGHT = 39;
    static constexpr int SLOTS_PER_SCREEN = 3;
    static constexpr double TWEEN_TIME = 0.5;

    // Library classes of the buttons.
    static constexpr const char* MUSIC_BUTTON = "MusicButton";
    static constexpr const char* LECTOR_BUTTON = "LectorButton";
    static constexpr const char* RESET_STARS_BUTTON = "ResetStarsButton";
    static constexpr const char* CLOSE_BUTTON = "CloseIndexButton";
    static constexpr const char* LANGUAGES = "NavigationBottom";
    static constexpr const char* APPSTORE_BUTTON = "AppstoreIndexButton";

    // Button offsets from the picture's top-left corner.
    static constexpr rt::Point MUSIC_OFFSET{887, 680};
    static constexpr rt::Point LECTOR_OFFSET{972, 680};
    static constexpr rt::Point CLOSE_OFFSET{523, 673};
    static constexpr rt::Point LANGUAGES_OFFSET{728, 688};
    static constexpr rt::Point RESET_STARS_OFFSET{311, 683};
    static constexpr rt::Point APPSTORE_OFFSET{422, 672};

    ScreenIndex();
    ~ScreenIndex() override;

    // Keeps both; called by the shell before each show.
    void init(GameModel& model, GameDispatcher& dispatcher) override;
    // Loads the picture and slides the index in.
    void show() override;
    // Slides the index out.
    void hide() override;
    // The chosen entry (the marked one until a choice).
    int newIndexID() const override { return _touchID; }
    // Clears the stars (the confirmed reset sheet): "resetStars" on the bus, the stars stamped
    // again, the reset button slides away.
    void resetStars() override;
    // Stops listening for taps and forgets the model and the bus; what is pending ends with it.
    void dispose() override;

    // The thumbnail's area in design coordinates; BONUS_RECT for entry 20 and above.
    static rt::Rect getThumbRectByID(int entry);
    // The entry under a point in design coordinates, or -1.
    static int entryAt(rt::Point design);

    // Parts, for the shell and tests (null while absent).
    const std::shared_ptr<rt::Bitmap>& image() const { return _image; }
    const std::shared_ptr<rt::Bitmap>& marker() const { return _lapa; }
    const std::shared_ptr<TwoFrameButton>& musicButton() const { return _musicButton; }
    const std::shared_ptr<TwoFrameButton>& lectorButton() const { return _lectorButton; }
    const std::shared_ptr<CoreTapButton>& resetStarsButton() const { return _resetStarsButton; }
    const std::shared_ptr<CoreTapButton>& closeButton() const { return _closeButton; }
    const std::shared_ptr<NavigationBottomLeft>& languages() const { return _languages; }
    const std::shared_ptr<CoreTapButton>& appstoreButton() const { return _appstoreScreenButton; }
    bool buttonsBlocked() const { return _blockButtons; }
    bool listening() const { return static_cast<bool>(_onTap); }

    // The library pictures: the paw marker (64 by 64), and the star strip (a found star at x 0,
    // an empty one at x 40, each 40 by 39). Without the artwork a picture stays empty (with a
    // trace line).
    static constexpr const char* MARKER_CLASS = "IndexMarker";
    static constexpr const char* STARS_CLASS = "IndexStars";
    static std::shared_ptr<rt::BitmapData> lapaPicture();
    static std::shared_ptr<rt::BitmapData> starStripPicture();

  private:
    static std::shared_ptr<rt::BitmapData> libraryPicture(const char* name, int width, int height);
    void onImageLoaded();
    void onImageFailed(const std::string& error);
    void tweenIn();
    void tweenInComplete();
    void tweenOutComplete();
    void stampStars();
    void placeButtons();
    void setSelectionPosition();
    void onTap(rt::Event& e);
    void choose(int entry);
    void musicHandler();
    void lectorHandler();
    void closeHandler();
    void storeHandler();
    void resetStarsHandler();
    void addTapListener();
    void removeTapListener();
    void removeButtons();
    void killTweens();
    void send(const char* type);
    void sendSound(const char* type, const std::string& name, const std::string& group);
    void execute(const char* command, bool withResult = false);
    template <class T>
    std::shared_ptr<T> makeButton(const char* className, rt::Point offset);

    std::shared_ptr<rt::Bitmap> _lapa;
    std::unique_ptr<rt::Loader> _imageLoader;
    std::shared_ptr<rt::Bitmap> _image;
    rt::Point _touchPoint;
    int _touchID = -1;
    int _maxTouchPointID = 20;
    bool _showTouchPoint = false;
    std::shared_ptr<TwoFrameButton> _musicButton;
    std::shared_ptr<TwoFrameButton> _lectorButton;
    std::shared_ptr<CoreTapButton> _resetStarsButton;
    std::shared_ptr<CoreTapButton> _closeButton;
    bool _blockButtons = false;
    std::shared_ptr<NavigationBottomLeft> _languages;
    std::shared_ptr<CoreTapButton> _appstoreScreenButton;
    GameDispatcher* _dispatcher = nullptr;
    GameModel* _model = nullptr;
    rt::Rect _starBitmapRect{0, 0, STAR_WIDTH, STAR_HEIGHT};

    // The loaded picture (the source of every fresh copy), and whether the index slides out.
    std::shared_ptr<rt::BitmapData> _loaded;
    bool _hiding = false;
    rt::Subscription _onTap;
    rt::Subscriptions _subs;  // the picture's load, next-frame calls and the slides, until disposed
};

}  // namespace tovina
