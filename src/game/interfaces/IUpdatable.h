#pragma once
#include <memory>
#include <string>

#include "game/interfaces/IVO.h"
#include "runtime/core/event.h"

namespace tovina {

// Receives pushed updates of a kind (UpdateParams) with their record.
class IUpdatable {
  public:
    virtual ~IUpdatable() = default;
    virtual void update(const std::string& type, const std::shared_ptr<IVO>& vo) = 0;
    // The receiver's record for that kind (an AccelerometerVO for "accelerometer"), or nullptr.
    virtual std::shared_ptr<IVO> getUpdateVO(const std::string& type) = 0;

    // Ends with the object: a holder of a plain pointer to it checks it.
    std::weak_ptr<const int> updatableLife() const { return life_.lifeToken(); }

  private:
    rt::Tracked life_;  // a copy gets a life of its own
};

}  // namespace tovina
