#pragma once
// The parallax controller. Each frame it turns the accelerometer's reading (or, without one, a
// tilt simulated from the pointer or the arrow keys) into a shift point in pixels for each
// registered updater. The ratios keep 5 decimals (truncated) and a shift changes only when it
// moves by more than a pixel, so noise never moves a layer.
//
// Updaters are held by address and watched: one that goes away without removing itself is dropped
// (and the controller switches off when it was the last).
#include <memory>
#include <string>
#include <vector>

#include "game/interfaces/IFrameUpdatable.h"
#include "game/interfaces/IUpdatable.h"
#include "runtime/core/event.h"
#include "runtime/core/geom.h"

namespace rt {
class Accelerometer;
class AccelerometerEvent;
class Stage;
}  // namespace rt

namespace tovina {

class AccelerometerVO;
class GameModel;

class AccController : public rt::EventDispatcher, public IFrameUpdatable {
  public:
    static constexpr double PRECISION = 100000;
    static constexpr bool USE_FILTER = true;
    static constexpr double LOW_FILTER = 0.15;
    static constexpr double MIN_PIX = 1;
    static constexpr double KEY_STEP = 20;
    // Horizontal limits on a desktop: in a cutscene, on a wide screen, otherwise.
    static constexpr double DESKTOP_CUTSCENE_SHIFT = 45;
    static constexpr double DESKTOP_WIDE_SHIFT = 82;
    static constexpr double DESKTOP_SHIFT = 142;

    // The class-level values, one set per application context.
    struct ClassState {
        // In simulation: arrow keys (true) or the pointer (false) tilt the layers.
        bool useKeyboard = false;
    };
    static ClassState& classState();

    struct Sample {
        double x = 0, y = 0, z = 0;
    };

    AccController() = default;

    // Keeps the stage; takes the platform's accelerometer (update interval from the
    // configuration's record) or marks the model as simulating one.
    void init(rt::Stage& stage);

    bool useAccelerometer() const { return _use; }
    void setUseAccelerometer(bool value);

    void addUpdater(IUpdatable* updater);
    void removeUpdater(IUpdatable* updater);

    void frameUpdate() override;
    void accelerometerUpdateHandler(const rt::AccelerometerEvent& sample);

    std::string toString() const;

    const std::shared_ptr<rt::Accelerometer>& accelerometer() const { return _accelerometer; }
    // The live updaters, in the order added.
    std::vector<IUpdatable*> updaters() const;
    int updatersCount() const { return int(updaters().size()); }
    const Sample& rawSample() const { return _raw; }
    const Sample& filteredSample() const { return _filtered; }
    rt::Point simulatedPointer() const { return {_pointerX, _pointerY}; }
    int keyDirection() const { return _keyDirection; }

  private:
    bool simulating() const;
    void switchOn();
    void switchOff();
    void watchKeys(bool on);
    // Drops the updaters that have gone; switches off when none is left.
    void dropGoneUpdaters();
    void onKeyDown(int keyCode);
    void onKeyUp(int keyCode);
    void simulate();
    void filter();
    void shift();
    double limitX(const AccelerometerVO& vo) const;

    GameModel* _model = nullptr;
    std::weak_ptr<rt::Stage> _stage;
    std::shared_ptr<rt::Accelerometer> _accelerometer;
    struct Updater {
        IUpdatable* updater;
        std::weak_ptr<const int> life;
        bool live() const { return !life.expired(); }
    };
    std::vector<Updater> _updaters;
    bool _updatersMade = false;  // the list exists from the first addUpdater on
    bool _use = false;
    rt::Subscription _onSample, _ticking;
    rt::Subscriptions _keys;  // the arrow keys, while watched
    double _pointerX = 0, _pointerY = 0;
    int _keyDirection = 0;
    bool _keyDown = false;
    Sample _raw, _filtered;
};

}  // namespace tovina
