// Both scenes as the app builds them: every view a controller requires is
// set, and every view it looks up by name is there.
#include <gtest/gtest.h>

#include "platform/engine/Wiring.h"
#include "scenes/Scenes.h"
#include "tests/support/FakeWebSocket.h"
#include "tests/support/Phone.h"

namespace qv {
namespace {

TEST(SceneWiring, EveryRequiredViewOfBothScenesIsThere) {
    for (int scene : {kStartScene, kMainScene}) {
        test::Phone phone;
        phone.app().webSockets = std::make_shared<FakeWebSocketFactory>();
        phone.load(scene);
        phone.run(100);
        std::string gaps;
        for (const std::string& gap : checkWiring(phone.root())) gaps += "\n  " + gap;
        EXPECT_EQ(gaps, "") << "scene " << scene;
    }
}

}  // namespace
}  // namespace qv
