#pragma once
// Events and the dispatcher every display object (and the game's bus) stands on.
//
// Rules:
// - A dispatch takes the listener list as it stood when it began. A listener removed during the
//   dispatch whose turn has not come is still called, but only while its owner is alive: a listener
//   whose token (its owner's Subscription, see subscription.h) has been destroyed is never called.
// - Each registration is its own: listen() gives the token that identifies and ends it;
//   addEventListener() gives an id for removeEventListener().
// - Events are passed by reference and never copied; handlers may write results into them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/small_vector.h"
#include "runtime/core/subscription.h"

namespace rt {

class EventDispatcher;

// Something whose death a holder of a plain pointer to it can notice (display objects are, through
// EventDispatcher).
class Tracked {
  public:
    Tracked() = default;
    Tracked(const Tracked&) : Tracked() {}
    Tracked& operator=(const Tracked&) { return *this; }
    virtual ~Tracked() = default;
    std::weak_ptr<const int> lifeToken() const {
        if (!life_) life_ = std::make_shared<int>(0);
        return life_;
    }

  private:
    mutable std::shared_ptr<int> life_;
};

enum class EventPhase { None = 0, Capturing = 1, AtTarget = 2, Bubbling = 3 };

class Event {
  public:
    explicit Event(std::string type, bool bubbles = false, bool cancelable = false)
        : type_(std::move(type)), bubbles_(bubbles), cancelable_(cancelable) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    virtual ~Event() = default;

    const std::string& type() const { return type_; }
    bool bubbles() const { return bubbles_; }
    bool cancelable() const { return cancelable_; }
    EventDispatcher* target() const { return target_; }
    EventDispatcher* currentTarget() const { return currentTarget_; }
    EventPhase eventPhase() const { return phase_; }

    void stopPropagation() { stopped_ = true; }
    void stopImmediatePropagation() { stopped_ = stoppedImmediate_ = true; }
    void preventDefault() {
        if (cancelable_) prevented_ = true;
    }
    bool isDefaultPrevented() const { return prevented_; }
    bool propagationStopped() const { return stopped_; }
    bool immediatePropagationStopped() const { return stoppedImmediate_; }

    // Standard type names of the runtime.
    static constexpr const char* ADDED = "added";
    static constexpr const char* REMOVED = "removed";
    static constexpr const char* ADDED_TO_STAGE = "addedToStage";
    static constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
    static constexpr const char* ENTER_FRAME = "enterFrame";  // start of a frame
    static constexpr const char* EXIT_FRAME = "exitFrame";    // the frame's display tree is built
    static constexpr const char* RESIZE = "resize";
    static constexpr const char* ACTIVATE = "activate";
    static constexpr const char* DEACTIVATE = "deactivate";
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* IO_ERROR = "ioError";

  protected:
    // Called right before each listener call, after currentTarget was set.
    virtual void beforeListener() {}

  private:
    friend class EventDispatcher;
    std::string type_;
    bool bubbles_, cancelable_;
    bool stopped_ = false, stoppedImmediate_ = false, prevented_ = false;
    EventDispatcher* target_ = nullptr;
    EventDispatcher* currentTarget_ = nullptr;
    EventPhase phase_ = EventPhase::None;
};

using Listener = std::function<void(Event&)>;
using ListenerId = std::uint64_t;

struct ListenerOptions {
    bool useCapture = false;
    int priority = 0;  // higher first; equal priorities in registration order
};

class EventDispatcher : public Tracked {
  public:
    // The dispatchers a dispatch passes through; a short one stays inline.
    using Path = SmallVector<EventDispatcher*, 16>;

    EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    ~EventDispatcher() override;

    // A registration held by the returned token: it ends when the token is reset or destroyed, or
    // with this dispatcher. The way game code listens.
    [[nodiscard]] Subscription listen(const std::string& type, Listener fn, ListenerOptions opts = {});
    // A registration ended by removeEventListener with its id (or with this dispatcher).
    ListenerId addEventListener(const std::string& type, Listener fn, ListenerOptions opts = {});
    void removeEventListener(const std::string& type, ListenerId id);
    bool hasEventListener(const std::string& type) const;

    // Dispatches through the propagation path (display objects override `propagationPath`).
    // Clears the event's stop flags first (a prevented default stays prevented).
    // Returns false when the default was prevented.
    bool dispatchEvent(Event& e);

  protected:
    // Ancestors from the root down to the direct parent; empty for plain dispatchers.
    virtual void propagationPath(Path& out);
    // Called after a listener of a new type was added / the last of a type removed.
    virtual void onListenerTypeAdded(const std::string&) {}
    virtual void onListenerTypeRemoved(const std::string&) {}

  private:
    struct Entry;
    struct Listeners;
    Entry* addEntry(const std::string& type, Listener fn, ListenerOptions opts);
    // `self` is this dispatcher's place in the dispatch's path, cleared if it is destroyed.
    void invoke(Event& e, bool capturePhase, EventDispatcher* const& self);
    void removeEntry(Entry& entry);
    std::unique_ptr<Listeners> listeners_;  // made with the first listener
};

}  // namespace rt
