#pragma once

namespace tovina {

// Begin, pause without releasing, resume.
class IFreezable {
  public:
    virtual ~IFreezable() = default;
    virtual void start() = 0;
    virtual void freeze() = 0;
    virtual void restore() = 0;
};

}  // namespace tovina
