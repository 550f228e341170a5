#pragma once
// Builds the contact screen's lists from the friend file: the main list (the
// built-in contact first, then by nickname) and the four colour groups. Every
// rebuild also applies the file rules (ordering, built-in contact, rewrite).
#include <cstdint>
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
    // The lists hold places in the friend table, not a copy of the friends.
    // The main list: the built-in contact first (when it is in the table),
    // then the table in list order without it.
    static constexpr size_t kNone = static_cast<size_t>(-1);
    size_t builtinPlace_ = kNone;  // the built-in address's place in list order
    bool builtinFirst_ = false;    // shown as row 0
    size_t mainCount() const;
    size_t placeOfRow(size_t row) const;
    // Each colour group: its friends as places in the table's records
    // (which stay where they are when a friend is added), in list order.
    std::vector<uint32_t> groupMembers_[4];
    void fillMember(View& row, size_t number, uint32_t record);
    void fillMainRow(View& row, size_t number);
    Color initialColorOn(Color background);
    std::vector<std::pair<Color, Color>> initialColors_;  // background -> initial's colour
    void showTable();  // fills the five lists from the friend table
    // The new friend at `place` (list order): its row and group row placed,
    // only the rows with views at or after them written again.
    void showInserted(size_t place);
    uint64_t listsVersion_ = 0;  // the friend table's version the lists show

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
