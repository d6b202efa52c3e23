/*
 * Runs the dome game from the first crack to the bear. While `_state` is CRACKING, a press pushes
 * the bar and grows or adds a crack; the bar's `onFinish` leads to `finished`, which swaps the
 * cracks for the shattered dome. From then on presses go to the pieces, until the last one starts
 * the flights and `pokazMisia` ends the game. `_over` is set there and in `dispose`, and keeps the
 * press listener from being taken again. A missing clip or sound is traced and the game carries on
 * without it.
 */
#include "game/view/screens/screen_17/GameScreen_17.h"

#include <iterator>

#include "game/events/GameDispatcher.h"
#include "game/events/GameEvent.h"
#include "game/model/ScreenSize.h"
#include "game/params/InteractiveParams.h"
#include "game/scenes/Catalogue.h"
#include "game/view/screens/screen_17/CrackFull_17.h"
#include "game/view/screens/screen_17/Crack_17.h"
#include "game/view/screens/screen_17/PostepClip_17.h"
#include "runtime/core/runtime.h"
#include "runtime/core/stage.h"
#include "runtime/core/trace.h"
#include "runtime/movie/class_space.h"
#include "runtime/services/platform.h"
#include "runtime/tween/tweens.h"

namespace tovina {

namespace {

// The characters' flights out of the picture, to y after a delay (s); the bear follows the last.
struct Flight {
    const char* name;
    double y;
    double delay;
};
constexpr Flight kFlights[] = {{"anim_1", -400, 0}, {"anim_2", -650, 0.5}, {"anim_3", -640, 1}};
// A reference to the array element itself, so `usunPostaci` can recognise the last flight by its
// address.
constexpr const Flight& kLastFlight = kFlights[std::size(kFlights) - 1];

}  // namespace

GameScreen_17::GameScreen_17() {
    _postep = child<PostepClip_17>("postep_mc");
    _warstwa1 = getChildByName("warstwa_1");
    _warstwa2 = getChildByName("warstwa_2");
    _warstwa3 = getChildByName("warstwa_3");
    for (const char* name : {PUNCH_SOUND, BREAK_SOUND, PIECE_SOUND}) loadSound(name);
    // The screen listens on itself until another parent is set.
    setScreenParent(this);
}

GameScreen_17::~GameScreen_17() = default;

void GameScreen_17::start() {
    if (_postep) _postep->onFinish = [this] { finished(); };
    // If `warstwa_2` is missing or not a container this stays null, and the finale goes straight
    // to the bear.
    _postaci = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(_warstwa2);
}

void GameScreen_17::setScreenParent(rt::DisplayObjectContainer* parent) {
    // The old listener goes before the parent changes, so one press is not heard through two
    // parents. With a null parent or after the end no new one is taken.
    _press.reset();
    ScreenCore::setScreenParent(parent);
    if (!parent || _over) return;
    _press = parent->listen(InteractiveParams::classState().DOWN, [this](rt::Event& e) { onPress(e); },
                            {.useCapture = true});
}

// ---- Presses ----------------------------------------------------------------------------------

void GameScreen_17::onPress(rt::Event& e) {
    rt::DisplayObjectContainer* parent = screenParent();
    auto* press = dynamic_cast<rt::MouseEvent*>(&e);
    if (!parent || !press || _over) return;
    const rt::Point local = parent->globalToLocal({press->stageX, press->stageY});
    // The fraction is cut off towards zero: 12.9 becomes 12.
    const int x = static_cast<int>(local.x), y = static_cast<int>(local.y);
    if (_state == CRACKING) {
        addNewCrack(x, y);
    } else if (_bigCrack && _bigCrack->clicked(x, y, e)) {
        playSound(PIECE_SOUND);
    }
}

void GameScreen_17::addNewCrack(int x, int y) {
    if (_postep) {
        // Calling this at every press is harmless, as only the first call acts.
        _postep->init();
        _postep->setStep(PRESS_STEP);
    }
    bool grown = false;
    // Only the first crack found close enough grows, even if several are. At its last stage `up`
    // calls `killCrack`, which erases from `_cracks` during this loop, so the loop must not go on
    // after it.
    for (const auto& crack : _cracks)
        if (crack->isClose(x, y)) {
            crack->up();  // may retire it: the loop ends here
            grown = true;
            break;
        }
    if (!grown) {
        std::shared_ptr<Crack_17> crack;
        // With five cracks in place the sixth press elsewhere retires the oldest. `oldest` is a
        // copy, so the crack survives its removal from the list, and `killCrack` need not search
        // for it again.
        if (_cracks.size() >= MAX_CRACKS) {
            auto oldest = _cracks.front();
            _cracks.erase(_cracks.begin());
            killCrack(*oldest, false);
            // A spare is reused only once its vanish is over; one still vanishing is passed over.
            // If none is ready a new crack is made, so the spare list can grow.
            for (auto it = _tmpCracks.begin(); it != _tmpCracks.end(); ++it)
                if (!(*it)->removing()) {
                    crack = *it;
                    _tmpCracks.erase(it);
                    break;
                }
        }
        if (!crack) {
            rt::ClassSpace* space = rt::ClassSpace::current();
            crack = space ? space->instantiateAs<Crack_17>(CRACK) : nullptr;
            if (crack) {
                // Set once at creation; a reused crack keeps this callback.
                crack->onCompleted = [this](Crack_17& c) { killCrack(c); };
            } else {
                rt::trace(std::string("dome game: no crack clip ") + CRACK);
            }
        }
        if (crack) {
            crack->init(x, y);
            _cracks.push_back(crack);
            if (!_cracksContainer) {
                _cracksContainer = rt::make<rt::Sprite>();
                _cracksContainer->setMouseEnabled(false);
                _cracksContainer->setMouseChildren(false);
                insertBelowBar(_cracksContainer);
            }
            _cracksContainer->addChild(crack);
        }
    }
    // One punch sounds at a time: presses made while it plays still crack the glass but start no
    // second one.
    if (!_sndPunch) _sndPunch = playSound(PUNCH_SOUND);
}

void GameScreen_17::killCrack(Crack_17& crack, bool search) {
    // Taken before the erase, which could otherwise drop the last owner of `crack` while it is
    // still in use.
    auto self = std::static_pointer_cast<Crack_17>(crack.shared_from_this());
    if (search) std::erase(_cracks, self);
    _tmpCracks.push_back(self);
    crack.kill();
}

void GameScreen_17::insertBelowBar(const std::shared_ptr<rt::DisplayObject>& o) {
    rt::DisplayObjectContainer* box = _postep ? _postep->parent() : nullptr;
    if (box) {
        // Taking the bar's own index moves the bar up by one: with the bar at 4, `o` gets 4 and
        // the bar 5. Later insertions therefore stand above earlier ones, yet below the bar.
        box->addChildAt(o, box->getChildIndex(_postep.get()));
        return;
    }
    if (rt::DisplayObjectContainer* parent = screenParent()) parent->addChild(o);
}

// ---- The shattering and the finale ----------------------------------------------------------

void GameScreen_17::finished() {
    // Set first, so that presses no longer add cracks.
    _state = SHATTERED;
    if (_cracksContainer && _cracksContainer->parent())
        _cracksContainer->parent()->removeChild(_cracksContainer.get());
    if (_warstwa1) _warstwa1->setVisible(false);
    if (_warstwa3) _warstwa3->setVisible(false);
    rt::ClassSpace* space = rt::ClassSpace::current();
    _bigCrack = space ? space->instantiateAs<CrackFull_17>(CRACK_FULL) : nullptr;
    if (_bigCrack) {
        // Places the dome half its width left of the centre: centre 1000 and position 100 give
        // 1000 - 100 - 654.5 = 245.5.
        _bigCrack->setX(ScreenSize::center().x - ScreenSize::position().x - DOME_HALF_WIDTH);
        _bigCrack->init();
        _bigCrack->onFinished = [this] { usunPostaci(); };
        insertBelowBar(_bigCrack);
    } else {
        rt::trace(std::string("dome game: no shattered dome ") + CRACK_FULL + "; the finale follows");
        usunPostaci();
    }
    playSound(BREAK_SOUND);
}

void GameScreen_17::usunPostaci() {
    GameEvent stop(GameEvent::ACC_STOP_CURRENT_SCREEN);
    GameDispatcher::getInstance().dispatchEvent(stop);
    // With 2 s a flight, the three run from 0 to 2, 0.5 to 2.5 and 1 to 3 s, so the last to start
    // is also the last to end and can bring the bear. A missing character is skipped.
    for (const Flight& f : kFlights) {
        auto character = _postaci ? _postaci->getChildByName(f.name) : nullptr;
        if (!character) continue;
        if (auto* clip = dynamic_cast<rt::MovieClip*>(character.get())) clip->stop();
        rt::TweenOptions o;
        o.ease = rt::Ease::SineIn;
        o.delay = f.delay;
        if (&f == &kLastFlight)
            o.onComplete = [this] {
                if (_postaci && _postaci->parent()) _postaci->parent()->removeChild(_postaci.get());
                pokazMisia();
            };
        rt::Tweens::instance().to(_subs, character, FLIGHT_TIME, {{rt::Prop::Y, f.y}}, std::move(o));
    }
    // Without the last flier the bear comes at once.
    if (!_postaci || !_postaci->getChildByName(kLastFlight.name)) pokazMisia();
}

void GameScreen_17::pokazMisia() {
    // Lets the bear come only once. The flag is set before the clip is made, so the game ends even
    // when there is no bear.
    if (_over) return;
    _over = true;
    _press.reset();
    rt::ClassSpace* space = rt::ClassSpace::current();
    _mis = space ? space->instantiateAs<rt::MovieClip>(BEAR) : nullptr;
    if (!_mis) {
        rt::trace(std::string("dome game: no bear animation ") + BEAR);
        return;
    }
    _mis->setX(BEAR_X);
    _mis->setY(BEAR_Y);
    insertBelowBar(_mis);
}

// ---- Sounds -----------------------------------------------------------------------------------

void GameScreen_17::loadSound(const std::string& name) {
    rt::ClassSpace* space = rt::ClassSpace::current();
    rt::Platform* platform = rt::Platform::currentOrNull();
    const std::string file = space ? space->soundFile(name) : "";
    // A sound that cannot be loaded gets no entry, and `playSound` then returns null for it.
    if (file.empty() || !platform || !platform->audio) {
        rt::trace("dome game: no sound " + name);
        return;
    }
    _sounds[name] = platform->audio->load(file);
}

std::shared_ptr<rt::SoundChannel> GameScreen_17::playSound(const std::string& name) {
    auto it = _sounds.find(name);
    if (it == _sounds.end() || !it->second) return nullptr;
    auto channel = it->second->play();
    // Clearing `_sndPunch` at the end of the sound lets the next press play it again.
    if (channel && name == PUNCH_SOUND) channel->onComplete = _subs.bind([this] { _sndPunch.reset(); });
    return channel;
}

// ---- Release ----------------------------------------------------------------------------------

void GameScreen_17::disposeCracks() {
    if (_cracksContainer && _cracksContainer->parent())
        _cracksContainer->parent()->removeChild(_cracksContainer.get());
    // Spares may still be vanishing on the screen, so they are stopped and removed together with
    // the live cracks.
    _cracks.insert(_cracks.end(), _tmpCracks.begin(), _tmpCracks.end());
    for (const auto& crack : _cracks) {
        crack->stop();
        if (crack->parent()) crack->parent()->removeChild(crack.get());
    }
    _cracks.clear();
    _tmpCracks.clear();
    _cracksContainer.reset();
}

void GameScreen_17::dispose() {
    _state = CRACKING;
    // The flights are ended through their characters, as the last one's completion uses this
    // screen.
    if (_postaci)
        for (const Flight& f : kFlights)
            if (auto character = _postaci->getChildByName(f.name))
                rt::Tweens::instance().killTweensOf(character.get());
    _press.reset();
    _over = true;  // no parent takes the press listener again
    disposeCracks();
    if (_postep) _postep->dispose();
    if (_bigCrack) {
        if (_bigCrack->parent()) _bigCrack->parent()->removeChild(_bigCrack.get());
        // Ends the falls still running and drops the callback into this screen before the dome is
        // let go.
        _bigCrack->dispose();
        _bigCrack.reset();
    }
    if (_mis) {
        if (_mis->parent()) _mis->parent()->removeChild(_mis.get());
        _mis.reset();
    }
    _sndPunch.reset();
    ScreenCore::dispose();
}

}  // namespace tovina
