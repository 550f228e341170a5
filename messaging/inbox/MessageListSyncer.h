#pragma once
// Asks for the count map whenever the inbox panel is shown.
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"

namespace qv {

class MessageListSyncer : public Component {
  public:
    explicit MessageListSyncer(AppProcess& app) : app_(app) {}
    void onEnable() override;

  private:
    AppProcess& app_;
};

}  // namespace qv
