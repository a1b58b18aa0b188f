// The engine builds and runs without any window.
#include <gtest/gtest.h>

#include "support/fakes.h"

namespace tv {
namespace {

TEST(EngineLayers, SessionRunsWithoutWindows) {
    test::TestSession t;
    t.s().views().setActiveTab(1);  // no window: a harmless default
    EXPECT_EQ(t.s().views().activeTab(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(t.s().tempFolder));
}

}  // namespace
}  // namespace tv
