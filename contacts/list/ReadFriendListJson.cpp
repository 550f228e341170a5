#include "contacts/list/ReadFriendListJson.h"

#include <unicode/unistr.h>

#include "contacts/list/FriendListSyncer.h"
#include "contacts/list/FriendOrder.h"
#include "contacts/store/SaveFriendData.h"
#include "contacts/tags/ColorDefinition.h"
#include "platform/engine/FindNamed.h"
#include "platform/engine/Wiring.h"
#include "platform/theme/Contrast.h"
#include "platform/theme/Theme.h"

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
    // A large friend file is read on a worker; the lists are built when it is
    // done (SetContactList through the rebuilder), not in the first frame.
    try {
        SaveFriendData::beginLoading(app_);
    } catch (const StorageError& e) {
        app_.log().write(std::string("Friend list not loaded: ") + e.what());
    }
    if (!SaveFriendData::isLoading(app_)) SetContactList();
}

void ReadFriendListJson::findLists() {
    View* root = app_.scenes().root();
    if (!root) return;
    if (!rows.ordersPanel) rows.ordersPanel = need(*root, kMainListPath);
    for (int i = 0; i < 4; ++i)
        if (!colorGroups[i].ordersPanel)
            colorGroups[i].ordersPanel = need(*root, kGroupListPaths[i]);
}

void ReadFriendListJson::ClearContactList() {
    findLists();
    rows.clear();
    for (RowList& group : colorGroups) group.clear();
    shown_.clear();
    for (auto& members : groupMembers_) members.clear();
}

void ReadFriendListJson::fillRow(View& row, size_t number, const std::string& address,
                                 const FriendInfo& info) {
    setChildText(row, "Address", address);
    setChildText(row, "BoxPublicKey", info.PublicKey);
    setChildText(row, "NickName", info.NickName);
    setChildText(row, "Tag", info.Tag);
    if (View* img = row.child("TagImg")) {
        img->color = ColorDefinition::colorOf(app_, info.Tag);
        if (View* initial = img->child("Initial")) {
            initial->text = initialOf(info.NickName);
            // White reads on most group colours; ink on the yellow and green.
            initial->textColor = theme::readableOn(img->color, Color{1, 1, 1, 1}, theme::kInk);
        }
    }
    if (auto* order = row.get<FriendOrder>()) order->orderNumber = static_cast<int>(number);
    View* rowPtr = &row;
    row.onClick.push_back([this, rowPtr] { GoToContactSelected(*rowPtr); });
    if (View* write = findNamed(row, "writeMsgBtn"))
        write->onClick.push_back([this, rowPtr] { GoToWrittingMsg(*rowPtr); });
}

// A row filled while scrolling: the table may have changed since the lists
// were built (their rebuild follows), so a place past its end fills nothing.
void ReadFriendListJson::fillShown(View& row, size_t number, size_t shownPlace) {
    const FriendMap& table = SaveFriendData::friends(app_);
    if (shownPlace >= shown_.size() || shown_[shownPlace] >= table.size()) return;
    const auto& [address, info] =
        *(table.begin() + static_cast<std::ptrdiff_t>(shown_[shownPlace]));
    fillRow(row, number, address, info);
}

void ReadFriendListJson::SetContactList() {
    try {
        SaveFriendData::rebuildFriendFile(app_);
    } catch (const StorageError& e) {
        app_.log().write(std::string("Friend list not rebuilt: ") + e.what());
    }
    auto& s = SaveFriendData::state(app_);
    // The lists already show this very table: their rows stay as they are.
    const bool unchanged = s.fileStamp != 0 && s.fileStamp == listsStamp_ && rows.ordersPanel &&
                           rows.size() == shown_.size();
    if (!unchanged) {
        ClearContactList();
        listsStamp_ = 0;
        if (rows.ordersPanel) showTable();
        listsStamp_ = s.fileStamp;
    }
    if (!s.pendingNotice.empty()) {
        if (Notice) {
            if (View* t = needNamed(*Notice, "NoticeText")) t->text = s.pendingNotice;
            Notice->setActive(true);
        }
        s.pendingNotice.clear();
    }
}

void ReadFriendListJson::showTable() {
    // The built-in contact first, then every other friend in table order; each
    // colour group numbers its rows by itself.
    const FriendMap& table = SaveFriendData::friends(app_);
    shown_.reserve(table.size());
    if (auto builtin = SaveFriendData::builtinContact(app_)) {
        auto it = table.find(builtin->Address);
        if (it != table.end()) shown_.push_back(static_cast<size_t>(it - table.begin()));
    }
    for (size_t i = 0; i < table.size(); ++i) {
        const auto& [address, info] = *(table.begin() + static_cast<std::ptrdiff_t>(i));
        if (SaveFriendData::isBuiltinAddress(app_, address)) continue;
        int g = tagNumber(info.Tag);
        if (g >= 1 && g <= 4) groupMembers_[g - 1].push_back(shown_.size());
        shown_.push_back(i);
    }
    rows.show(shown_.size(), [this](View& row, size_t number) { fillShown(row, number, number); });
    for (int g = 0; g < 4; ++g) {
        if (!colorGroups[g].ordersPanel) continue;
        colorGroups[g].show(groupMembers_[g].size(), [this, g](View& row, size_t number) {
            fillShown(row, number, groupMembers_[g][number]);
        });
    }
}

// A selection that could not be stored opens nothing: the screen would
// show, or write to, the friend selected before.
static bool storeSelection(AppProcess& app, FriendListSyncer& sync) {
    try {
        sync.UpdateFriendData();
        return true;
    } catch (const StorageError& e) {
        app.log().write(std::string("Friend not selected: ") + e.what());
        return false;
    }
}

void ReadFriendListJson::GoToContactSelected(View& row) {
    if (auto* sync = row.get<FriendListSyncer>(); sync && storeSelection(app_, *sync))
        sync->ShowContactSelected();
}

void ReadFriendListJson::GoToWrittingMsg(View& row) {
    if (auto* sync = row.get<FriendListSyncer>(); sync && storeSelection(app_, *sync))
        sync->ShowSendMsgPopUp();
}

}  // namespace qv
