#pragma once
// Builds the contact screen's lists from the friend file: the main list (the
// built-in contact first, then by nickname) and the four colour groups. Every
// rebuild also applies the file rules (ordering, built-in contact, rewrite).
#include <string>
#include <utility>
#include <vector>

#include "contacts/store/FriendInfo.h"
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/Wiring.h"
#include "platform/ui/RowList.h"

namespace qv {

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

    // The main list (ordersPanel "Panel For Friend List") and the four colour
    // groups (orderPanelFirstColor .. orderPanelFourthColor); each has the
    // friend row as its template.
    RowList rows;
    RowList colorGroups[4];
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
    void fillRow(View& row, size_t number, const std::string& address, const FriendInfo& info);
    AppProcess& app_;
    // The main list's rows as places in the friend table (no copy of the
    // friends: the table is rebuilt with the lists on every change).
    std::vector<size_t> shown_;
    std::vector<size_t> groupMembers_[4];  // places in shown_
    void fillShown(View& row, size_t number, size_t shownPlace);
    void showTable();          // fills the five lists from the friend table
    uint64_t listsStamp_ = 0;  // the friend file's stamp the lists were built from

  public:
    void requireViews(RequiredViews& need) const override {
        need(WriteMessage, "WriteMessage");
        need(ContactSelected, "ContactSelected");
        need(Notice, "Notice");
        need.named(Notice, "NoticeText");
        need.scenePath(kMainListPath);
        for (const char* group : kGroupListPaths) need.scenePath(group);
    }
};

}  // namespace qv
