#pragma once
// Registers the clip kit's classes that artwork symbols name as their program class (segment
// clips, buttons, stars, star button, star bar, narrator clip and text) in the class space, with
// the catalogue's classes on the kit's base kinds. Safe to call more than once.

namespace tovina {

class KitClasses {
  public:
    KitClasses() = delete;
    static void registerAll();
};

}  // namespace tovina
