#pragma once
// Readable parameterised tests: a parameter type says how it prints (PrintTo, which gtest uses in
// test lists and failure messages instead of a byte dump), and ReadableName names each test
// after that print, with every character a test name cannot hold turned into '_'.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace test_support {

struct ReadableName {
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T>& info) const {
        std::string name = ::testing::PrintToString(info.param);
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    }
};

}  // namespace test_support
