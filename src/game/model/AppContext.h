#pragma once
// The application context: it owns the objects of one run of the book, each reached by its type:
// the singletons (the model, the bus, the language model, the frame services, ...) and the
// class-level values of the parameter classes (their State objects). The app makes one for its
// run and each test makes a fresh one, so a fresh context is a fresh game and nothing has to be
// reset.
//
// Contexts nest: the newest live one is current, whatever order they go in. Without any, a
// process-wide context is made on first use.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace tovina {

// A second construction of a singleton inside one context.
class SingletonError : public std::logic_error {
  public:
    explicit SingletonError(const std::string& className);
};

class AppContext {
  public:
    AppContext();
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    static AppContext& current();
    static AppContext* currentOrNull();  // never makes one

    // The context's object of type T, made (and owned by the context) when there is none yet.
    template <class T>
    T& get() {
        if (T* found = find<T>()) return *found;
        auto made = std::make_unique<T>();  // a singleton claims its entry in its constructor
        T* raw = made.get();
        auto& entry = entryFor<T>();
        entry.object = raw;
        entry.owned = std::move(made);
        made_.push_back(typeid(T));
        return *raw;
    }
    // The object of type T, or nullptr; never makes one.
    template <class T>
    T* find() const {
        auto it = entries_.find(typeid(T));
        return it == entries_.end() ? nullptr : static_cast<const Entry<T>&>(*it->second).object;
    }

    // The singleton guard's side: an instance takes the entry of its type; a filled entry throws
    // SingletonError with the class name. release() frees the entry the instance holds.
    template <class T>
    void claim(T* instance, const char* className) {
        if (find<T>()) throw SingletonError(className);
        entryFor<T>().object = instance;
    }
    template <class T>
    void release(T* instance) {
        auto it = entries_.find(typeid(T));
        if (it == entries_.end()) return;
        auto& entry = static_cast<Entry<T>&>(*it->second);
        if (entry.object != instance) return;
        entry.object = nullptr;
        if (!entry.owned && !closing_) entries_.erase(it);
    }

  private:
    struct EntryBase {
        virtual ~EntryBase() = default;
        virtual void destroyOwned() = 0;
    };
    template <class T>
    struct Entry final : EntryBase {
        T* object = nullptr;
        std::unique_ptr<T> owned;
        // The object stays findable while it goes, as a singleton does until its guard goes.
        void destroyOwned() override {
            if (owned) owned.reset();
            object = nullptr;
        }
    };
    template <class T>
    Entry<T>& entryFor() {
        auto& slot = entries_[typeid(T)];
        if (!slot) slot = std::make_unique<Entry<T>>();
        return static_cast<Entry<T>&>(*slot);
    }

    std::map<std::type_index, std::unique_ptr<EntryBase>> entries_;
    std::vector<std::type_index> made_;  // the owned objects in the order they were made
    // The live contexts, oldest to newest; the newest is current.
    void link();
    void unlink();
    AppContext* outer_ = nullptr;
    AppContext* inner_ = nullptr;
    bool closing_ = false;
};

// A member that holds a singleton's entry for the object's lifetime (declare it first).
template <class T>
class SingletonGuard {
  public:
    SingletonGuard(T* instance, const char* className)
        : context_(&AppContext::current()), instance_(instance) {
        context_->claim(instance, className);
    }
    ~SingletonGuard() { context_->release(instance_); }
    SingletonGuard(const SingletonGuard&) = delete;
    SingletonGuard& operator=(const SingletonGuard&) = delete;

  private:
    AppContext* context_;
    T* instance_;
};

}  // namespace tovina
