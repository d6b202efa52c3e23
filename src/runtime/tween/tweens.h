#pragma once
// Time-based tweens on the runtime clock, updated once per frame as a runtime frame client
// (phase 1, see runtime.h).
//
// - A tween's clock starts when it is made; its start values are read at the first update after
//   its delay has passed (the first update at all without a delay). A tween made during an update
//   (in a completion, say) is first updated on the next frame.
// - Tweens update in creation order, so of two overlapping tweens on one property the later one
//   wins each frame while both run.
// - At the end the exact end value is set, then onUpdate, then onComplete.
// - Display targets are held weakly: a destroyed target ends its tweens silently. A value tween
//   with an owner ends silently when the owner is destroyed.
// - Killing a tween or a group drops its completion. A group's completion fires once, after its
//   last running member has ended; killing that member (or the group) drops it.
// - A tween or group started for an owner (an rt::Subscriptions set) is killed when the owner's
//   set is cleared, cancels its calls or is destroyed: it is not updated again and its completion
//   never comes.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "runtime/core/runtime.h"
#include "runtime/core/subscription.h"
#include "runtime/tween/ease.h"

namespace rt {

enum class Prop { X, Y, Alpha, ScaleX, ScaleY, Rotation };

enum class TweenId : std::uint64_t { None = 0 };
enum class GroupId : std::uint64_t { None = 0 };

struct TweenOptions {
    Ease ease = Ease::QuadOut;  // the default curve
    double delay = 0;           // seconds
    std::function<void()> onComplete{};
    std::function<void()> onUpdate{};
};

class Tweens final : public FrameClient {
  public:
    // The tweens of Runtime::current() (made on first use for each runtime).
    static Tweens& instance();

    explicit Tweens(Runtime& rt);
    ~Tweens() override;
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // Tweens display properties of `target` to the given end values. A null target makes no tween
    // (TweenId::None). Throws std::invalid_argument for a non-finite end value.
    TweenId to(const std::shared_ptr<DisplayObject>& target, double seconds,
               const std::vector<std::pair<Prop, double>>& props, TweenOptions options = {});
    // The same, started for `owner`: it ends with the owner's set.
    TweenId to(const Subscriptions& owner, const std::shared_ptr<DisplayObject>& target, double seconds,
               const std::vector<std::pair<Prop, double>>& props, TweenOptions options = {});

    // Tweens any value reached through a getter and a setter, from `from` (or the getter's value
    // when the delay has passed) to `to`. `owner` (may be null) bounds the pair's lifetime.
    // Throws std::invalid_argument without a setter, without both getter and `from`, or for
    // non-finite values.
    TweenId value(std::function<double()> getter, std::function<void(double)> setter, const Tracked* owner,
                  std::optional<double> from, double to, double seconds, TweenOptions options = {});

    // A parallel group with one completion. Members that are not active are left out; a group with
    // no active member completes on the next update.
    GroupId group(const std::vector<TweenId>& members, std::function<void()> onComplete);
    // The same, started for `owner`: the group and its running members end with the owner's set.
    GroupId group(const Subscriptions& owner, const std::vector<TweenId>& members,
                  std::function<void()> onComplete);

    void kill(TweenId id);
    // Every tween of a display target or of a value owner.
    void killTweensOf(const Tracked* target);
    // Only property `p` of a display target's tweens; a tween left with no property is killed.
    void killTweensOf(const DisplayObject* target, Prop p);
    // Kills the group and its running members.
    void killGroup(GroupId id);
    void killAll();

    bool isActive(TweenId id) const;
    bool isActive(GroupId id) const;
    bool hasTweensOf(const Tracked* target) const;

    void onFrame(double nowMs) override;

  private:
    struct Channel {
        Prop prop;
        double from = 0, to = 0;
    };
    struct Tween {
        // display tween
        std::weak_ptr<DisplayObject> target;
        const DisplayObject* targetKey = nullptr;
        std::vector<Channel> channels;
        // value tween
        std::function<double()> getter;
        std::function<void(double)> setter;
        std::optional<std::weak_ptr<const int>> ownerLife;
        const Tracked* ownerKey = nullptr;
        std::optional<std::weak_ptr<const int>> holder;  // the guard of the set it was started for
        std::optional<double> valueFrom;
        double valueTo = 0;

        bool isValue = false;
        double createdAt = 0, delayMs = 0, durationMs = 0;
        Ease ease = Ease::Linear;
        std::function<void()> onComplete, onUpdate;
        std::vector<GroupId> groups;
        bool started = false, dead = false;
    };
    struct Group {
        std::vector<TweenId> members;
        int pending = 0;
        std::function<void()> onComplete;
        std::optional<std::weak_ptr<const int>> holder;
        bool dead = false;
        bool held() const { return !holder || !holder->expired(); }
    };

    TweenId add(Tween t);
    static bool alive(const Tween& t);
    static void begin(Tween& t);
    static void apply(Tween& t, double e, bool end);
    void step(Tween& t, double nowMs);
    void killTween(Tween& t);  // drops its completion
    void memberEnded(GroupId g, bool killed);
    void killGroup(Group& g);
    void killReleasedGroups();  // groups whose owner's set has let them go
    void purge();

    Runtime* rt_;
    std::weak_ptr<Stage> stage_;  // tells whether rt_ is still the same, live runtime
    std::map<TweenId, Tween> tweens_;
    std::map<GroupId, Group> groups_;
    std::uint64_t nextTween_ = 1, nextGroup_ = 1;
    std::vector<GroupId> readyGroups_;  // groups with nothing to wait for
    int updating_ = 0;
};

}  // namespace rt
