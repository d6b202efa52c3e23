/*
 * Keeps shared objects in process memory with two separate layers: the live values in each object
 * and the flushed copies in a State that the storage and its objects share. getLocal creates an
 * object on first request, starting it from the flushed copy if there is one, and later returns
 * the same instance. Values set since the last successful flush do not show in persisted().
 */
#include "runtime/services/shared_object_base.h"
#include "runtime/services/storage.h"

namespace rt {

namespace {

class MemorySharedObject : public detail::SharedObjectBase {
  public:
    MemorySharedObject(std::string name, std::string path, std::shared_ptr<MemoryStorage::State> state)
        : SharedObjectBase(name, path, {}), state_(std::move(state)) {
        auto it = state_->persisted.find({name_, path_});
        if (it != state_->persisted.end()) data_ = it->second;
    }

    bool flush() override {
        bool ok = !state_->flushFails;
        // A failed flush leaves the earlier copy untouched, and the live values stay in data_.
        if (ok) state_->persisted[{name_, path_}] = data_;
        recordFlush(ok);
        return ok;
    }

  private:
    std::shared_ptr<MemoryStorage::State> state_;
};

}  // namespace

std::shared_ptr<SharedObject> MemoryStorage::getLocal(const std::string& name, const std::string& path) {
    auto& slot = objects_[{name, path}];
    if (!slot) slot = std::make_shared<MemorySharedObject>(name, path, state_);
    return slot;
}

std::optional<SharedData> MemoryStorage::persisted(const std::string& name, const std::string& path) const {
    auto it = state_->persisted.find({name, path});
    if (it == state_->persisted.end()) return std::nullopt;
    return it->second;
}

std::shared_ptr<MemoryStorage> makeMemoryStorage() { return std::make_shared<MemoryStorage>(); }

}  // namespace rt
