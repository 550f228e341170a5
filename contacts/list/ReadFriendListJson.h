#pragma once
// Builds the contact screen's lists from the friend file: the main list (the
// built-in contact first, then by nickname) and the four colour groups. Every
// rebuild also applies the file rules (ordering, built-in contact, rewrite).
#include <vector>

#include "platform/AppProcess.h"
#include "platform/engine/Component.h"

namespace qv {

struct FriendInfo;

class ReadFriendListJson : public Component {
  public:
    static constexpr const char* kMainListPath =
        "MainCanvas/Contact/Panel/Scroll View For Alphabet/Viewport/Panel For Friend List";
    static constexpr const char* kGroupListPaths[4] = {
        "MainCanvas/Contact/Panel/Scroll View For First/Viewport/Panel For FirstColor",
        "MainCanvas/Contact/Panel/Scroll View For Second/Viewport/Panel For SecondColor",
        "MainCanvas/Contact/Panel/Scroll View For Third/Viewport/Panel For ThirdColor",
        "MainCanvas/Contact/Panel/Scroll View For Fourth/Viewport/Panel For FourthColor",
    };

    explicit ReadFriendListJson(AppProcess& app) : app_(app) {}

    View* ordersPanel = nullptr;
    View* orderPanelFirstColor = nullptr;
    View* orderPanelSecondColor = nullptr;
    View* orderPanelThirdColor = nullptr;
    View* orderPanelFourthColor = nullptr;
    std::vector<View*> orderTypes;  // the first is the friend row
    int maxOrders = 50;             // first capacity; the table grows past it
    std::vector<View*> orders;      // main-list rows of the current build
    int currOrders = 0;
    View* WriteMessage = nullptr;
    View* ContactSelected = nullptr;
    View* Notice = nullptr;  // shown with a text child "NoticeText" for a damaged file

    void awake() override;
    void start() override;
    void onDestroy() override;

    void SetContactList();
    void ClearContactList();
    void GoToContactSelected(View& row);
    void GoToWrittingMsg(View& row);

  private:
    void findLists();
    View* makeRow(View& panel, const std::string& address, const FriendInfo& info, int number);
    AppProcess& app_;
};

}  // namespace qv
