/*
 * Shifts objects by the tilt of the device, or by a tilt simulated from the keys or the pointer.
 * init() comes first: it takes the platform's accelerometer or, without one, turns simulation on
 * in the model. The first updater added switches sampling and frame ticks on, and the loss of the
 * last switches them off. Each frame, the raw tilt is smoothed and then turned into a target point
 * for each updater's record.
 */
#include "game/control/AccController.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include "game/com/quellit/utils/MathUtils.h"
#include "game/control/FrameTicker.h"
#include "game/model/AppContext.h"
#include "game/model/GameModel.h"
#include "game/model/ScreenSize.h"
#include "game/params/GameStates.h"
#include "game/params/UpdateParams.h"
#include "game/utils/DeviceDetectUtils.h"
#include "game/vobjects/AccelerometerVO.h"
#include "runtime/core/stage.h"
#include "runtime/services/platform.h"

namespace tovina {

namespace {

double clampTo(double v, double lo, double hi) { return std::max(lo, std::min(hi, v)); }

// The tilt as a share of the full-shift tilt, from its value cut to 5 decimals, in [-1, 1]. A
// full-shift tilt of 0 gives no shift at all.
double tiltRatio(double value, double tiltMax) {
    if (tiltMax == 0) return 0;
    const double cut = std::trunc(value * AccController::PRECISION);
    // With a full-shift tilt of 0.5, a value of 0.25 gives 0.5 and one of 0.75 is held at 1.
    return clampTo(cut / (AccController::PRECISION * tiltMax), -1, 1);
}

std::string describe(const IUpdatable* u) {
    const char* mangled = typeid(*u).name();
    int status = 0;
    // The demangled name is malloc'ed, hence the free() below, which also accepts the null of a
    // failed call; the mangled name then stands in. A class tovina::Foo is shown as [object Foo].
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : mangled;
    std::free(plain);
    if (auto pos = name.rfind("::"); pos != std::string::npos) name = name.substr(pos + 2);
    return "[object " + name + "]";
}

}  // namespace

AccController::ClassState& AccController::classState() { return AppContext::current().get<ClassState>(); }

void AccController::init(rt::Stage& stage) {
    // shared_from_this() needs a stage already owned by a shared_ptr. Users of _stage lock it
    // first and do without it when it is gone.
    _stage = std::static_pointer_cast<rt::Stage>(stage.shared_from_this());
    _model = &GameModel::getInstance();
    rt::Platform* p = rt::Platform::currentOrNull();
    if (p && p->accelerometer && p->accelerometer->isSupported()) {
        _accelerometer = p->accelerometer;
        const auto& config = _model->config;
        const double interval =
            config && config->accelerometer ? config->accelerometer->updateTime : 1000.0 / 30;
        _accelerometer->setRequestedUpdateInterval(interval);
    } else {
        _model->simulateAccelerometer = true;
    }
}

bool AccController::simulating() const { return _model && _model->simulateAccelerometer; }

void AccController::setUseAccelerometer(bool value) {
    // addUpdater() and removeUpdater() call this on every change, so only a real change of state
    // may reach the switches.
    if (value == _use) return;
    _use = value;
    if (value)
        switchOn();
    else
        switchOff();
}

void AccController::switchOn() {
    // The pointer starts at the rest point that simulate() uses for the keyboard, so the simulated
    // tilt is 0 until an arrow key is pressed.
    const rt::Point c = ScreenSize::center();
    _pointerX = c.x - ScreenSize::marginX();
    _pointerY = c.y - ScreenSize::marginY();
    if (_accelerometer && !_onSample)
        _onSample = _accelerometer->listen(rt::AccelerometerEvent::UPDATE, [this](rt::Event& e) {
            accelerometerUpdateHandler(static_cast<rt::AccelerometerEvent&>(e));
        });
    if (!_ticking) _ticking = FrameTicker::getInstance().listen(this);
    if (simulating()) watchKeys(true);
}

void AccController::switchOff() {
    _onSample.reset();
    _ticking.reset();
    watchKeys(false);
}

void AccController::watchKeys(bool on) {
    auto stage = _stage.lock();
    if (on && stage && _keys.empty()) {
        _keys.add(stage->listen(rt::KeyboardEvent::KEY_DOWN, [this](rt::Event& e) {
            onKeyDown(static_cast<rt::KeyboardEvent&>(e).keyCode);
        }));
        _keys.add(stage->listen(rt::KeyboardEvent::KEY_UP, [this](rt::Event& e) {
            onKeyUp(static_cast<rt::KeyboardEvent&>(e).keyCode);
        }));
    } else if (!on && !_keys.empty()) {
        _keys.clear();
        // Releases are not seen while the keys are not watched: a held key is forgotten.
        _keyDirection = 0;
        _keyDown = false;
    }
}

void AccController::onKeyDown(int keyCode) {
    // The first arrow held wins: with Right down, Left is ignored, as are the repeats of a held
    // key.
    if (_keyDown) return;
    if (keyCode == rt::Keys::RIGHT) {
        _keyDirection = 1;
        _keyDown = true;
    } else if (keyCode == rt::Keys::LEFT) {
        _keyDirection = -1;
        _keyDown = true;
    }
}

void AccController::onKeyUp(int keyCode) {
    if (!_keyDown) return;
    // Releasing either arrow stops the movement, even if the other one had set the direction.
    if (keyCode == rt::Keys::LEFT || keyCode == rt::Keys::RIGHT) {
        _keyDirection = 0;
        _keyDown = false;
    }
}

void AccController::addUpdater(IUpdatable* updater) {
    if (!updater) return;
    _updatersMade = true;
    // Ended entries go before the duplicate check; otherwise a new updater at the address of a
    // destroyed one would pass for already listed.
    std::erase_if(_updaters, [](const Updater& u) { return !u.live(); });
    if (std::any_of(_updaters.begin(), _updaters.end(),
                    [&](const Updater& u) { return u.updater == updater; }))
        return;
    _updaters.push_back({updater, updater->updatableLife()});
    setUseAccelerometer(true);
}

void AccController::removeUpdater(IUpdatable* updater) {
    // Until a first updater has been added, a removal leaves the on/off state alone.
    if (!_updatersMade) return;
    std::erase_if(_updaters, [&](const Updater& u) { return u.updater == updater || !u.live(); });
    setUseAccelerometer(!_updaters.empty());
}

void AccController::dropGoneUpdaters() {
    // Switches off only if this call removed the last entry; a list that was already empty changes
    // nothing.
    if (std::erase_if(_updaters, [](const Updater& u) { return !u.live(); }) && _updaters.empty())
        setUseAccelerometer(false);
}

std::vector<IUpdatable*> AccController::updaters() const {
    std::vector<IUpdatable*> out;
    for (const Updater& u : _updaters)
        if (u.live()) out.push_back(u.updater);
    return out;
}

void AccController::accelerometerUpdateHandler(const rt::AccelerometerEvent& sample) {
    // Only stores the sample. Frames read the latest one, so the rates of sensor and display need
    // not match.
    _raw = {sample.accelerationX, sample.accelerationY, sample.accelerationZ};
}

void AccController::frameUpdate() {
    if (simulating()) simulate();
    if (USE_FILTER) filter();
    shift();
}

void AccController::simulate() {
    const rt::Point c = ScreenSize::center();
    const double width = ScreenSize::scaledWidth();
    rt::Point reference;
    if (classState().useKeyboard) {
        // The pointer moves over the visible area; its switch-on position is the rest point.
        const double margin = ScreenSize::marginX();
        _pointerX = clampTo(_pointerX + KEY_STEP * _keyDirection, 0, width - 2 * margin);
        reference = {c.x - margin, c.y - ScreenSize::marginY()};
    } else {
        rt::Point p;
        if (auto stage = _stage.lock()) p = stage->lastPointer();
        _pointerY = p.y;
        // The middle half of the width covers the whole range: at width 1000, a pointer at 250
        // gives 0, at 500 gives 500 and at 750 gives 1000.
        _pointerX = clampTo((p.x - 0.25 * width) * 2, 0, width);
        reference = c;
    }
    // The tilt is the relative distance from the rest point: with a reference of 500, a pointer at
    // 1000 gives 0.3 and one at 0 gives -0.3. The y sign is flipped, so a pointer above the
    // reference tilts positively.
    _raw.x = reference.x != 0 ? (_pointerX / reference.x - 1) * 0.3 : 0;
    _raw.y = reference.y != 0 ? -(_pointerY / reference.y - 1) * 0.2 : 0;
    _raw.z = 0;
}

void AccController::filter() {
    // A low-pass filter: each frame closes the share LOW_FILTER of the gap between the smoothed
    // and the raw value, which damps jitter at the price of some lag.
    _filtered.x = LOW_FILTER * _raw.x + (1 - LOW_FILTER) * _filtered.x;
    _filtered.y = LOW_FILTER * _raw.y + (1 - LOW_FILTER) * _filtered.y;
    _filtered.z = LOW_FILTER * _raw.z + (1 - LOW_FILTER) * _filtered.z;
}

// On desktop a fixed limit, chosen by game state and screen shape, replaces the record's
// horizontal one; the vertical limit always comes from the record.
double AccController::limitX(const AccelerometerVO& vo) const {
    if (!DeviceDetectUtils::classState().isDesktop) return vo.shiftMax.x;
    if (GameStates::classState().currentState == GameStates::CUTSCENE) return DESKTOP_CUTSCENE_SHIFT;
    return ScreenSize::isWideScreen() ? DESKTOP_WIDE_SHIFT : DESKTOP_SHIFT;
}

void AccController::shift() {
    const bool simulated = simulating();
    dropGoneUpdaters();
    // An updater may leave (or another join) during its update: walk the list as it stood.
    const std::vector<Updater> list = _updaters;
    for (const Updater& entry : list) {
        IUpdatable* updater = entry.updater;
        // An earlier update in this pass may have destroyed this updater, so its life is tested
        // before the pointer is used. The next test skips one that is alive but was removed
        // meanwhile.
        if (!entry.live()) continue;
        if (std::none_of(_updaters.begin(), _updaters.end(),
                         [&](const Updater& u) { return u.updater == updater; }))
            continue;
        auto record = updater->getUpdateVO(UpdateParams::ACCELEROMETER);
        auto vo = std::dynamic_pointer_cast<AccelerometerVO>(record);
        // Updaters without an accelerometer record are passed over.
        if (!vo) continue;
        const double rx = tiltRatio(_filtered.x, vo->tiltMax.x);
        double tiltY = _filtered.y;
        if (!simulated) {
            // On a real sensor the vertical tilt is the angle in the y-z plane, measured from the
            // record's centre in degrees and given as a share of 180. Equal positive y and z make
            // 45 degrees; with a centre of 30, the 15 left give about 0.083. Simulated tilt skips
            // this and ignores the centre.
            const double angle =
                std::atan2(_filtered.y, _filtered.z) - MathUtils::degreesToRadians(vo->tiltCenter.y);
            tiltY = MathUtils::radiansToDegrees(angle) / 180;
        }
        const double ry = tiltRatio(tiltY, vo->tiltMax.y);
        const rt::Point target{rx * limitX(*vo), ry * vo->shiftMax.y};
        // Each axis moves only when the target is more than MIN_PIX from the last accepted
        // position. Small jitter is dropped, while a slow drift adds up until it passes the
        // threshold.
        if (MathUtils::fastABS(target.x - vo->newPoint.x) > MIN_PIX) vo->newPoint.x = target.x;
        if (MathUtils::fastABS(target.y - vo->newPoint.y) > MIN_PIX) vo->newPoint.y = target.y;
        if (vo->newPoint == vo->point) continue;
        // The record is brought up to date before the call, so the updater finds the new position
        // in it.
        vo->point = vo->newPoint;
        updater->update(UpdateParams::ACCELEROMETER, record);
    }
}

std::string AccController::toString() const {
    std::string list;
    // Lists live updaters only, since describe() dereferences each pointer.
    const auto live = updaters();
    for (std::size_t i = 0; i < live.size(); ++i) list += (i ? "," : "") + describe(live[i]);
    return std::string("[ ACCELEROMETER CONTROLLER ]\n\tuse: ") + (_use ? "true" : "false") +
           "\n\tupdaters: " + list;
}

}  // namespace tovina
