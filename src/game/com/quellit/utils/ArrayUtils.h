#pragma once
// Random picks, shuffles, number ranges and comparisons over arrays (class-level). Values are
// compared with ==; removeValueFromArray removes the first occurrence, so compareArrays counts
// repeated values one by one. Random draws come from RandomSource.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "game/utils/RandomSource.h"

namespace tovina {

template <class T>
struct ArrayComparison {
    std::vector<T> common;
    std::vector<T> unique;
};

class ArrayUtils {
  public:
    ArrayUtils() = delete;

    // round(r * (length - 1)), halves rounded up, for a uniform r in [0, 1): both ends come half as
    // often as each inner position. 0 for an empty array.
    template <class T>
    static std::size_t getRandomIndexFromArray(const std::vector<T>& array) {
        if (array.size() < 2) return 0;
        double r = RandomSource::random();
        auto i = static_cast<std::size_t>(std::floor(r * double(array.size() - 1) + 0.5));
        return std::min(i, array.size() - 1);
    }

    template <class T>
    static std::optional<T> getRandomFromArray(const std::vector<T>& array) {
        if (array.empty()) return std::nullopt;
        return array[getRandomIndexFromArray(array)];
    }

    // The elements in random order; `array` ends empty.
    template <class T>
    static std::vector<T> randomizeArray(std::vector<T>& array) {
        std::vector<T> out;
        out.reserve(array.size());
        const std::size_t n = array.size();
        for (std::size_t k = 0; k < n; ++k) {
            std::size_t i = getRandomIndexFromArray(array);
            out.push_back(std::move(array[i]));
            array.erase(array.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return out;
    }

    // start to end inclusive, ascending; empty when end < start.
    static std::vector<unsigned> numberArray(unsigned start = 0, unsigned end = 100);

    template <class T>
    static ArrayComparison<T> compareArrays(const std::vector<T>& a, const std::vector<T>& b) {
        ArrayComparison<T> out;
        std::vector<T> walked = copyArray(a.size() >= b.size() ? a : b);
        std::vector<T> pool = copyArray(a.size() >= b.size() ? b : a);
        for (std::size_t i = 0; i < walked.size(); ++i) {
            if (pool.empty()) {
                out.unique.insert(out.unique.end(), walked.begin() + static_cast<std::ptrdiff_t>(i),
                                  walked.end());
                break;
            }
            if (arrayContainsValue(pool, walked[i])) {
                removeValueFromArray(pool, walked[i]);
                out.common.push_back(walked[i]);
            } else {
                out.unique.push_back(walked[i]);
            }
        }
        return out;
    }

    template <class T>
    static bool arrayContainsValue(const std::vector<T>& array, const T& value) {
        return std::find(array.begin(), array.end(), value) != array.end();
    }
    template <class T>
    static void removeValueFromArray(std::vector<T>& array, const T& value) {
        auto it = std::find(array.begin(), array.end(), value);
        if (it != array.end()) array.erase(it);
    }
    template <class T>
    static std::vector<T> createUniqueCopy(const std::vector<T>& array) {
        std::vector<T> out;
        for (const auto& v : array)
            if (!arrayContainsValue(out, v)) out.push_back(v);
        return out;
    }
    template <class T>
    static std::vector<T> copyArray(const std::vector<T>& array) {
        return array;
    }
    template <class T>
    static bool arraysAreEqual(const std::vector<T>& a, const std::vector<T>& b) {
        return a == b;
    }
};

}  // namespace tovina
