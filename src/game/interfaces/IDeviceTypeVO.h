#pragma once

namespace tovina {

// Marker of a device command's record; every caller passes none.
class IDeviceTypeVO {
  public:
    virtual ~IDeviceTypeVO() = default;
};

}  // namespace tovina
