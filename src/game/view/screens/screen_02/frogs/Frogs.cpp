/*
 * Plays a repeat-the-melody game on eight frogs, moving between free play and a game by way of
 * `_state`. The play button brings in a prompt, a press starts the game, and each level alternates
 * between a timed demonstration and the child's presses. `_currentSequenceIndex` is the level,
 * while separate indexes track the note being sung and the note awaited; both must be 0 before a
 * demonstration begins. Frogs are disabled from the prompt until the first demonstration ends, and
 * again whenever the game sings or waits. A win, like the panel's close event, ends in `stopGame`,
 * which restores free play.
 */
#include "game/view/screens/screen_02/frogs/Frogs.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/events/GameDispatcher.h"
#include "game/events/GameSoundEvent.h"
#include "game/events/StarEvent.h"
#include "game/model/ScreenSize.h"
#include "game/model/StarsParam.h"
#include "game/params/InteractiveParams.h"
#include "game/utils/RandomSource.h"
#include "game/view/buttons/CoreTapButton.h"
#include "game/view/screens/screen_02/frogs/FrogButton.h"
#include "game/view/screens/screen_02/frogs/FrogsFeedback.h"
#include "game/view/screens/screen_02/frogs/GamePanel_02a.h"
#include "runtime/core/trace.h"
#include "runtime/movie/class_space.h"

namespace tovina {

// The numbers are frog numbers counted from 1, as `frog()` expects, not array indexes. A frog may
// repeat within a row, as in 8, 8, 8.
const std::array<std::array<int, 3>, Frogs::ROWS> Frogs::SEQUENCE_1 = {{{2, 5, 1},
                                                                        {3, 7, 4},
                                                                        {7, 5, 8},
                                                                        {4, 1, 6},
                                                                        {1, 2, 3},
                                                                        {5, 6, 7},
                                                                        {4, 3, 2},
                                                                        {1, 4, 7},
                                                                        {8, 8, 8},
                                                                        {1, 1, 2}}};
const std::array<std::array<int, 4>, Frogs::ROWS> Frogs::SEQUENCE_2 = {{{4, 2, 8, 6},
                                                                        {3, 1, 7, 5},
                                                                        {5, 3, 6, 2},
                                                                        {8, 5, 7, 6},
                                                                        {7, 3, 2, 6},
                                                                        {6, 2, 6, 2},
                                                                        {5, 1, 4, 8},
                                                                        {4, 3, 2, 1},
                                                                        {2, 4, 5, 3},
                                                                        {3, 8, 6, 2}}};
const std::array<std::array<int, 5>, Frogs::ROWS> Frogs::SEQUENCE_3 = {{{4, 2, 5, 8, 6},
                                                                        {5, 2, 8, 5, 2},
                                                                        {7, 7, 7, 3, 8},
                                                                        {6, 8, 3, 1, 2},
                                                                        {5, 3, 3, 8, 7},
                                                                        {1, 4, 6, 4, 8},
                                                                        {2, 8, 4, 8, 1},
                                                                        {3, 5, 1, 1, 3},
                                                                        {8, 1, 2, 6, 8},
                                                                        {7, 2, 5, 1, 2}}};
const std::array<std::array<int, 6>, Frogs::ROWS> Frogs::SEQUENCE_4 = {{{5, 6, 1, 2, 7, 3},
                                                                        {5, 2, 3, 7, 4, 1},
                                                                        {8, 3, 1, 5, 7, 1},
                                                                        {4, 6, 2, 8, 6, 4},
                                                                        {8, 6, 7, 1, 3, 2},
                                                                        {6, 3, 8, 3, 5, 3},
                                                                        {2, 4, 2, 4, 8, 3},
                                                                        {3, 7, 5, 3, 8, 4},
                                                                        {4, 2, 6, 1, 7, 4},
                                                                        {1, 7, 3, 5, 1, 2}}};

namespace {

// A row index drawn as int(random * 10).
int drawRow() {
    const int row = static_cast<int>(std::floor(RandomSource::random() * Frogs::ROWS));
    // A draw of 0.73 gives row 7. The clamp covers a draw of exactly 1, which would give 10, one
    // past the last row.
    return std::clamp(row, 0, Frogs::ROWS - 1);
}

// The tables differ in row length, so each needs its own instantiation; copying to a vector lets
// levels of 3 to 6 notes share one array type.
template <std::size_t N>
std::vector<int> rowOf(const std::array<std::array<int, N>, Frogs::ROWS>& table, int row) {
    const auto& r = table[std::size_t(row)];
    return std::vector<int>(r.begin(), r.end());
}

}  // namespace

Frogs::Frogs() {
    _playBtn = child<CoreTapButton>("play_btn");
    if (_playBtn) _playBtn->onTapFunction = _subs.bind([this](CoreTapButton&) { playGameHandler(); });
    for (int k = 1; k <= FROGS; ++k) {
        auto frog = child<FrogButton>("frog_" + std::to_string(k));
        if (!frog) {
            rt::trace("Frogs: no frog_" + std::to_string(k));
            // A missing frog leaves its slot null, and the loops over `_frogs` skip it.
            continue;
        }
        // The id equals the number used in the sequences, so a press can be compared with the
        // awaited note directly.
        frog->id = k;
        frog->touchBegin = _subs.bind([this](ClickAndHold& f) { frogTouchBeginHandler(f); });
        _frogs[std::size_t(k - 1)] = frog;
    }
}

std::shared_ptr<FrogButton> Frogs::frog(int number) const {
    // Numbers outside 1 to 8 give null, as does a frog that was not found, so callers have to
    // check the result.
    return number >= 1 && number <= FROGS ? _frogs[std::size_t(number - 1)] : nullptr;
}

// ---- the prompt -------------------------------------------------------------------------------

void Frogs::playGameHandler() {
    if (_question) return;  // the prompt is up already
    // From here on a press is meant for the prompt, so the frogs stay disabled until the first
    // demonstration has finished.
    setFrogsEnabled(false);
    if (auto* space = rt::ClassSpace::current()) _question = space->instantiate(QUESTION_SYMBOL);
    if (!_question) {
        rt::trace(std::string("Frogs: no prompt (") + QUESTION_SYMBOL + "); the game starts at once");
        if (_playBtn) _playBtn->setEnabled(false);
        // Without a prompt there is no slide to wait for, so the next step is called directly; it
        // still waits for a press before `startGame`.
        questionTweenIn();
        return;
    }
    _question->setX(ScreenSize::center().x - ScreenSize::position().x);
    _question->setY(ScreenSize::scaledHeight() + _question->height() / 2);
    addChild(_question);
    if (_playBtn) _playBtn->setEnabled(false);
    slideY(_question, ScreenSize::center().y, [this] { questionTweenIn(); });
    if (_playBtn) slideY(_playBtn, ScreenSize::scaledHeight());
}

void Frogs::questionTweenIn() {
    // Listening begins only once the prompt has arrived, so a press during its slide does not
    // start the game.
    _pressToStart = listen(InteractiveParams::classState().DOWN, [this](rt::Event&) { startGame(); });
    // The button leaves the display list, but `_playBtn` still owns it, and `stopGame` adds it
    // back.
    if (_playBtn && _playBtn->parent()) _playBtn->parent()->removeChild(_playBtn.get());
}

void Frogs::startGame() {
    // Dropping the subscription first makes one press start one game.
    _pressToStart.reset();
    randomize();
    _state = State::STATE_GAME;
    _currentSequenceIndex = _currentFrogIndex = _currentFrogTouchIndex = 0;
    if (_panel) removePanel(_panel);  // one still sliding out
    if (auto* space = rt::ClassSpace::current()) _panel = space->instantiateAs<GamePanel_02a>(PANEL_SYMBOL);
    if (_panel) {
        _panel->setX(ScreenSize::center().x - ScreenSize::position().x);
        _panel->setY(ScreenSize::scaledHeight() + _panel->height());
        _panel->setEtap(0);
        _onClose = _panel->listen(GamePanel_02a::CLOSE_PANEL, [this](rt::Event&) {
            // After `stopGame` the panel still slides out for a while; the state check ignores a
            // close event that arrives then.
            if (_state == State::STATE_GAME) stopGame();
        });
        addChild(_panel);
        slideY(_panel, ScreenSize::scaledHeight());
    } else {
        rt::trace(std::string("Frogs: no panel (") + PANEL_SYMBOL + ")");
    }
    if (_question)
        slideY(_question, ScreenSize::scaledHeight() + _question->height() / 2,
               [this] { questionTweenOut(); });
    else
        questionTweenOut();
}

void Frogs::randomize() {
    // All four levels are drawn up front and independently, so a level replayed after a mistake
    // has the same notes.
    _sequence[0] = rowOf(SEQUENCE_1, drawRow());
    _sequence[1] = rowOf(SEQUENCE_2, drawRow());
    _sequence[2] = rowOf(SEQUENCE_3, drawRow());
    _sequence[3] = rowOf(SEQUENCE_4, drawRow());
}

void Frogs::questionTweenOut() {
    removeQuestion();
    // The panel may have been closed while the prompt slid away.
    if (_state == State::STATE_GAME) startSequence(FIRST_DELAY);
}

void Frogs::removeQuestion() {
    if (!_question) return;
    // The prompt may be removed in the middle of a slide, as in `dispose`, so its tweens are ended
    // before it is let go.
    rt::Tweens::instance().killTweensOf(_question.get());
    if (_question->parent()) _question->parent()->removeChild(_question.get());
    // Clearing the field also lets `playGameHandler` open a prompt again.
    _question.reset();
}

// ---- the demonstration ------------------------------------------------------------------------

void Frogs::startSequence(double delay) {
    // An earlier demonstration is ended first, so two never advance `_currentFrogIndex` together.
    disposeSequence();
    if (_currentSequenceIndex < 0 || _currentSequenceIndex >= LEVELS) return;
    _currentSequence = _sequence[std::size_t(_currentSequenceIndex)];
    _frogsSequence = std::make_unique<FunctionSequence>();
    _frogsSequence->startDelay = delay;
    for (std::size_t i = 0; i < _currentSequence.size(); ++i) {
        // Each note adds a singing step and a pause, 1.5 s together, so level one's three notes
        // take 4.5 s and level four's six take 9 s, plus the start delay.
        _frogsSequence->add([this] { startSound(); }, NOTE_TIME);
        _frogsSequence->add([this] { stopSound(); }, NOTE_PAUSE);
    }
    _frogsSequence->onComplete = [this] { sequenceCompleted(); };
    _frogsSequence->start();
}

void Frogs::startSound() {
    stopSingingFrog();
    if (_currentFrogIndex < 0 || _currentFrogIndex >= int(_currentSequence.size())) return;
    // A missing frog gives null here: the note stays silent, but the index still moves on and the
    // rhythm is kept.
    _currentFrogPlaying = frog(_currentSequence[std::size_t(_currentFrogIndex)]);
    ++_currentFrogIndex;
    if (_currentFrogPlaying) _currentFrogPlaying->sing();
}

void Frogs::stopSound() {
    if (_currentFrogPlaying) _currentFrogPlaying->stopTouch();
}

void Frogs::sequenceCompleted() {
    disposeSequence();
    setFrogsEnabled(true);
    // The frogs keep `dispatch` off for the rest of the game; `stopGame` turns it back on.
    setFrogsDispatch(false);
}

// ---- the child's turn -------------------------------------------------------------------------

void Frogs::frogTouchBeginHandler(ClickAndHold& pressed) {
    // In free play the press has no meaning for the game, so nothing is compared or counted.
    if (_state != State::STATE_GAME) return;
    if (_currentFrogTouchIndex < 0 || _currentFrogTouchIndex >= int(_currentSequence.size())) return;
    std::shared_ptr<FrogButton> frog = this->frog(pressed.id);
    if (!frog || frog.get() != &pressed) return;
    if (frog->id == _currentSequence[std::size_t(_currentFrogTouchIndex)]) {
        _currentFrogPlaying = frog;
        frog->sing();
        // For the level 2, 5, 1, presses of 2 and 5 move the index to 1 and then 2. The press of 1
        // arrives at index 2, the last, and completes the level.
        if (_currentFrogTouchIndex == int(_currentSequence.size()) - 1) {
            setFrogsEnabled(false);
            // The last frog gets no stop timer of its own; `sequenceFinished` silences it through
            // `_currentFrogPlaying` when this wait ends.
            _sequenceTimeout.start(STOP_AFTER_MS, [this] { sequenceFinished(); });
        } else {
            // The frog carries its own timer because the child may press the next one sooner,
            // which overwrites `_currentFrogPlaying` while this one still sings.
            frog->stopLater(STOP_AFTER_MS);
            ++_currentFrogTouchIndex;
        }
        return;
    }
    setFrogsEnabled(false);
    _currentFrogIndex = 0;
    // A mistake costs the whole level's progress but not the level: after 2 and a wrong 4, the
    // child hears 2, 5, 1 again and begins with 2.
    _currentFrogTouchIndex = 0;
    frog->error();
    sound("error", "default");
    startSequence(REPLAY_DELAY);
}

void Frogs::sequenceFinished() {
    stopSingingFrog();
    ++_currentSequenceIndex;
    _currentFrogIndex = 0;
    _currentFrogTouchIndex = 0;
    // The index has already moved on, so it now equals the number of levels won; at 4 there is no
    // sequence left to start.
    if (_currentSequenceIndex >= LEVELS) {
        if (_panel) _panel->setEtap(LEVELS);
        gameCompleted();
        return;
    }
    sound("good", "feedbacks");
    if (_panel) _panel->setEtap(_currentSequenceIndex);
    startSequence(NEXT_LEVEL_DELAY);
}

void Frogs::gameCompleted() {
    sound("victory", "default");
    if (_feedback) removeFeedback(_feedback);  // an earlier one still playing
    if (auto* space = rt::ClassSpace::current())
        _feedback = space->instantiateAs<FrogsFeedback>(FEEDBACK_SYMBOL);
    if (_feedback) {
        _feedback->setX(ScreenSize::scaledWidth() - ScreenSize::marginX() - ScreenSize::position().x);
        _feedback->setY(ScreenSize::scaledHeight() - ScreenSize::marginY());
        // The clip stores this callback, so an owning pointer inside it would keep the clip alive
        // forever. The callback passes its own clip on, because `_feedback` may hold a later one
        // by then.
        std::weak_ptr<FrogsFeedback> clip = _feedback;
        _feedback->onFinish = _subs.bind([this, clip] {
            if (auto c = clip.lock()) removeFeedback(c);
        });
        addChild(_feedback);
        _feedback->playFrame();
    } else {
        rt::trace(std::string("Frogs: no victory clip (") + FEEDBACK_SYMBOL + ")");
    }
    // This timer also serves the wait after a level's last note. The two never overlap, and the
    // one cancel in `stopGame` covers both.
    _sequenceTimeout.start(STAR_AFTER_MS, [this] { getStar(); });
}

void Frogs::getStar() {
    const std::vector<int>* stars = StarsParam::stars();
    // Index 2 needs at least three entries. A star whose entry is no longer 0 sends no event, but
    // the game still ends below.
    if (stars && stars->size() > std::size_t(STAR_ID) && (*stars)[STAR_ID] == 0) {
        StarEvent e(StarEvent::STAR_SELECTED, STAR_ID);
        GameDispatcher::getInstance().dispatchEvent(e);
    }
    stopGame();
}

void Frogs::stopGame() {
    disposeSequence();
    stopSingingFrog();
    _sequenceTimeout.cancel();
    _pressToStart.reset();
    if (_playBtn) {
        addChild(_playBtn);
        _playBtn->setEnabled(true);
        slideY(_playBtn, ScreenSize::scaledHeight() - _playBtn->height());
    }
    if (_panel) {
        // A new game can replace `_panel` before this slide ends, so the callback remembers which
        // panel it belongs to without keeping it alive.
        std::weak_ptr<GamePanel_02a> panel = _panel;
        slideY(_panel, ScreenSize::scaledHeight() + _panel->height(), [this, panel] {
            if (auto p = panel.lock()) removePanel(p);
        });
    }
    setFrogsEnabled(true);
    // A prompt still sliding away checks this state when it finishes and then starts no
    // demonstration.
    _state = State::STATE_FROGS;
    hushFrogs();
    setFrogsDispatch(true);
}

void Frogs::removePanel(const std::shared_ptr<GamePanel_02a>& panel) {
    if (!panel) return;
    if (panel->parent()) panel->parent()->removeChild(panel.get());
    // The argument may be a reference to `_panel` itself, so the reset comes last; after it the
    // parameter can be null too. When another panel is passed, the current one keeps its close
    // listener.
    if (panel == _panel) {
        _onClose.reset();
        _panel.reset();
    }
}

void Frogs::removeFeedback(const std::shared_ptr<FrogsFeedback>& feedback) {
    if (!feedback) return;
    if (feedback->parent()) feedback->parent()->removeChild(feedback.get());
    // `destroy` must come before the reset below, since `feedback` may refer to the `_feedback`
    // field.
    feedback->destroy();
    if (feedback == _feedback) _feedback.reset();
}

// ---- helpers ----------------------------------------------------------------------------------

void Frogs::setFrogsEnabled(bool value) {
    for (auto& frog : _frogs)
        if (frog) frog->setEnabled(value);
}

void Frogs::setFrogsDispatch(bool value) {
    for (auto& frog : _frogs)
        if (frog) frog->dispatch = value;
}

void Frogs::hushFrogs() {
    // A frog whose stop timer is cancelled would sing on: it stops now.
    for (auto& frog : _frogs)
        if (frog) frog->hush();
}

void Frogs::stopSingingFrog() {
    if (!_currentFrogPlaying) return;
    // The field is emptied before `stopTouch` runs, so the frog is no longer recorded as playing
    // while it stops.
    auto frog = std::move(_currentFrogPlaying);
    _currentFrogPlaying.reset();
    frog->stopTouch();
}

void Frogs::disposeSequence() {
    if (!_frogsSequence) return;
    // Moving the sequence out first makes `demonstrating()` false and turns a nested call into a
    // no-op while `dispose` runs.
    auto sequence = std::move(_frogsSequence);
    sequence->dispose();
}

void Frogs::slideY(const std::shared_ptr<rt::DisplayObject>& target, double y, std::function<void()> done) {
    if (!target) return;
    // Only one slide may drive y at a time: a panel closed while still sliding in would otherwise
    // be pulled both ways. Tweens of other properties go on.
    rt::Tweens::instance().killTweensOf(target.get(), rt::Prop::Y);
    rt::TweenOptions o;
    o.ease = rt::Ease::QuadOut;
    o.onComplete = std::move(done);
    rt::Tweens::instance().to(_subs, target, SLIDE_TIME, {{rt::Prop::Y, y}}, std::move(o));
}

void Frogs::sound(const char* name, const char* group) {
    GameSoundEvent e(GameSoundEvent::PLAY_SOUND, name, group);
    GameDispatcher::getInstance().dispatchEvent(e);
}

void Frogs::dispose() {
    // The timer goes first, so neither `sequenceFinished` nor `getStar` can run on a screen being
    // taken apart; the base class is disposed last, after the members it knows nothing of.
    _sequenceTimeout.cancel();
    if (_feedback) removeFeedback(_feedback);
    if (_panel) removePanel(_panel);
    hushFrogs();
    if (_playBtn) rt::Tweens::instance().killTweensOf(_playBtn.get());
    removeQuestion();
    stopSingingFrog();
    disposeSequence();
    ScreenCore::dispose();
}

}  // namespace tovina
