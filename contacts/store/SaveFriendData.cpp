#include "contacts/store/SaveFriendData.h"

#include <utility>

#include "contacts/edit/AddFriendPanel.h"
#include "contacts/edit/AddUnkownFriend.h"
#include "contacts/store/FriendFile.h"
#include "contacts/store/FriendOrdering.h"
#include "identity/prefs/PrefKeys.h"

namespace qv {

namespace {
constexpr const char* kDamagedNotice =
    "Your friend list could not be read. It was kept aside and a new list was started.";
// A file smaller than this (some 300 friends) is parsed and ordered at once,
// in well under a millisecond; a thread is not worth it.
constexpr size_t kBackgroundLoadBytes = 64 * 1024;

// The versions of friend tables handed out in this process: a new account's
// table never takes a number that lists of the last one were built from.
struct FriendTableVersions {
    uint64_t last = 0;
};

uint64_t nextVersion(AppProcess& app) {
    return ++app.state<FriendTableVersions>().last;
}
}  // namespace

const FriendTable& SaveFriendData::friends(AppProcess& app) {
    finishLoading(app);
    return state(app).FriendList;
}

const FriendInfo* SaveFriendData::findFriend(AppProcess& app, const std::string& address) {
    finishLoading(app);
    return state(app).FriendList.find(address);
}

void SaveFriendData::setTable(AppProcess& app, FriendMap table) {
    auto& s = state(app);
    s.FriendList = FriendTable(std::move(table));
    s.tableVersion = nextVersion(app);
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

// Never delete what the user may still want back: the unreadable file is
// kept beside the new one, which holds the built-in contact only.
static void setAsideDamaged(AppProcess& app, const std::string& error) {
    const std::string path = SaveFriendData::friendFilePath(app);
    std::string aside = path + ".damaged-" + std::to_string(app.clock().unixMs());
    app.log().write("Friend file unreadable (" + error + "); kept as " + aside);
    app.files().rename(path, aside);
    auto& s = SaveFriendData::state(app);
    SaveFriendData::setTable(app, builtinOnly(app));
    s.pendingNotice = kDamagedNotice;
    SaveFriendData::WriteFriendList(app);
}

std::optional<FriendMap> SaveFriendData::GetFriendList(AppProcess& app) {
    finishLoading(app);
    const std::string path = friendFilePath(app);
    if (!app.files().exists(path)) return std::nullopt;
    std::string text = app.files().readText(path);
    try {
        return parseFriendList(text);
    } catch (const FriendFileError& e) {
        setAsideDamaged(app, e.what());
        return state(app).FriendList.arranged();
    }
}

void SaveFriendData::WriteFriendList(AppProcess& app) {
    finishLoading(app);
    // Straight into the bytes written: no text copied again on the way.
    app.files().writeBytes(friendFilePath(app), friendFileBytes(state(app).FriendList),
                           /*ownerOnly=*/true);
}

static FriendMap arranged(AppProcess& app, const FriendMap& table) {
    return arrangedTable(table, SaveFriendData::builtinContact(app));
}

bool SaveFriendData::tableIsFile(AppProcess& app) {
    finishLoading(app);
    const uint64_t stamp = state(app).fileStamp;
    return stamp != 0 && app.files().stamp(friendFilePath(app)) == stamp;
}

// Writes a table already in file order and makes it the table.
static void commitArranged(AppProcess& app, FriendMap next) {
    const std::string path = SaveFriendData::friendFilePath(app);
    auto& s = SaveFriendData::state(app);
    s.fileStamp = 0;
    app.files().writeText(path, serializeFriendList(next), /*ownerOnly=*/true);
    SaveFriendData::setTable(app, std::move(next));
    s.fileStamp = app.files().stamp(path);
}

void SaveFriendData::commitFriendList(AppProcess& app, FriendMap next) {
    finishLoading(app);
    // A removal leaves the order as it was: checked in n - 1 comparisons
    // instead of a collation key for every friend.
    if (isArranged(next, builtinContact(app)))
        commitArranged(app, std::move(next));
    else
        commitArranged(app, arranged(app, next));
}

// Takes what reading the file's text (of `stamp`) found: the table, in file
// order. A file already in order is not written again: a save that went
// through is not followed by a second write that could fail on its own. When
// the ordered table cannot be written, it is the table all the same, in step
// with no file (the next rebuild tries again). Throws StorageError.
static void takeReading(AppProcess& app, FriendFileReading reading, uint64_t stamp) {
    auto& s = SaveFriendData::state(app);
    const std::string path = SaveFriendData::friendFilePath(app);
    s.fileStamp = 0;
    if (!reading.table) {
        setAsideDamaged(app, reading.error);
    } else if (reading.arranged) {
        SaveFriendData::setTable(app, std::move(*reading.arranged));
        SaveFriendData::WriteFriendList(app);
    } else {
        SaveFriendData::setTable(app, std::move(*reading.table));
        s.fileStamp = stamp;
        return;
    }
    s.fileStamp = app.files().stamp(path);
}

// Reads the file on this thread and takes it (the file rules of a rebuild).
static void loadNow(AppProcess& app) {
    const std::string path = SaveFriendData::friendFilePath(app);
    const uint64_t stamp = app.files().stamp(path);
    takeReading(app,
                readFriendFileText(app.files().readText(path), SaveFriendData::builtinContact(app)),
                stamp);
}

// The worker's part of beginLoading.
static void startWorker(AppProcess& app) {
    auto& s = SaveFriendData::state(app);
    const std::string path = SaveFriendData::friendFilePath(app);
    s.loadingStamp = app.files().stamp(path);
    // Made here, on the main thread: the worker only posts it. A sign-out in
    // the meantime waits for the worker and turns the rebuild into nothing.
    // Every writer of the file waits for the worker first, so that it reads
    // the file whole; one replaced meanwhile from outside has a new stamp.
    Scheduler::Task done =
        app.whileSameAccount([&app] { SaveFriendData::rebuildContactList(app); });
    s.loading = std::async(std::launch::async, [path, builtin = SaveFriendData::builtinContact(app),
                                                &files = app.files(), &scheduler = app.scheduler(),
                                                done = std::move(done)]() mutable {
        FriendFileReading reading;
        try {
            // Parsed from the bytes as read: 10,000 friends are 2 MB, not copied again.
            const std::vector<uint8_t> bytes = files.readBytes(path);
            reading = readFriendFileText(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                builtin);
        } catch (const StorageError& e) {
            reading.readFailure = e.what();
        }
        scheduler.post(std::move(done));
        return reading;
    });
}

void SaveFriendData::beginLoading(AppProcess& app) {
    auto& s = state(app);
    if (isLoading(app) || tableIsFile(app)) return;
    const std::string path = friendFilePath(app);
    if (!app.files().exists(path)) return;
    if (app.files().size(path) < kBackgroundLoadBytes) {
        loadNow(app);
        return;
    }
    // The worker starts after this frame, so that its allocations do not
    // slow the first one down.
    s.loadPlanned = true;
    app.scheduler().after(0, app.whileSameAccount([&app] {
        auto& st = state(app);
        if (!st.loadPlanned) return;  // already needed, and read then
        st.loadPlanned = false;
        startWorker(app);
    }));
}

void SaveFriendData::finishLoading(AppProcess& app) {
    auto& s = state(app);
    try {
        if (s.loadPlanned) {
            s.loadPlanned = false;
            loadNow(app);
            return;
        }
        if (!s.loading.valid()) return;
        FriendFileReading reading = s.loading.get();  // leaves `loading` empty
        // Not read, or replaced meanwhile (by hand, or another process): read
        // again here, where an error is met as a rebuild meets it.
        if (!reading.readFailure.empty() ||
            app.files().stamp(friendFilePath(app)) != s.loadingStamp) {
            if (app.files().exists(friendFilePath(app))) loadNow(app);
            return;
        }
        takeReading(app, std::move(reading), s.loadingStamp);
    } catch (const StorageError& e) {
        // Reached from any reader of the table: a failed read or rewrite is
        // logged here, as a rebuild would log it.
        app.log().write(std::string("Friend list not rebuilt: ") + e.what());
    }
}

bool SaveFriendData::rebuildFriendFile(AppProcess& app) {
    // The file is what this process last wrote or read and ordered: nothing
    // to read, sort or write again.
    if (tableIsFile(app)) return true;
    if (!app.files().exists(friendFilePath(app))) {
        commitFriendList(app, builtinOnly(app));
        return false;
    }
    loadNow(app);
    return true;
}

void SaveFriendData::rebuildContactList(AppProcess& app) {
    auto& s = state(app);
    if (s.contactListRebuilder)
        s.contactListRebuilder();
    else
        rebuildFriendFile(app);
}

std::optional<size_t> SaveFriendData::placeNewFriend(AppProcess& app, const FriendInfo& info) {
    finishLoading(app);
    auto& s = state(app);
    FriendTable& table = s.FriendList;
    if (!tableIsFile(app) || table.contains(info.Address)) return std::nullopt;
    // The table is in file order: the new friend goes to its place among
    // the others (the built-in contact stays last), nothing else moves.
    const bool builtinLast = !table.empty() &&
                             isBuiltinAddress(app, table.inOrder(table.size() - 1).first) &&
                             builtinContact(app);
    const size_t sorted = table.size() - (builtinLast ? 1 : 0);
    const size_t place = nicknamePlace(
        sorted,
        [&table](size_t i) -> const std::string& { return table.inOrder(i).second.NickName; },
        info.NickName);
    table.insert(place, info);
    const uint64_t before = s.tableVersion;
    s.tableVersion = nextVersion(app);
    s.lastInsertion = {before, s.tableVersion, place};
    return place;
}

void SaveFriendData::unplaceFriend(AppProcess& app, size_t place) {
    auto& s = state(app);
    s.FriendList.undoInsert(place);
    s.tableVersion = s.lastInsertion.before;
    s.lastInsertion = {};
}

void SaveFriendData::SaveNewFriendData(AppProcess& app, const FriendInfo& NewFriendInfo) {
    if (const auto place = placeNewFriend(app, NewFriendInfo)) {
        auto& s = state(app);
        const uint64_t stamp = s.fileStamp;
        try {
            s.fileStamp = 0;
            WriteFriendList(app);
        } catch (const StorageError&) {
            // A write replaces the file whole or not at all: the file is still
            // the table without the new friend.
            unplaceFriend(app, *place);
            s.fileStamp = stamp;
            throw;
        }
        s.fileStamp = app.files().stamp(friendFilePath(app));
        return;
    }
    FriendMap next = friends(app).arranged();
    next[NewFriendInfo.Address] = NewFriendInfo;
    commitFriendList(app, std::move(next));
}

void SaveFriendData::ChangeNickname(AppProcess& app, const std::string& address,
                                    const std::string& newNickname) {
    FriendMap next = friends(app).arranged();
    auto it = next.find(address);
    if (it == next.end()) return;
    it->second.NickName = newNickname;
    it->second.Tag = app.prefs().GetString(prefkeys::NewFriendTag);
    commitFriendList(app, std::move(next));
}

void SaveFriendData::RemoveFriendEntry(AppProcess& app, const std::string& address) {
    FriendMap next = friends(app).arranged();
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
                setTable(app_, std::move(*fromFile));
            } else {
                setTable(app_, builtinOnly(app_));
            }
        }
        AddDecision d = decideNewFriend(s.FriendList.records(), code, nickname,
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
