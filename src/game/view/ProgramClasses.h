#pragma once
// The book's program classes: every class that artwork symbols name, registered in the class space
// under that name, and the catalogue's base kinds, which register the catalogue's rows
// (docs/catalogue.md). The composition root (ShellRoot) makes the one call, registerAll; tests and
// the kit demo make the same call.
#include <string>

#include "runtime/movie/class_space.h"

namespace tovina {

class ProgramClasses {
  public:
    ProgramClasses() = delete;

    // The clip kit, the shell's parts, the screens' own code, the mini-games, the external screens
    // and every catalogue base kind. Safe to call more than once.
    static void registerAll();

    // Registers T under `name` unless a class has that name already.
    template <class T>
    static void add(const std::string& name) {
        if (!rt::ClassSpace::isProgramClass(name)) rt::ClassSpace::registerProgramClass<T>(name);
    }
};

}  // namespace tovina
