// The burn consumes a picture of the paper with its text: captured once per
// note from what the renderer drew, cut to the paper's rectangle.
#include "MessagingFixture.h"
#include "desktop/DesktopServices.h"
#include "desktop/SoftwareSurface.h"
#include "messaging/read/MessageTextColor.h"

namespace qv::test {
namespace {

class PaperCaptureTest : public MessagingTest {
  protected:
    void answer(FakeWebSocket& ws, const json& frame) override {
        MessagingTest::answer(ws, frame);
        if (frame["type"] == "fetchAllMessageContentList")
            reply(ws, "fetchAllMessageContentList",
                  json::array(
                      {noteFor(alice, me, "WWWWWWWWWWWWWWWW", 1), noteFor(alice, me, "x", 2)}));
        if (frame["type"] == "confirmMessage") reply(ws, "confirmMessage", "ok");
    }
};

TEST_F(PaperCaptureTest, CapturesThePaperWithItsTextOnce) {
    desktop::SoftwareSurface surface(phone.app(), 2);
    int captures = 0;
    phone.app().screenCapture = std::make_unique<desktop::RendererScreenCapture>([&] {
        ++captures;
        return surface.capture();
    });
    push("fetchAllMessageCountList",
         {{alice.address, {{"last_timestamp", 1700000000000000}, {"count", 2}}}});
    phone.tap(std::string(kRows) + "/InboxRow0");
    phone.run(200);
    EXPECT_EQ(captures, 1);
    auto picture = phone.view(std::string(kSee) + "/BurningAnimation/FireBurn").image;
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 660);  // the paper is 330 x 440 logical pixels
    EXPECT_EQ(picture->height, 880);
    // Mostly the paper's colour, with the white text on it.
    const Color paper = phone.view(std::string(kSee) + "/Paper").color;
    auto near = [](uint8_t v, float f) { return std::abs(v - f * 255) < 12; };
    size_t paperPixels = 0, light = 0, n = picture->rgba.size() / 4;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = &picture->rgba[i * 4];
        if (near(p[0], paper.r) && near(p[1], paper.g) && near(p[2], paper.b)) ++paperPixels;
        if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++light;
    }
    EXPECT_GT(paperPixels, n / 2);
    EXPECT_GT(light, 100u);

    // Confirmed: the burn plays on that picture; the next note is captured after it.
    phone.tap(std::string(kSee) + "/ConfirmBtn");
    phone.run(200);
    EXPECT_EQ(phone.view(std::string(kSee) + "/BurningAnimation/FireBurn").image, picture);
    phone.run(2500);
    EXPECT_TRUE(phone.shown(std::string(kSee) + "/Paper"));
    EXPECT_FALSE(phone.shown(std::string(kSee) + "/BurningAnimation"));
    EXPECT_EQ(phone.text(std::string(kSee) + "/Paper/MsgText"), "x");
    EXPECT_EQ(captures, 2);
}

}  // namespace
}  // namespace qv::test
