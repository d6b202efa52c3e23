#pragma once
// Accelerometer backends.
#include <memory>

#include "runtime/core/runtime.h"
#include "runtime/services/platform.h"

namespace rt {

// No accelerometer: isSupported() is false and nothing is ever dispatched.
std::shared_ptr<Accelerometer> makeNoAccelerometer();

// A supported accelerometer that tests and scripts feed. With no update interval requested (or 0)
// each feed() dispatches its reading at once; with an interval, the latest reading fed so far is
// dispatched every interval on the runtime clock while "update" listeners exist.
class ScriptedAccelerometer : public Accelerometer {
  public:
    bool isSupported() const override { return true; }
    void setRequestedUpdateInterval(double ms) override;
    double requestedUpdateInterval() const { return interval_; }
    void feed(double x, double y, double z);

  protected:
    void onListenerTypeAdded(const std::string& type) override;
    void onListenerTypeRemoved(const std::string& type) override;

  private:
    void dispatchReading();
    void startTimer();
    void stopTimer();
    double interval_ = 0;
    bool hasReading_ = false;
    double x_ = 0, y_ = 0, z_ = 0;
    Timeout timer_;
};

std::shared_ptr<ScriptedAccelerometer> makeScriptedAccelerometer();

}  // namespace rt
