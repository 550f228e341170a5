#include "contacts/list/ReadFriendListJson.h"

#include <unicode/unistr.h>

#include "contacts/list/FriendListSyncer.h"
#include "contacts/list/FriendOrder.h"
#include "contacts/store/FriendOrdering.h"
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
    builtinPlace_ = kNone;
    builtinFirst_ = false;
    for (auto& members : groupMembers_) members.clear();
    listsVersion_ = 0;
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
            initial->textColor = initialColorOn(img->color);
        }
    }
    if (auto* order = row.get<FriendOrder>()) order->orderNumber = static_cast<int>(number);
    // Set, not added: a row written again for another friend keeps one handler.
    View* rowPtr = &row;
    row.onClick = {[this, rowPtr] { GoToContactSelected(*rowPtr); }};
    if (View* write = findNamed(row, "writeMsgBtn"))
        write->onClick = {[this, rowPtr] { GoToWrittingMsg(*rowPtr); }};
}

// White reads on most group colours; ink on the yellow and green. Worked out
// once per colour, not for every row written.
Color ReadFriendListJson::initialColorOn(Color background) {
    for (const auto& [bg, text] : initialColors_)
        if (bg == background) return text;
    const Color text = theme::readableOn(background, Color{1, 1, 1, 1}, theme::kInk);
    initialColors_.emplace_back(background, text);
    return text;
}

size_t ReadFriendListJson::mainCount() const {
    const size_t n = SaveFriendData::friends(app_).size();
    return n - (builtinPlace_ != kNone ? 1 : 0) + (builtinFirst_ ? 1 : 0);
}

size_t ReadFriendListJson::placeOfRow(size_t row) const {
    if (builtinFirst_) {
        if (row == 0) return builtinPlace_;
        --row;
    }
    return row + (builtinPlace_ != kNone && row >= builtinPlace_ ? 1 : 0);
}

// Rows are filled while scrolling too: the table may have changed since the
// lists were built (their rebuild follows), so a place past its end fills
// nothing.
void ReadFriendListJson::fillMember(View& row, size_t number, uint32_t record) {
    const FriendTable& table = SaveFriendData::friends(app_);
    if (record >= table.size()) return;
    const auto& [address, info] = table.record(record);
    fillRow(row, number, address, info);
}

void ReadFriendListJson::fillMainRow(View& row, size_t number) {
    const FriendTable& table = SaveFriendData::friends(app_);
    const size_t place = placeOfRow(number);
    if (place < table.size()) fillMember(row, number, static_cast<uint32_t>(table.recordOf(place)));
}

void ReadFriendListJson::SetContactList() {
    try {
        SaveFriendData::rebuildFriendFile(app_);
    } catch (const StorageError& e) {
        app_.log().write(std::string("Friend list not rebuilt: ") + e.what());
    }
    auto& s = SaveFriendData::state(app_);
    const bool built = listsVersion_ != 0 && rows.ordersPanel;
    if (built && listsVersion_ == s.tableVersion) {
        // The lists already show this very table: their rows stay as they are.
    } else if (built && s.lastInsertion.before == listsVersion_ &&
               s.lastInsertion.after == s.tableVersion) {
        showInserted(s.lastInsertion.place);
        listsVersion_ = s.tableVersion;
    } else {
        ClearContactList();
        if (rows.ordersPanel) {
            showTable();
            listsVersion_ = s.tableVersion;
        }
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
    const FriendTable& table = SaveFriendData::friends(app_);
    for (size_t i = 0; i < table.size(); ++i) {
        const auto& [address, info] = table.inOrder(i);
        if (SaveFriendData::isBuiltinAddress(app_, address)) {
            builtinPlace_ = i;
            continue;
        }
        int g = tagNumber(info.Tag);
        if (g >= 1 && g <= 4)
            groupMembers_[g - 1].push_back(static_cast<uint32_t>(table.recordOf(i)));
    }
    builtinFirst_ = builtinPlace_ != kNone && SaveFriendData::builtinContact(app_).has_value();
    rows.show(mainCount(), [this](View& row, size_t number) { fillMainRow(row, number); });
    for (int g = 0; g < 4; ++g) {
        if (!colorGroups[g].ordersPanel) continue;
        colorGroups[g].show(groupMembers_[g].size(), [this, g](View& row, size_t number) {
            fillMember(row, number, groupMembers_[g][number]);
        });
    }
}

void ReadFriendListJson::showInserted(size_t place) {
    const FriendTable& table = SaveFriendData::friends(app_);
    const auto& [address, info] = table.inOrder(place);
    if (SaveFriendData::isBuiltinAddress(app_, address)) {
        // The built-in contact itself, added back: its row leads the list.
        ClearContactList();
        showTable();
        return;
    }
    if (builtinPlace_ != kNone && place <= builtinPlace_) ++builtinPlace_;
    const size_t before = builtinPlace_ != kNone && place > builtinPlace_ ? 1 : 0;
    const size_t row = place - before + (builtinFirst_ ? 1 : 0);
    const size_t count = mainCount();
    rows.update(
        count, [this](View& r, size_t number) { fillMainRow(r, number); }, row, count);
    const int g = tagNumber(info.Tag);
    if (g < 1 || g > 4) return;
    auto& members = groupMembers_[g - 1];
    const size_t at = nicknamePlace(
        members.size(),
        [&table, &members](size_t i) -> const std::string& {
            return table.record(members[i]).second.NickName;
        },
        info.NickName);
    members.insert(members.begin() + static_cast<std::ptrdiff_t>(at),
                   static_cast<uint32_t>(table.recordOf(place)));
    if (!colorGroups[g - 1].ordersPanel) return;
    colorGroups[g - 1].update(
        members.size(),
        [this, g](View& r, size_t number) { fillMember(r, number, groupMembers_[g - 1][number]); },
        at, members.size());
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
