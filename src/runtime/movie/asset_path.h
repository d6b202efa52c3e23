#pragma once
// Asset paths: every file the runtime loads is named relative to the asset root. Absolute paths,
// ".." components, "scheme://" addresses and other escapes are refused.
#include <string>

namespace rt {

// True when `rel` is a safe relative path; otherwise false with the reason in `error`.
bool checkAssetPath(const std::string& rel, std::string* error);

// The asset root: the installed Platform's assetRoot when a platform is installed and its root is
// set, else `fallback`.
std::string assetRoot(const std::string& fallback = "");

// root + "/" + rel after checkAssetPath; "" (with the reason in `error`) when refused.
std::string resolveAssetPath(const std::string& root, const std::string& rel, std::string* error);

}  // namespace rt
