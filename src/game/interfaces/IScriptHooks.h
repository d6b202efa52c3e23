#pragma once
#include <string>

namespace tovina {

// A clip class's own frame-script words ("remove", "active", "hidden", ...): a catalogue row names
// them bare and the base kind of the row answers them.
class IScriptHooks {
  public:
    virtual ~IScriptHooks() = default;
    virtual void scriptHook(const std::string& word) = 0;
};

}  // namespace tovina
