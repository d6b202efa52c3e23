/*
 * Turns an asset name into a path under the asset root, or refuses it with a reason.
 * resolveAssetPath() runs checkAssetPath() before it joins the two; the check looks at the text of
 * the name alone and does not ask the file system.
 */
#include "runtime/movie/asset_path.h"

#include <cctype>

#include "runtime/services/platform.h"

namespace rt {

bool checkAssetPath(const std::string& rel, std::string* error) {
    auto refuse = [&](const char* why) {
        if (error) *error = "refused path \"" + rel + "\": " + why;
        return false;
    };
    if (rel.empty()) return refuse("empty");
    if (rel.find('\0') != std::string::npos) return refuse("contains a NUL byte");
    if (rel.find('\\') != std::string::npos) return refuse("contains a backslash");
    if (rel.front() == '/') return refuse("absolute");
    // "C:..." and "scheme:..." both start with letters and a colon.
    std::size_t i = 0;
    if (std::isalpha(static_cast<unsigned char>(rel[0]))) {
        // For "http:x" the scan stops at the colon and the name is refused; for "img/a.png" it
        // stops at the slash and goes on.
        while (i < rel.size() && (std::isalnum(static_cast<unsigned char>(rel[i])) || rel[i] == '+' ||
                                  rel[i] == '-' || rel[i] == '.'))
            ++i;
        if (i < rel.size() && rel[i] == ':') return refuse("not a file of the asset folder");
    }
    if (rel.find("://") != std::string::npos) return refuse("not a file of the asset folder");
    std::size_t start = 0;
    while (start <= rel.size()) {
        std::size_t end = rel.find('/', start);
        if (end == std::string::npos) end = rel.size();
        // Compares whole components: "a/../b" is refused, while "a..b/c" passes.
        if (rel.compare(start, end - start, "..") == 0 && end - start == 2)
            return refuse("leaves the asset folder");
        start = end + 1;
    }
    if (rel.back() == '/') return refuse("names a folder");
    return true;
}

std::string assetRoot(const std::string& fallback) {
    if (Platform* p = Platform::currentOrNull(); p && !p->assetRoot.empty()) return p->assetRoot;
    return fallback;
}

std::string resolveAssetPath(const std::string& root, const std::string& rel, std::string* error) {
    // An accepted name is never empty, so an empty result always means a refusal.
    if (!checkAssetPath(rel, error)) return "";
    if (root.empty()) return rel;
    if (root.back() == '/') return root + rel;
    return root + "/" + rel;
}

}  // namespace rt
