#pragma once
// The friend store: the process-wide friend table, its file "/FriendJson.json"
// and the add operation of the add panel.
//
// For other subsystems (inbox, reading screen, wallet):
//   SaveFriendData::friends(app)            the table (address -> FriendInfo), list order
//                                           (records() for a map of them)
//   SaveFriendData::findFriend(app, addr)   one record or nullptr (a hash probe)
//   SaveFriendData::displayName(app, addr)  NickName, or "Unknown" for a non-friend
//   SaveFriendData::state(app).inboxRebuilder
//                                           the inbox sets it; called after a friend is added
//   AddUnkownFriend (contacts/edit/AddUnkownFriend.h)
//                                           the reading screen's "add this sender" button
// Everything runs on the main thread.
#include <functional>
#include <future>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "contacts/store/FriendFileReading.h"
#include "contacts/store/FriendInfo.h"
#include "contacts/store/FriendTable.h"
#include "contacts/store/FriendValidation.h"
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/Wiring.h"

namespace qv {

class AddFriendPanel;

// The friend tables and the add-friend flow's working data of the signed-in
// account (account state: a sign-out forgets them).
struct SaveFriendDataState {
    FriendTable FriendList;        // the current friend table (SaveFriendData::setTable)
    FriendMap ImportedFriendList;  // staging map of the export; empty between uses
    // Results of the last add attempt.
    bool hasNickName = false;
    bool hasPubKey = false;
    bool isCorrectCode = true;

    // Set by the live contact page (ReadFriendListJson::SetContactList); without
    // one a rebuild applies the file rules only.
    std::function<void()> contactListRebuilder;
    // Set by the inbox: writes its rows again, with the names as they are now.
    std::function<void()> inboxRebuilder;
    // A notice for the user that the contact page shows once (damaged file).
    std::string pendingNotice;
    bool builtinMissingLogged = false;
    // The file's stamp when FriendList was last made from it or written to it,
    // in file order (0: not in step). While the file keeps this stamp a
    // rebuild has nothing to read, sort or write.
    uint64_t fileStamp = 0;
    // A number for the table as it is: every change takes a new one, never
    // used before in the process (the lists tell by it whether they show
    // this table).
    uint64_t tableVersion = 0;
    // The last friend placed by an add: the table went from version `before`
    // to `after` by this one insertion at `place` (list order), so lists that
    // show `before` take it as one row more.
    struct Insertion {
        uint64_t before = 0, after = 0;
        size_t place = 0;
    } lastInsertion;
    // A large file being read on a worker thread (beginLoading), and the
    // file's stamp when its text was taken. Whoever needs the table first
    // waits for it.
    std::future<FriendFileReading> loading;
    uint64_t loadingStamp = 0;
    bool loadPlanned = false;  // the worker starts with the next frame
};

class SaveFriendData : public Component {
  public:
    static constexpr const char* FRIEND_FILE_NAME = "/FriendJson.json";
    static constexpr const char* kUnknownName = "Unknown";

    explicit SaveFriendData(AppProcess& app) : app_(app) {}

    // Views of the add panel, set by the scene.
    View* FriendCodeInput = nullptr;
    View* NickNameInput = nullptr;
    View* SuccessView = nullptr;  // shown after a friend was stored
    AddFriendPanel* Panel = nullptr;

    // The add button: validates the inputs and, if valid, stores the friend.
    // Returns the outcome (Store when the friend was added).
    AddOutcome CreateNewFriend();

    // --- the store, usable from anywhere in the process ---
    // The working state. Its FriendList may still be loading: read the table
    // through friends() or after finishLoading().
    static SaveFriendDataState& state(AppProcess& app) {
        return app.account<SaveFriendDataState>();
    }
    static const FriendTable& friends(AppProcess& app);
    static const FriendInfo* findFriend(AppProcess& app, const std::string& address);
    static std::string displayName(AppProcess& app, const std::string& address);
    static std::string friendFilePath(const AppProcess& app);

    // The built-in contact from the deployment settings; nullopt (and one log
    // line) when its address or key is not configured.
    static std::optional<FriendInfo> builtinContact(AppProcess& app);
    static bool isBuiltinAddress(AppProcess& app, const std::string& address);

    // Start-up: when the file is large, leaves reading, parsing and ordering
    // it to a worker thread that starts after this frame; the table is taken
    // when it is done (the contact lists are rebuilt then) or first needed,
    // whichever comes first. A small file is taken at once. Nothing happens while the table is in
    // step with the file or a load runs.
    static void beginLoading(AppProcess& app);
    static bool isLoading(AppProcess& app) {
        return state(app).loadPlanned || state(app).loading.valid();
    }
    // Waits for a load begun above and takes its table. Every reader and
    // writer of the table below calls it first.
    static void finishLoading(AppProcess& app);

    // Reads and parses the file; nullopt when there is none. A file that cannot
    // be parsed is set aside (renamed with a timestamp), the table restarts
    // with the built-in contact only, and the user gets a notice.
    static std::optional<FriendMap> GetFriendList(AppProcess& app);
    // Writes the whole table (compact, owner-only, atomic). Throws StorageError.
    static void WriteFriendList(AppProcess& app);
    // Writes `next` and only then makes it the table: a failed write (a
    // StorageError) leaves both the file and the table as they were.
    static void commitFriendList(AppProcess& app, FriendMap next);
    // Makes `table` the friend table, in the order it has.
    static void setTable(AppProcess& app, FriendMap table);
    // The file rules of every rebuild: no file -> built-in contact only; else
    // order by nickname, restore the built-in contact, rewrite. Returns whether
    // the file existed before.
    static bool rebuildFriendFile(AppProcess& app);
    // Rebuilds the contact lists when the contact page is live, else the file.
    static void rebuildContactList(AppProcess& app);

    // Stores a new friend: placed in the table, then the file written whole.
    // A failed write (StorageError) takes the friend out again, so that the
    // table, its order and the file stay as they were. Throws StorageError.
    static void SaveNewFriendData(AppProcess& app, const FriendInfo& NewFriendInfo);
    // The in-memory part of that: places a friend not in the table where its
    // nickname goes (the built-in contact stays last) and returns its place
    // in list order; nothing is written. nullopt when the table is not the
    // file's, or already has the address (SaveNewFriendData then writes a
    // whole new table).
    static std::optional<size_t> placeNewFriend(AppProcess& app, const FriendInfo& info);
    // Takes back the friend just placed at `place`: table and version as before.
    static void unplaceFriend(AppProcess& app, size_t place);
    // New nickname, and the tag chosen in the picker ("NewFriendTag").
    static void ChangeNickname(AppProcess& app, const std::string& address,
                               const std::string& newNickname);
    static void RemoveFriendEntry(AppProcess& app, const std::string& address);
    // Throws FriendFileError for text that is not a friend table.
    static void ImportedFrinedListJsonToDictionary(AppProcess& app,
                                                   const std::string& imported_friend_list);
    // Sign-out: the in-memory table becomes empty (the file is removed by the caller).
    static void resetFriendList(AppProcess& app) {
        state(app).loadPlanned = false;
        state(app).loading = {};  // waits for a load still running, and drops it
        setTable(app, FriendMap());
        state(app).fileStamp = 0;
    }
    // Whether FriendList is the file's table in file order, as last built.
    static bool tableIsFile(AppProcess& app);

  private:
    AppProcess& app_;

  public:
    void requireViews(RequiredViews& need) const override {
        need(FriendCodeInput, "FriendCodeInput");
        need(NickNameInput, "NickNameInput");
        need(SuccessView, "SuccessView");
    }
};

}  // namespace qv
