#include "game/model/AppContext.h"

namespace tovina {

namespace {
AppContext* innermost = nullptr;
}

SingletonError::SingletonError(const std::string& className)
    : std::logic_error("Singleton \"" + className + "\" może mieć tylko jedną instancję!") {}

AppContext::AppContext() : outer_(innermost) { innermost = this; }

AppContext::~AppContext() {
    // Newest first: later objects may hold on to earlier ones. The context stays current while
    // they go, so that what they reach on the way is this context's.
    AppContext* prev = innermost;
    innermost = this;
    closing_ = true;
    while (!made_.empty()) {
        const std::type_index type = made_.back();
        made_.pop_back();
        auto it = entries_.find(type);
        if (it == entries_.end()) continue;
        it->second->destroyOwned();
        entries_.erase(type);
    }
    innermost = prev == this ? outer_ : prev;
}

AppContext& AppContext::current() {
    if (innermost) return *innermost;
    static AppContext* processWide = new AppContext();  // lives for the process
    return *processWide;
}

AppContext* AppContext::currentOrNull() { return innermost; }

}  // namespace tovina
