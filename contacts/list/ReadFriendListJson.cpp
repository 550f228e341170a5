#include "contacts/list/ReadFriendListJson.h"

#include <unicode/unistr.h>

#include "contacts/list/FriendList.h"
#include "contacts/list/FriendListSyncer.h"
#include "contacts/list/FriendOrder.h"
#include "contacts/store/SaveFriendData.h"
#include "contacts/tags/ColorDefinition.h"
#include "platform/engine/FindNamed.h"

namespace qv {

// The avatar letter: the nickname's first character, upper case.
static std::string initialOf(const std::string& nickname) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(nickname);
    if (u.isEmpty()) return "?";
    icu::UnicodeString first(u, 0, u.moveIndex32(0, 1));
    std::string out;
    first.toUpper().toUTF8String(out);
    return out;
}

void ReadFriendListJson::awake() {
    SaveFriendData::state(app_).contactListRebuilder = [this] { SetContactList(); };
}

void ReadFriendListJson::onDestroy() {
    auto& s = SaveFriendData::state(app_);
    s.contactListRebuilder = nullptr;
}

void ReadFriendListJson::start() {
    findLists();
    SetContactList();
}

void ReadFriendListJson::findLists() {
    View* root = app_.scenes().root();
    if (!root) return;
    if (!ordersPanel) ordersPanel = root->find(kMainListPath);
    View** groups[4] = {&orderPanelFirstColor, &orderPanelSecondColor, &orderPanelThirdColor,
                        &orderPanelFourthColor};
    for (int i = 0; i < 4; ++i)
        if (!*groups[i]) *groups[i] = root->find(kGroupListPaths[i]);
}

void ReadFriendListJson::ClearContactList() {
    findLists();
    for (View* panel : {ordersPanel, orderPanelFirstColor, orderPanelSecondColor,
                        orderPanelThirdColor, orderPanelFourthColor})
        if (panel) panel->destroyChildren();
    orders.clear();
    currOrders = 0;
}

View* ReadFriendListJson::makeRow(View& panel, const std::string& address, const FriendInfo& info,
                                  int number) {
    if (orderTypes.empty() || !orderTypes.front()) return nullptr;
    View& row = View::instantiate(*orderTypes.front(), panel);
    // Numbered, so that a row can be reached by its path ("FriendRow2").
    row.name = orderTypes.front()->name + std::to_string(number);
    row.setActive(true);
    row.position = rowPosition(number);
    auto setText = [&row](const char* name, const std::string& value) {
        if (View* v = row.child(name)) v->text = value;
    };
    setText("Address", address);
    setText("BoxPublicKey", info.PublicKey);
    setText("NickName", info.NickName);
    setText("Tag", info.Tag);
    if (View* img = row.child("TagImg")) {
        img->color = ColorDefinition::colorOf(app_, info.Tag);
        if (View* initial = img->child("Initial")) initial->text = initialOf(info.NickName);
    }
    if (auto* order = row.get<FriendOrder>()) order->orderNumber = number;
    View* rowPtr = &row;
    row.onClick.push_back([this, rowPtr] { GoToContactSelected(*rowPtr); });
    if (View* write = findNamed(row, "writeMsgBtn"))
        write->onClick.push_back([this, rowPtr] { GoToWrittingMsg(*rowPtr); });
    return &row;
}

void ReadFriendListJson::SetContactList() {
    ClearContactList();
    try {
        SaveFriendData::rebuildFriendFile(app_);
    } catch (const StorageError& e) {
        app_.log().write(std::string("Friend list not rebuilt: ") + e.what());
    }
    auto& s = SaveFriendData::state(app_);
    if (!ordersPanel) return;

    // The built-in contact first, then every other friend in table order. Each
    // row has its own place, and each colour group numbers its rows by itself.
    int place = 0;
    if (auto builtin = SaveFriendData::builtinContact(app_)) {
        auto it = s.FriendList.find(builtin->Address);
        if (it != s.FriendList.end()) {
            orders.push_back(makeRow(*ordersPanel, it->first, it->second, place++));
        }
    }
    View* groups[4] = {orderPanelFirstColor, orderPanelSecondColor, orderPanelThirdColor,
                       orderPanelFourthColor};
    int groupCount[4] = {0, 0, 0, 0};
    for (const auto& [address, info] : s.FriendList) {
        if (SaveFriendData::isBuiltinAddress(app_, address)) continue;
        orders.push_back(makeRow(*ordersPanel, address, info, place++));
        int g = tagNumber(info.Tag);
        if (g >= 1 && g <= 4 && groups[g - 1])
            makeRow(*groups[g - 1], address, info, groupCount[g - 1]++);
    }
    currOrders = place;

    if (!s.pendingNotice.empty()) {
        if (Notice) {
            if (View* t = findNamed(*Notice, "NoticeText")) t->text = s.pendingNotice;
            Notice->setActive(true);
        }
        s.pendingNotice.clear();
    }
}

void ReadFriendListJson::GoToContactSelected(View& row) {
    if (auto* sync = row.get<FriendListSyncer>()) {
        sync->UpdateFriendData();
        sync->ShowContactSelected();
    }
}

void ReadFriendListJson::GoToWrittingMsg(View& row) {
    if (auto* sync = row.get<FriendListSyncer>()) {
        sync->UpdateFriendData();
        sync->ShowSendMsgPopUp();
    }
}

}  // namespace qv
