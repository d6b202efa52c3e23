#pragma once
// The runtime context: clock, one-shot timers, the frame loop, the live clip registry and the
// construction context of display objects. One Runtime exists at a time (tests make a fresh one
// each); Runtime::current() reaches it.
//
// Frame order, once per frame:
//   (1) "enterFrame" to every display object listening for it (broadcast, registration order), then
//       the runtime's own frame clients (tweens, motion players) — stopping the event never starves
//       the clients;
//   (2) every live playing clip advances (creation order; clips born during this frame wait for the
//       next), timeline children are removed and made;
//   (3) the scripts of the frames entered in (2) run (a born child's frame-1 script before its parent's);
//   (4) "exitFrame" broadcast (the frame's display tree is built);
//   (5) render (the installed render hook).
// Timers, posted calls and OS input are handled between frames, in due order; at frame rate 0
// no frames run but timers and posted calls still do.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/display.h"
#include "runtime/core/movie_clip.h"
#include "runtime/core/stage.h"

namespace rt {

class Clock {
  public:
    virtual ~Clock() = default;
    virtual double now() const = 0;  // ms
};

// Advances only when told to: tests and headless runs.
class VirtualClock : public Clock {
  public:
    double now() const override { return t_; }
    void set(double t) { t_ = t; }

  private:
    double t_ = 0;
};

// Milliseconds since construction, from the monotonic clock.
class WallClock : public Clock {
  public:
    double now() const override;

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

using TimerId = std::uint64_t;

// A per-frame client of the runtime (phase 1), not an event listener.
class FrameClient {
  public:
    virtual ~FrameClient() = default;
    virtual void onFrame(double nowMs) = 0;
};

class Runtime {
  public:
    // With virtual == true the clock only moves through advance()/step functions.
    Runtime(int screenWidth, int screenHeight, bool virtualClock = true);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& current();  // aborts with a message when none exists
    static Runtime* currentOrNull();

    Stage& stage() { return *stage_; }
    const std::shared_ptr<Stage>& stagePtr() { return stage_; }
    double now() const { return clock_->now(); }
    std::uint64_t frameCount() const { return frameCount_; }

    // One-shot timers; fired between frames in due order (equal times in creation order).
    TimerId setTimeout(double ms, std::function<void()> fn);
    void clearTimeout(TimerId id);
    // Runs `fn` on a later turn of the loop (never inside the caller).
    void post(std::function<void()> fn);

    void addFrameClient(FrameClient* c);
    void removeFrameClient(FrameClient* c);

    // Render hook (phase 5); the app installs the renderer.
    void setRenderHook(std::function<void()> fn) { render_ = std::move(fn); }

    // Virtual clock: advance by `ms`, running due timers, posted calls and frames in time order.
    void advance(double ms);
    // Virtual clock: run exactly `n` frames (advancing the clock by the frame interval each; timers
    // due in between fire). At rate 0 it only advances the clock by n * 1000/30 ms.
    void runFrames(int n);
    // Wall clock (window mode): handle what is due now; returns ms until the next due work (1000
    // when nothing is pending). With the virtual clock: what is due at the current time.
    double pump();

    // Runs one frame's phases (1)-(5) now, without touching the clock. Tests use it directly.
    void stepFrame();
    // Runs due timers and posted calls at the current time.
    void runDue();

    // The live clip registry (phase 2). Clips register in rt::make / the factory.
    void registerClip(MovieClip* c);
    void unregisterClip(MovieClip* c);

    // Broadcast listeners for enterFrame / exitFrame (display objects add themselves).
    void addBroadcast(const std::string& type, DisplayObject* o);
    void removeBroadcast(const std::string& type, DisplayObject* o);

    // Clips born during phase 2 whose frame-1 script must run in phase 3.
    void deferBirth(const std::shared_ptr<MovieClip>& c);
    bool inAdvancePhase() const { return inAdvance_; }

  private:
    struct Timer;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<Clock> clock_;
    std::shared_ptr<Stage> stage_;
    std::function<void()> render_;
    std::uint64_t frameCount_ = 0;
    bool inAdvance_ = false;
};

// RAII timer: cancelled when destroyed or reset.
class Timeout {
  public:
    Timeout() = default;
    Timeout(double ms, std::function<void()> fn) { start(ms, std::move(fn)); }
    ~Timeout() { cancel(); }
    Timeout(const Timeout&) = delete;
    Timeout& operator=(const Timeout&) = delete;
    void start(double ms, std::function<void()> fn);
    void cancel();
    bool pending() const { return id_ != 0; }

  private:
    TimerId id_ = 0;
};

// Construction context: what the next display object constructor takes (its instance name and,
// for clips, the timeline and the factory that builds timeline children).
struct ConstructionContext {
    std::string name;
    std::shared_ptr<const Timeline> timeline;
    SymbolFactory* factory = nullptr;
    bool hasName = false;
};
// Set right before a constructor runs; each constructor takes (and clears) what it needs.
void setPendingConstruction(ConstructionContext ctx);
ConstructionContext takePendingName();      // clears the name part
ConstructionContext takePendingTimeline();  // clears the timeline part

// Finishes a freshly constructed object: registers clips and runs frame-1 scripts (rule 2).
void finishConstruction(const std::shared_ptr<DisplayObject>& o);

// Creates a display object by code: rt::make<MyClip>(args...).
template <class T, class... A>
std::shared_ptr<T> make(A&&... args) {
    auto p = std::make_shared<T>(std::forward<A>(args)...);
    finishConstruction(p);
    return p;
}
// Same, with the instance name known inside the constructor.
template <class T, class... A>
std::shared_ptr<T> makeNamed(const std::string& name, A&&... args) {
    ConstructionContext ctx;
    ctx.name = name;
    ctx.hasName = true;
    setPendingConstruction(std::move(ctx));
    auto p = std::make_shared<T>(std::forward<A>(args)...);
    finishConstruction(p);
    return p;
}

}  // namespace rt
