#include "game/model/AppContext.h"

namespace tovina {

namespace {
AppContext* innermost = nullptr;
}

SingletonError::SingletonError(const std::string& className)
    : std::logic_error("Singleton \"" + className + "\" może mieć tylko jedną instancję!") {}

AppContext::AppContext() { link(); }

void AppContext::link() {
    outer_ = innermost;
    inner_ = nullptr;
    if (outer_) outer_->inner_ = this;
    innermost = this;
}

void AppContext::unlink() {
    if (outer_) outer_->inner_ = inner_;
    if (inner_) inner_->outer_ = outer_;
    if (innermost == this) innermost = outer_;
    outer_ = inner_ = nullptr;
}

AppContext::~AppContext() {
    // Newest first: later objects may hold on to earlier ones. The context is current while they
    // go, so that what they reach on the way is this context's; then the newest other live one is.
    unlink();
    link();
    closing_ = true;
    while (!made_.empty()) {
        const std::type_index type = made_.back();
        made_.pop_back();
        auto it = entries_.find(type);
        if (it == entries_.end()) continue;
        it->second->destroyOwned();
        entries_.erase(type);
    }
    unlink();
}

AppContext& AppContext::current() {
    if (innermost) return *innermost;
    static AppContext* processWide = new AppContext();  // lives for the process
    return *processWide;
}

AppContext* AppContext::currentOrNull() { return innermost; }

}  // namespace tovina
