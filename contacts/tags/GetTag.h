#pragma once
// The tag picker: arrows walk "TagBtn0".."TagBtn4" with wrap-around, the
// example image shows the chosen colour, "NewFriendTag" carries the choice.
#include <string>

#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/Wiring.h"

namespace qv {

struct GetTagState {
    int32_t LabelIndexCounter = 0;  // the chosen tag number, 0-4
};

// Pure: the next number after `counter + step`, reduced into 0-4 both ways.
int32_t wrapTagIndex(int32_t counter, int32_t step);

class GetTag : public Cloneable<GetTag> {
  public:
    explicit GetTag(AppProcess& app) : app_(&app) {}

    View* LabelExample = nullptr;
    std::string TagBtn = "TagBtn0";

    // Inside "ContactSelected": starts at the friend's tag ("FriendTag").
    // Inside "AddFriendPanel": starts at "TagBtn0".
    void onEnable() override;
    void NextLabel() { step(1); }
    void PreviousLabel() { step(-1); }
    void SaveNewFriendTag();

    // Starts the picker at a tag (shared with the add panel).
    void startAt(const std::string& tag);

    void remap(const ViewMap& map) override { LabelExample = map(LabelExample); }

  private:
    void step(int32_t delta);
    void show(int32_t number);
    AppProcess* app_;

  public:
    void requireViews(RequiredViews& need) const override { need(LabelExample, "LabelExample"); }
};

}  // namespace qv
