#include "contacts/store/SaveFriendData.h"

#include "contacts/edit/AddFriendPanel.h"
#include "contacts/edit/AddUnkownFriend.h"
#include "contacts/store/FriendFile.h"
#include "contacts/store/FriendOrdering.h"
#include "identity/prefs/PrefKeys.h"

namespace qv {

namespace {
constexpr const char* kDamagedNotice =
    "Your friend list could not be read. It was kept aside and a new list was started.";
}

const FriendInfo* SaveFriendData::findFriend(AppProcess& app, const std::string& address) {
    auto& list = state(app).FriendList;
    auto it = list.find(address);
    return it == list.end() ? nullptr : &it->second;
}

std::string SaveFriendData::displayName(AppProcess& app, const std::string& address) {
    const FriendInfo* f = findFriend(app, address);
    return f ? f->NickName : kUnknownName;
}

std::string SaveFriendData::friendFilePath(const AppProcess& app) {
    return app.dataPath(FRIEND_FILE_NAME);
}

std::optional<FriendInfo> SaveFriendData::builtinContact(AppProcess& app) {
    const auto& address = app.config.builtinContactAddress;
    const auto& key = app.config.builtinContactBoxPublicKey;
    if (address.empty() || key.empty()) {
        auto& s = state(app);
        if (!s.builtinMissingLogged) {
            app.log().write("Built-in contact not configured; no built-in contact shown");
            s.builtinMissingLogged = true;
        }
        return std::nullopt;
    }
    return FriendInfo{key, kBuiltinNickName, kBuiltinTag, address};
}

bool SaveFriendData::isBuiltinAddress(AppProcess& app, const std::string& address) {
    return !app.config.builtinContactAddress.empty() && address == app.config.builtinContactAddress;
}

static FriendMap builtinOnly(AppProcess& app) {
    FriendMap m;
    if (auto b = SaveFriendData::builtinContact(app)) m[b->Address] = *b;
    return m;
}

std::optional<FriendMap> SaveFriendData::GetFriendList(AppProcess& app) {
    const std::string path = friendFilePath(app);
    if (!app.files().exists(path)) return std::nullopt;
    std::string text = app.files().readText(path);
    try {
        return parseFriendList(text);
    } catch (const FriendFileError& e) {
        // Never delete what the user may still want back: keep it beside the
        // new file and start over with the built-in contact.
        std::string aside = path + ".damaged-" + std::to_string(app.clock().unixMs());
        app.log().write(std::string("Friend file unreadable (") + e.what() + "); kept as " + aside);
        app.files().rename(path, aside);
        auto& s = state(app);
        s.FriendList = builtinOnly(app);
        s.pendingNotice = kDamagedNotice;
        WriteFriendList(app);
        return s.FriendList;
    }
}

void SaveFriendData::WriteFriendList(AppProcess& app) {
    app.files().writeText(friendFilePath(app), serializeFriendList(state(app).FriendList),
                          /*ownerOnly=*/true);
}

// The file's order: by nickname, the built-in contact restored as configured.
static FriendMap arranged(AppProcess& app, const FriendMap& table) {
    FriendMap ordered = ArrangingList(table);
    if (auto b = SaveFriendData::builtinContact(app)) {
        ordered.erase(b->Address);
        ordered[b->Address] = *b;
    }
    return ordered;
}

bool SaveFriendData::tableIsFile(AppProcess& app) {
    const uint64_t stamp = state(app).fileStamp;
    return stamp != 0 && app.files().stamp(friendFilePath(app)) == stamp;
}

// Writes a table already in file order and makes it the table.
static void commitArranged(AppProcess& app, FriendMap next) {
    const std::string path = SaveFriendData::friendFilePath(app);
    auto& s = SaveFriendData::state(app);
    s.fileStamp = 0;
    app.files().writeText(path, serializeFriendList(next), /*ownerOnly=*/true);
    s.FriendList = std::move(next);
    s.fileStamp = app.files().stamp(path);
}

void SaveFriendData::commitFriendList(AppProcess& app, FriendMap next) {
    commitArranged(app, arranged(app, next));
}

bool SaveFriendData::rebuildFriendFile(AppProcess& app) {
    // The file is what this process last wrote or read and ordered: nothing
    // to read, sort or write again.
    if (tableIsFile(app)) return true;
    auto fromFile = GetFriendList(app);
    if (!fromFile) {
        commitFriendList(app, builtinOnly(app));
        return false;
    }
    // A file already in order is not written again: a save that went through
    // is not followed by a second write that could fail on its own.
    FriendMap ordered = arranged(app, *fromFile);
    if (ordered == *fromFile) {
        state(app).FriendList = std::move(ordered);
        state(app).fileStamp = app.files().stamp(friendFilePath(app));
    } else
        commitFriendList(app, std::move(ordered));
    return true;
}

void SaveFriendData::rebuildContactList(AppProcess& app) {
    auto& s = state(app);
    if (s.contactListRebuilder)
        s.contactListRebuilder();
    else
        rebuildFriendFile(app);
}

void SaveFriendData::SaveNewFriendData(AppProcess& app, const FriendInfo& NewFriendInfo) {
    const FriendMap& table = state(app).FriendList;
    if (tableIsFile(app) && table.count(NewFriendInfo.Address) == 0) {
        // The table is in file order: the new friend goes to its place among
        // the others (the built-in contact stays last), no sort of the rest.
        const bool builtinLast = !table.empty() &&
                                 isBuiltinAddress(app, (table.end() - 1)->first) &&
                                 builtinContact(app);
        const size_t sorted = table.size() - (builtinLast ? 1 : 0);
        const size_t place = nicknamePlace(table, sorted, NewFriendInfo.NickName);
        // Appended as a vector: the map's own insert looks each key up.
        const auto at = table.begin() + static_cast<std::ptrdiff_t>(place);
        FriendMap next;
        auto& entries = static_cast<FriendMap::Container&>(next);
        entries.reserve(table.size() + 1);
        for (auto it = table.begin(); it != at; ++it) entries.push_back(*it);
        entries.emplace_back(NewFriendInfo.Address, NewFriendInfo);
        for (auto it = at; it != table.end(); ++it) entries.push_back(*it);
        commitArranged(app, std::move(next));
        return;
    }
    FriendMap next = table;
    next[NewFriendInfo.Address] = NewFriendInfo;
    commitFriendList(app, std::move(next));
}

void SaveFriendData::ChangeNickname(AppProcess& app, const std::string& address,
                                    const std::string& newNickname) {
    FriendMap next = state(app).FriendList;
    auto it = next.find(address);
    if (it == next.end()) return;
    it->second.NickName = newNickname;
    it->second.Tag = app.prefs().GetString(prefkeys::NewFriendTag);
    commitFriendList(app, std::move(next));
}

void SaveFriendData::RemoveFriendEntry(AppProcess& app, const std::string& address) {
    FriendMap next = state(app).FriendList;
    next.erase(address);
    commitFriendList(app, std::move(next));
}

void SaveFriendData::ImportedFrinedListJsonToDictionary(AppProcess& app,
                                                        const std::string& imported_friend_list) {
    state(app).ImportedFriendList = parseImportedFriendList(imported_friend_list);
}

AddOutcome SaveFriendData::CreateNewFriend() {
    auto& s = state(app_);
    s.hasNickName = false;
    s.hasPubKey = false;
    s.isCorrectCode = true;
    std::string code = FriendCodeInput ? FriendCodeInput->text : std::string();
    std::string nickname = NickNameInput ? NickNameInput->text : std::string();
    try {
        // A file this process wrote or read last is not read again.
        if (!tableIsFile(app_)) {
            if (auto fromFile = GetFriendList(app_)) {
                s.FriendList = std::move(*fromFile);
            } else {
                s.FriendList = builtinOnly(app_);
            }
        }
        AddDecision d = decideNewFriend(s.FriendList, code, nickname,
                                        app_.prefs().GetString(prefkeys::NewFriendTag));
        s.hasNickName = d.checks.hasNickName;
        s.hasPubKey = d.checks.hasPubKey;
        s.isCorrectCode = d.checks.isCorrectCode;
        if (d.outcome != AddOutcome::Store) {
            if (Panel) {
                switch (d.outcome) {
                    case AddOutcome::NicknameEmpty:
                        Panel->ErrorMsgWithEmptyNickName();
                        break;
                    case AddOutcome::NameTaken:
                        Panel->ErrorMsgWithSameNickName();
                        break;
                    case AddOutcome::WrongCodeSize:
                        Panel->ErrorMsgWithWrongCode();
                        break;
                    default:
                        Panel->ErrorMsgWithSameKey();
                        break;
                }
            }
            return d.outcome;
        }
        SaveNewFriendData(app_, d.candidate);
        rebuildContactList(app_);
        if (FriendCodeInput) FriendCodeInput->text.clear();
        if (NickNameInput) NickNameInput->text.clear();
        if (s.inboxRebuilder) s.inboxRebuilder();
        if (Panel) {
            if (View* seeMsg = Panel->readingScreen(); seeMsg && seeMsg->activeInHierarchy())
                AddUnkownFriend::applyAddedSender(app_, *seeMsg, d.candidate);
            Panel->hideError();
        }
        if (SuccessView) SuccessView->setActive(true);
        app_.log().write("Friend added");
        return AddOutcome::Store;
    } catch (const StorageError& e) {
        app_.log().write(std::string("Friend list not saved: ") + e.what());
        if (Panel) Panel->showError(addOutcomeMessage(AddOutcome::SaveFailed));
        return AddOutcome::SaveFailed;
    }
}

}  // namespace qv
