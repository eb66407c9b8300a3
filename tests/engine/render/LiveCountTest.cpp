// The live counts of textures and meshes follow every way one is made and freed: made, copied
// (meshes; a texture holding a budget share moves only), moved (the moved-from one still lives
// until it goes), shared, freed.
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace tf {
namespace {

template <class T>
void CountsEveryWayOfMakingAndFreeing() {
    const long base = T::LiveCount();
    {
        T a;
        EXPECT_EQ(T::LiveCount(), base + 1) << "made";
        T b;
        if constexpr (std::is_copy_constructible_v<T>) {
            T copy = a;
            EXPECT_EQ(T::LiveCount(), base + 3) << "copied";
            b = copy;
            EXPECT_EQ(T::LiveCount(), base + 3) << "assigned: no new object";
        }
        EXPECT_EQ(T::LiveCount(), base + 2);
        T c = std::move(b);
        EXPECT_EQ(T::LiveCount(), base + 3) << "moved: the moved-from one is still alive";
        c = std::move(a);
        EXPECT_EQ(T::LiveCount(), base + 3) << "move-assigned: no new object";
        std::vector<T> many(5);
        EXPECT_EQ(T::LiveCount(), base + 8) << "five in a vector";
        many.resize(2);
        EXPECT_EQ(T::LiveCount(), base + 5) << "three of them freed";
        auto shared = std::make_shared<T>();
        auto again = shared;
        EXPECT_EQ(T::LiveCount(), base + 6) << "one shared by two owners";
    }
    EXPECT_EQ(T::LiveCount(), base) << "all freed";
}

TEST(LiveCount, TexturesAndMeshesAreCountedFromMadeToFreed) {
    CountsEveryWayOfMakingAndFreeing<Texture>();
    CountsEveryWayOfMakingAndFreeing<Mesh>();
}

}  // namespace
}  // namespace tf
