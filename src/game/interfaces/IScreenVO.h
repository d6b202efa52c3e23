#pragma once
#include <string>

namespace tovina {

// A screen record's id, state and previous state (ScreenState strings).
class IScreenVO {
  public:
    virtual ~IScreenVO() = default;
    virtual int id() const = 0;
    virtual void setId(int id) = 0;
    virtual const std::string& state() const = 0;
    virtual void setState(const std::string& s) = 0;
    virtual const std::string& prevState() const = 0;
    virtual void setPrevState(const std::string& s) = 0;
};

}  // namespace tovina
