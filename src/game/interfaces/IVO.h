#pragma once

namespace tovina {

// Marker of value records.
class IVO {
  public:
    virtual ~IVO() = default;
};

}  // namespace tovina
