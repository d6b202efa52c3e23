#pragma once
// The frogs memory game (external screen 1). Eight frogs sing one note each; held in free play,
// a frog sings. The play button starts a game of four levels of 3, 4, 5 and 6 notes: the game
// sings the level's sequence, the child presses the frogs in the same order; a wrong press sings
// the level again, the last level won plays the victory clip and, 1500 ms later, awards star 2 of
// the screen below. The panel's close button ends a game at any moment.
#include <array>
#include <memory>
#include <vector>

#include "game/utils/FunctionSequence.h"
#include "game/view/ScreenCore.h"
#include "runtime/core/runtime.h"
#include "runtime/core/subscription.h"
#include "runtime/tween/tweens.h"

namespace tovina {

class ClickAndHold;
class CoreTapButton;
class FrogButton;
class FrogsFeedback;
class GamePanel_02a;

class Frogs : public ScreenCore {
  public:
    static constexpr const char* CLASS_NAME = "Frogs";
    static constexpr const char* QUESTION_SYMBOL = "GameQuestion_02a";
    static constexpr const char* PANEL_SYMBOL = "s02_GamePanel";
    static constexpr const char* FEEDBACK_SYMBOL = "FrogsFeedback_02a";

    enum class State { STATE_FROGS, STATE_GAME };
    static constexpr int FROGS = 8;
    static constexpr int LEVELS = 4;
    static constexpr int ROWS = 10;
    static constexpr int STAR_ID = 2;

    static constexpr double SLIDE_TIME = 0.5;        // s, every slide
    static constexpr double FIRST_DELAY = 0.5;       // s before the first demonstration
    static constexpr double REPLAY_DELAY = 1.5;      // s before a level is sung again
    static constexpr double NEXT_LEVEL_DELAY = 2.5;  // s before the next level
    static constexpr double NOTE_TIME = 1.0;         // s a demonstrated note sings
    static constexpr double NOTE_PAUSE = 0.5;        // s after it
    static constexpr double STOP_AFTER_MS = 1000;    // a pressed frog's song; the last note's wait
    static constexpr double STAR_AFTER_MS = 1500;

    // The sequences of the four levels: ten rows each, frog numbers 1 to 8.
    static const std::array<std::array<int, 3>, ROWS> SEQUENCE_1;
    static const std::array<std::array<int, 4>, ROWS> SEQUENCE_2;
    static const std::array<std::array<int, 5>, ROWS> SEQUENCE_3;
    static const std::array<std::array<int, 6>, ROWS> SEQUENCE_4;

    Frogs();

    void dispose() override;

    State state() const { return _state; }
    // The drawn sequences of the current game, one per level.
    const std::array<std::vector<int>, LEVELS>& sequences() const { return _sequence; }
    int level() const { return _currentSequenceIndex; }
    int noteToPress() const { return _currentFrogTouchIndex; }
    bool demonstrating() const { return static_cast<bool>(_frogsSequence); }
    // The frog named "frog_" + number, or nullptr.
    std::shared_ptr<FrogButton> frog(int number) const;
    const std::shared_ptr<rt::DisplayObject>& question() const { return _question; }
    const std::shared_ptr<GamePanel_02a>& panel() const { return _panel; }
    const std::shared_ptr<FrogsFeedback>& feedback() const { return _feedback; }
    const std::shared_ptr<CoreTapButton>& playButton() const { return _playBtn; }

  private:
    void playGameHandler();
    void questionTweenIn();
    void startGame();
    void randomize();
    void questionTweenOut();
    void startSequence(double delay = FIRST_DELAY);
    void startSound();
    void stopSound();
    void sequenceCompleted();
    void frogTouchBeginHandler(ClickAndHold& frog);
    void sequenceFinished();
    void gameCompleted();
    void getStar();
    void stopGame();
    void removePanel(const std::shared_ptr<GamePanel_02a>& panel);
    void removeFeedback(const std::shared_ptr<FrogsFeedback>& feedback);
    void removeQuestion();
    void setFrogsEnabled(bool value);
    void setFrogsDispatch(bool value);
    void hushFrogs();
    void stopSingingFrog();
    void disposeSequence();
    void slideY(const std::shared_ptr<rt::DisplayObject>& target, double y, std::function<void()> done = {});
    void sound(const char* name, const char* group);

    State _state = State::STATE_FROGS;
    std::shared_ptr<CoreTapButton> _playBtn;
    std::array<std::shared_ptr<FrogButton>, FROGS> _frogs{};
    std::array<std::vector<int>, LEVELS> _sequence{};
    std::vector<int> _currentSequence;
    int _currentSequenceIndex = 0;
    int _currentFrogIndex = 0;
    int _currentFrogTouchIndex = 0;
    std::unique_ptr<FunctionSequence> _frogsSequence;
    std::shared_ptr<FrogButton> _currentFrogPlaying;
    rt::Timeout _sequenceTimeout;
    std::shared_ptr<rt::DisplayObject> _question;
    std::shared_ptr<GamePanel_02a> _panel;
    std::shared_ptr<FrogsFeedback> _feedback;
    rt::Subscription _pressToStart, _onClose;
};

}  // namespace tovina
