#pragma once
// Shared storage backends: one JSON file per shared object under a data folder, and an in-memory
// store for tests.
//
// File layout: <dir>/<encoded name>@<encoded path>.json, where every byte outside
// [A-Za-z0-9._-] is written as %XX, so no name or path can leave the folder. Very long names are
// cut and followed by a hash of the whole pair. The file holds, compactly,
//   {"name": NAME, "path": PATH, "data": {KEY: STRING | INTEGER, ...}}
// A file larger than MAX_SHARED_OBJECT_BYTES or nested deeper than MAX_SHARED_OBJECT_DEPTH cannot
// be read, so a save larger than that is refused (a "trace" line) and the old file stays.
// Writes are atomic: a temporary file <file>.<pid>.<n>.tmp in the same folder (the first n that is
// free), write, fsync, rename, fsync the folder. The save holds an flock on its temporary file
// from before its name can be seen (the folder's flock, shared, covers the moment of creation)
// until the rename, so several copies of the app can save into one folder at once and the file is
// always a whole object one of them wrote.
// A file that cannot be read or parsed reads as empty (one "trace" line) and is moved aside as
// <file>.1.corrupt (the older copies become .2 and .3; older ones are dropped). Values of other
// types cannot be read through SharedObject but are written back unchanged. When the storage
// starts, it removes the temporary files that no live save holds locked (those of saves that were
// interrupted), under the folder's flock, exclusive.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/services/platform.h"

namespace rt {

using SharedData = std::map<std::string, StoredValue>;

// The file name (no folder) that holds the object (name, path).
std::string sharedObjectFileName(const std::string& name, const std::string& path);

// Values of other types (floats, booleans, null, arrays, objects, integers beyond the signed 64-bit
// range) by key, as their JSON text.
using OpaqueValues = std::map<std::string, std::string>;

// The file's text for an object. A key in both `data` and `opaque` takes the value of `data`; an
// opaque value that is not JSON or nests too deep for a file is left out.
std::string encodeSharedObject(const std::string& name, const std::string& path, const SharedData& data,
                               const OpaqueValues& opaque = {});

struct SharedDocument {
    std::string name, path;
    SharedData data;
    OpaqueValues opaque;
};

// Parses a file's text; nullopt when it is not a shared-object document.
std::optional<SharedDocument> decodeSharedObject(std::string_view text);

// Files larger than this read as corrupt, and a save larger than this is refused.
constexpr std::size_t MAX_SHARED_OBJECT_BYTES = 1 << 20;
// Files whose arrays and objects nest deeper than this (the document itself is one level) read as
// corrupt.
constexpr int MAX_SHARED_OBJECT_DEPTH = 64;
// Copies of unusable files kept aside per object.
constexpr int KEPT_CORRUPT_COPIES = 3;

std::shared_ptr<Storage> makeFileStorage(std::string dir);

// In-memory storage. Flushing copies an object's data into `persisted`, which a test can read;
// setFlushFails(true) makes every flush fail.
class MemoryStorage : public Storage {
  public:
    std::shared_ptr<SharedObject> getLocal(const std::string& name, const std::string& path = "/") override;
    std::optional<SharedData> persisted(const std::string& name, const std::string& path = "/") const;
    void setFlushFails(bool fails) { state_->flushFails = fails; }

    struct State {
        std::map<std::pair<std::string, std::string>, SharedData> persisted;
        bool flushFails = false;
    };

  private:
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::map<std::pair<std::string, std::string>, std::shared_ptr<SharedObject>> objects_;
};

std::shared_ptr<MemoryStorage> makeMemoryStorage();

}  // namespace rt
