#pragma once
// Story screen 17, the dome-cracking game. Every press on the screen cracks the glass there, or
// deepens a crack within 110 units, and pushes the progress bar. A full bar shatters the dome into
// sixteen pieces; the child knocks them out, and after the last one the three characters fly up
// out of the picture and a bear animation takes their place. After that the game takes no presses.
//
// The screen hears every press in the capture phase of its parent (the story layer once the screen
// controller has set it), so clips that react themselves still count. Its three sounds are the
// movie's own, played through the platform's audio outside the sound controller.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/view/ScreenCore.h"

namespace rt {
class Sound;
class SoundChannel;
}  // namespace rt

namespace tovina {

class Crack_17;
class CrackFull_17;
class PostepClip_17;

class GameScreen_17 : public ScreenCore {
  public:
    static constexpr const char* CLASS_NAME = "GameScreen_17";
    static constexpr std::size_t MAX_CRACKS = 5;
    static constexpr const char* CRACK = "s17_pekniecie";
    static constexpr const char* CRACK_FULL = "s17_pekniecie_full";
    static constexpr const char* BEAR = "s17_misAnimacja";
    static constexpr const char* PUNCH_SOUND = "s17_KloszPunchSND";
    static constexpr const char* BREAK_SOUND = "s17_KloszBreakSND";
    static constexpr const char* PIECE_SOUND = "s17_MalePeknieciaSND";
    static constexpr double DOME_HALF_WIDTH = 654.5;
    static constexpr double FLIGHT_TIME = 2;  // s
    // `_state`: cracking the dome, then knocking out the pieces of the shattered one.
    static constexpr int CRACKING = 0;
    static constexpr int SHATTERED = 1;
    // What a press gives the bar's `step`.
    static constexpr double PRESS_STEP = 9;
    // Where the bear animation stands.
    static constexpr double BEAR_X = 100;
    static constexpr double BEAR_Y = 210;

    GameScreen_17();
    ~GameScreen_17() override;

    void start() override;
    void setScreenParent(rt::DisplayObjectContainer* parent) override;
    void dispose() override;

    int state() const { return _state; }
    const std::vector<std::shared_ptr<Crack_17>>& cracks() const { return _cracks; }
    const std::vector<std::shared_ptr<Crack_17>>& spareCracks() const { return _tmpCracks; }
    const std::shared_ptr<rt::Sprite>& cracksContainer() const { return _cracksContainer; }
    const std::shared_ptr<CrackFull_17>& bigCrack() const { return _bigCrack; }
    const std::shared_ptr<PostepClip_17>& bar() const { return _postep; }
    const std::shared_ptr<rt::MovieClip>& bear() const { return _mis; }
    bool punchPlaying() const { return static_cast<bool>(_sndPunch); }
    bool listening() const { return static_cast<bool>(_press); }

  private:
    void onPress(rt::Event& e);
    void addNewCrack(int x, int y);
    void killCrack(Crack_17& crack, bool search = true);
    void finished();
    void usunPostaci();
    void pokazMisia();
    // Puts `o` into the bar's parent directly below the bar (on top of the screen's parent when
    // there is no bar).
    void insertBelowBar(const std::shared_ptr<rt::DisplayObject>& o);
    void loadSound(const std::string& name);
    std::shared_ptr<rt::SoundChannel> playSound(const std::string& name);
    void disposeCracks();

    int _state = CRACKING;
    bool _over = false;  // the bear is out: presses no longer reach the game
    std::vector<std::shared_ptr<Crack_17>> _cracks;
    std::vector<std::shared_ptr<Crack_17>> _tmpCracks;
    std::shared_ptr<rt::Sprite> _cracksContainer;
    std::shared_ptr<CrackFull_17> _bigCrack;
    std::shared_ptr<PostepClip_17> _postep;
    std::shared_ptr<rt::DisplayObject> _warstwa1, _warstwa2, _warstwa3;
    std::shared_ptr<rt::DisplayObjectContainer> _postaci;
    std::shared_ptr<rt::MovieClip> _mis;
    std::shared_ptr<rt::SoundChannel> _sndPunch;
    std::map<std::string, std::shared_ptr<rt::Sound>> _sounds;
    rt::Subscription _press;
};

}  // namespace tovina
