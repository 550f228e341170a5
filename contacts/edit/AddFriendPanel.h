#pragma once
// The add panel of the add pop-up: friend code (typed, pasted or scanned),
// nickname, tag picker, and the error/success texts of the add operation.
#include <string>

#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/Wiring.h"

namespace qv {

class GetTag;

class AddFriendPanel : public Component {
  public:
    static constexpr int kNickNameLimit = 15;

    explicit AddFriendPanel(AppProcess& app) : app_(app) {}

    View* FriendQRinfo = nullptr;  // holds the code input and "ErrorText"
    View* NickNameInput = nullptr;
    View* SeeMsg = nullptr;  // the reading screen; found lazily when unset
    GetTag* TagPicker = nullptr;

    void onEnable() override;

    void ErrorMsgWithEmptyNickName();
    void ErrorMsgWithSameNickName();
    void ErrorMsgWithWrongCode();
    void ErrorMsgWithSameKey();
    void showError(const std::string& text);
    void hideError();

    View* errorText() const;
    View* readingScreen();

  private:
    AppProcess& app_;

  public:
    void requireViews(RequiredViews& need) const override {
        need(FriendQRinfo, "FriendQRinfo");
        need(NickNameInput, "NickNameInput");
        need.named(FriendQRinfo, "ErrorText");
        need.scenePath("MainCanvas/Message/SeeMsg");
    }
};

// Cuts a UTF-8 text to at most `limit` code points (never inside a character).
std::string limitCodePoints(const std::string& text, int limit);

}  // namespace qv
