#pragma once
// How movie and image files are loaded: into which class space (nullptr: the running one; the
// first definition of a class name stays in force) and whether images are decoded on load.
namespace rt {
class ClassSpace;
}

namespace tovina {

struct LoaderContext {
    rt::ClassSpace* classSpace = nullptr;
    bool decodeImagesOnLoad = false;
    bool checkPolicyFile = false;
};

}  // namespace tovina
