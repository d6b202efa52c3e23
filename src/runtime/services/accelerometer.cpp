/*
 * Provides two accelerometer backends, one that reports no support and one driven by readings
 * passed to feed(). A reading leaves feed() at once when the interval is 0; otherwise it waits for
 * a one-shot timer that re-arms itself while update listeners exist. Both routes end in
 * dispatchReading(), which stays silent until a first reading arrives.
 */
#include "runtime/services/accelerometer.h"

#include "runtime/core/runtime.h"

namespace rt {

namespace {

class NoAccelerometer : public Accelerometer {
  public:
    bool isSupported() const override { return false; }
    void setRequestedUpdateInterval(double) override {}
};

}  // namespace

std::shared_ptr<Accelerometer> makeNoAccelerometer() { return std::make_shared<NoAccelerometer>(); }

void ScriptedAccelerometer::setRequestedUpdateInterval(double ms) {
    interval_ = ms > 0 ? ms : 0;
    // startTimer() leaves a pending timer alone, so the old one is cancelled first; otherwise one
    // tick would still come at the previous interval.
    stopTimer();
    startTimer();
}

void ScriptedAccelerometer::feed(double x, double y, double z) {
    x_ = x;
    y_ = y;
    z_ = z;
    hasReading_ = true;
    if (interval_ <= 0) dispatchReading();
}

void ScriptedAccelerometer::onListenerTypeAdded(const std::string& type) {
    if (type == AccelerometerEvent::UPDATE) startTimer();
}

void ScriptedAccelerometer::onListenerTypeRemoved(const std::string& type) {
    if (type == AccelerometerEvent::UPDATE) stopTimer();
}

void ScriptedAccelerometer::dispatchReading() {
    if (!hasReading_) return;
    AccelerometerEvent e(x_, y_, z_, Runtime::current().now());
    dispatchEvent(e);
}

void ScriptedAccelerometer::startTimer() {
    if (timer_.pending() || interval_ <= 0 || !hasEventListener(AccelerometerEvent::UPDATE)) return;
    timer_.start(interval_, [this] {
        // Re-armed before listeners run, so a listener that changes the interval replaces this
        // next tick.
        startTimer();
        dispatchReading();
    });
}

void ScriptedAccelerometer::stopTimer() { timer_.cancel(); }

std::shared_ptr<ScriptedAccelerometer> makeScriptedAccelerometer() {
    return std::make_shared<ScriptedAccelerometer>();
}

}  // namespace rt
