#pragma once

namespace tovina {

// Releases listeners, children and references; the object is not used afterwards.
class IDisposable {
  public:
    virtual ~IDisposable() = default;
    virtual void dispose() = 0;
};

}  // namespace tovina
