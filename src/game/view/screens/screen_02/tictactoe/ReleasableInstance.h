#pragma once
// The one instance of T in the current context, made on first use and released on request (the
// next get() makes a fresh one): for singletons that a screen releases when it goes. T holds a
// SingletonGuard, so that a second construction in one context still throws.
#include <memory>

#include "game/model/AppContext.h"

namespace tovina {

template <class T>
class ReleasableInstance {
  public:
    ReleasableInstance() = delete;

    static T& get() {
        auto& holder = AppContext::current().get<Holder>();
        if (!holder.instance) holder.instance = std::make_unique<T>();
        return *holder.instance;
    }
    // nullptr when there is none; never makes one.
    static T* existing() {
        Holder* holder = find();
        return holder ? holder->instance.get() : nullptr;
    }
    static void release() {
        if (Holder* holder = find()) holder->instance.reset();
    }

  private:
    struct Holder {
        std::unique_ptr<T> instance;
    };
    static Holder* find() {
        AppContext* context = AppContext::currentOrNull();
        return context ? context->find<Holder>() : nullptr;
    }
};

}  // namespace tovina
