/*
 * Runs rt::SmallVector beside a std::vector of strings that goes through the same steps, and
 * compares contents, order and size. Element lifetimes are checked through one shared counter,
 * which Item's constructors raise and its destructor lowers. The inner braces in the tests destroy
 * the vectors before the counter is expected to be back at zero.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/small_vector.h"

namespace {

int g_live = 0;

// Counts its instances, so that a lost or doubled element shows.
struct Item {
    std::string v;
    Item(std::string s = {}) : v(std::move(s)) { ++g_live; }
    Item(const Item& o) : v(o.v) { ++g_live; }
    // A moved-from Item still exists and will be destroyed, so moving must count the new object
    // just as copying does.
    Item(Item&& o) noexcept : v(std::move(o.v)) { ++g_live; }
    // Assignment makes no new object, so the defaulted operators leave the count alone.
    Item& operator=(const Item&) = default;
    Item& operator=(Item&&) noexcept = default;
    ~Item() { --g_live; }
};

using Vec = rt::SmallVector<Item, 2>;

std::vector<std::string> values(const Vec& v) {
    std::vector<std::string> out;
    for (const Item& i : v) out.push_back(i.v);
    return out;
}

Vec filled(int n) {
    Vec v;
    // The temporary Item dies at the end of the statement, so afterwards only stored elements
    // count.
    for (int i = 0; i < n; ++i) v.push_back(Item(std::to_string(i)));
    return v;
}

std::vector<std::string> expected(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(std::to_string(i));
    return out;
}

// Inline (0 to 2 elements), just outgrown (3) and well beyond (9).
TEST(SmallVector, KeepsOrderAndLifetimesInlineAndOutgrown) {
    for (int n : {0, 1, 2, 3, 9}) {
        SCOPED_TRACE(n);
        {
            Vec v = filled(n);
            EXPECT_EQ(values(v), expected(n));
            Vec copied(v);
            Vec moved(std::move(v));
            EXPECT_TRUE(v.empty());
            EXPECT_EQ(values(copied), expected(n));
            EXPECT_EQ(values(moved), expected(n));
            Vec assigned = filled(5);
            assigned = moved;
            EXPECT_EQ(values(assigned), expected(n));
            assigned = filled(1);
            assigned = std::move(moved);
            EXPECT_EQ(values(assigned), expected(n));
            // With n = 3, copied and assigned hold three Items each, so the count is 6.
            EXPECT_EQ(g_live, 2 * n);  // copied and assigned; the moved-from ones are empty
            assigned.resize(std::size_t(n) + 2);
            EXPECT_EQ(assigned.size(), std::size_t(n) + 2);
            assigned.resize(1);
            // For n = 0 the one element left came from resize and holds an empty string; otherwise
            // it is the first original, "0".
            EXPECT_EQ(values(assigned), n ? expected(1) : std::vector<std::string>{""});
        }
        EXPECT_EQ(g_live, 0);
    }
}

// An element of its own pushed while it is full: copied before the storage moves.
TEST(SmallVector, PushOfItsOwnElementWhenFull) {
    for (int n : {2, 4}) {
        SCOPED_TRACE(n);
        {
            Vec v = filled(n);
            // Both sizes must fill the storage exactly, or the first push would not have to grow
            // it.
            ASSERT_EQ(v.size(), v.capacity());
            v.push_back(v.front());
            // The last element is now the "0" just pushed, so n = 2 ends as 0, 1, 0, 0.
            v.push_back(v.back());
            auto want = expected(n);
            want.push_back("0");
            want.push_back("0");
            EXPECT_EQ(values(v), want);
        }
        EXPECT_EQ(g_live, 0);
    }
}

// Insert and erase at the front, the middle and the end, inline and outgrown.
TEST(SmallVector, InsertAndEraseKeepTheOthersInOrder) {
    for (int n : {1, 2, 5}) {
        for (int at : {0, n / 2, n}) {
            SCOPED_TRACE(testing::Message() << n << " at " << at);
            {
                Vec v = filled(n);
                auto want = expected(n);
                v.insert(v.begin() + at, Item("new"));
                want.insert(want.begin() + at, "new");
                EXPECT_EQ(values(v), want);
                v.erase(v.begin() + at);
                EXPECT_EQ(values(v), expected(n));
                // With n = 5 and at = 2 this leaves 2, 3, 4; at = 0 passes an empty range, and at
                // = n removes everything.
                v.erase(v.begin(), v.begin() + at);
                want = expected(n);
                want.erase(want.begin(), want.begin() + at);
                EXPECT_EQ(values(v), want);
                EXPECT_EQ(g_live, int(want.size()));
            }
            EXPECT_EQ(g_live, 0);
        }
    }
}

TEST(SmallVector, AssignAndClear) {
    Vec v = filled(3);
    v.assign(4, Item("x"));
    EXPECT_EQ(values(v), (std::vector<std::string>{"x", "x", "x", "x"}));
    v.clear();
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(g_live, 0);
}

}  // namespace
