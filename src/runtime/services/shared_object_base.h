#pragma once
// Common part of the shared objects: the values in memory and the "store" trace record.
#include <string>

#include "runtime/services/storage.h"

namespace rt::detail {

class SharedObjectBase : public SharedObject {
  public:
    SharedObjectBase(std::string name, std::string path, SharedData data)
        : name_(std::move(name)), path_(std::move(path)), data_(std::move(data)) {}

    const std::string& name() const override { return name_; }
    bool has(const std::string& key) const override { return data_.count(key) != 0; }
    std::optional<StoredValue> get(const std::string& key) const override;
    void set(const std::string& key, StoredValue v) override;
    void remove(const std::string& key) override;
    void clear() override;
    std::vector<std::string> keys() const override;

  protected:
    void recordFlush(bool ok) const;
    std::string name_, path_;
    SharedData data_;
    OpaqueValues opaque_;  // values of other types read from the file, written back as they were
};

}  // namespace rt::detail
