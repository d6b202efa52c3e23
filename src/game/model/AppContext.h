#pragma once
// The application context: it owns the singletons (the model, the bus, the language model, the
// frame services, ...) and resets every class-level parameter set when it begins and ends. The
// app makes one for its run; each test makes a fresh one, so no test sees another's state.
//
// Contexts nest: the newest live one is current. Without any, a process-wide context is made on
// first use.
#include <memory>
#include <stdexcept>
#include <string>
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

    // The singleton guard: a constructor claims its class's slot; a filled slot throws
    // SingletonError. The destructor releases the slot it holds.
    void claim(const std::string& className, void* instance);
    void release(const std::string& className, void* instance);
    void* find(const std::string& className) const;

    // The instance in the slot, made (and owned by the context) when the slot is empty.
    template <class T>
    T& instance(const std::string& className) {
        if (void* p = find(className)) return *static_cast<T*>(p);
        auto made = std::make_shared<T>();
        owned_.push_back(made);
        return *made;
    }
    // The instance in the slot, or nullptr; never makes one.
    template <class T>
    T* existing(const std::string& className) const {
        return static_cast<T*>(find(className));
    }

    // Resets every class-level parameter set to its initial values.
    static void resetClassState();

  private:
    struct Slot {
        std::string className;
        void* instance;
    };
    std::vector<Slot> slots_;
    std::vector<std::shared_ptr<void>> owned_;
    AppContext* outer_ = nullptr;
};

// A member that holds a singleton's slot for the object's lifetime (declare it first).
class SingletonGuard {
  public:
    SingletonGuard(const char* className, void* instance);
    ~SingletonGuard();
    SingletonGuard(const SingletonGuard&) = delete;
    SingletonGuard& operator=(const SingletonGuard&) = delete;

  private:
    AppContext* context_;
    const char* className_;
    void* instance_;
};

}  // namespace tovina
