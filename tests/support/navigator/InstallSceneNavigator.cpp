// Linked into every game test program: the real navigator is installed before the first test, as the
// launch installs it, so scenes driven by a test open the real next scene. A test that checks which
// scene is asked for installs a RecordingNavigator over it for its own lifetime.
#include "game/app/SceneNavigator.h"

#include <gtest/gtest.h>

namespace {

class SceneNavigatorEnvironment : public testing::Environment {
public:
    void SetUp() override { game::installNavigator(&navigator_); }
    void TearDown() override { game::installNavigator(nullptr); }

private:
    game::SceneNavigator navigator_;
};

const testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new SceneNavigatorEnvironment);

} // namespace
