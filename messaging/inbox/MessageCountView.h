#pragma once
// The inbox total on the four bottom-bar badges, the red dots, the inbox title
// "Message (n)" and the ghost shown when nothing waits.
#include <cstdint>

#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/Wiring.h"

namespace qv {

class MessageCountView : public Component {
  public:
    explicit MessageCountView(AppProcess& app) : app_(app) {}

    int32_t GetMessageCount = 0;
    View* MsgNotificationBottom[4] = {};  // MsgNotificationBottom1..4
    View* QuorvelCount = nullptr;         // the title
    View* RedNotificationImageBot[4] = {};
    View* GhostPopup = nullptr;

    void start() override;
    void fixedUpdate(float dt) override;
    // Also every frame: a total that came with a frame is shown in that frame.
    void update(float dt) override { fixedUpdate(dt); }

    static std::string titleFor(int32_t total) {
        return total == 0 ? "Message" : "Message (" + std::to_string(total) + ")";
    }

  private:
    void writeBadges(int32_t total);
    void showDots(bool shown);
    AppProcess& app_;

  public:
    void requireViews(RequiredViews& need) const override {
        need(QuorvelCount, "QuorvelCount");
        need(GhostPopup, "GhostPopup");
        // The bottom bar has one badge and one red dot.
        need(MsgNotificationBottom[0], "MsgNotificationBottom1");
        need(RedNotificationImageBot[0], "RedNotificationImageBot1");
    }
};

}  // namespace qv
