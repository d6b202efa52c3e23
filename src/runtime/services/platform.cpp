/*
 * Implements the shared parts of the platform interfaces. The typed getters build on the virtual
 * get(), the Device notices become events dispatched on the device itself, and one process-wide
 * pointer holds the installed Platform.
 */
#include "runtime/services/platform.h"

#include <cstdio>
#include <cstdlib>

namespace rt {

std::optional<std::string> SharedObject::getString(const std::string& key) const {
    auto v = get(key);
    if (!v) return std::nullopt;
    // A value of the other type reads as absent; an integer is not converted to text.
    if (auto* s = std::get_if<std::string>(&*v)) return *s;
    return std::nullopt;
}

std::optional<std::int64_t> SharedObject::getInt(const std::string& key) const {
    auto v = get(key);
    if (!v) return std::nullopt;
    if (auto* i = std::get_if<std::int64_t>(&*v)) return *i;
    return std::nullopt;
}

void Device::activate() {
    Event e(Event::ACTIVATE);
    dispatchEvent(e);
}

void Device::deactivate() {
    Event e(Event::DEACTIVATE);
    dispatchEvent(e);
}

void Device::suspend() {
    Event e(SUSPEND);
    dispatchEvent(e);
}

namespace {
Platform* g_platform = nullptr;
}

Platform& Platform::current() {
    if (!g_platform) {
        std::fprintf(stderr, "rt::Platform::current(): no platform installed\n");
        std::abort();
    }
    return *g_platform;
}

Platform* Platform::currentOrNull() { return g_platform; }

// Replaces the pointer without owning or deleting either platform, so uninstall with nullptr
// before destroying the installed one.
void Platform::install(Platform* p) { g_platform = p; }

}  // namespace rt
