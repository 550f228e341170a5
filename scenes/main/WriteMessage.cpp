// The compose screen "Write Message" under "Contact": one note of at most
// 200 bytes to the friend chosen before it opens.
#include "messaging/compose/MsgManager.h"
#include "messaging/read/SyncLabel.h"
#include "platform/engine/Ui.h"
#include "platform/theme/Theme.h"
#include "scenes/Scenes.h"
#include "scenes/main/BackButton.h"
#include "shell/fps/AnimationControl.h"
#include "shell/navigation/NextBackButton.h"

namespace qv {
namespace {

const Color kButton = theme::kAccent;
const Color kInk = theme::kInk;

}  // namespace

void buildWriteMessage(View& contact, AppProcess& app) {
    View& write = ui::page(contact, "Write Message", theme::kPageBackground);
    addScreenAnimation(write, app);
    write.setActive(false);
    ui::text(write, "Title", "To", {-112, 360}, {32, 30}, 16, theme::kMuted);
    ui::text(write, "Write Message To", "", {36, 360}, {260, 40}, 22, kInk, TextAlign::Left);
    View& back = mainlayout::backButton(write);

    View& input = ui::input(write, "MsgInput", "Write your note", {0, 120}, {350, 360});
    input.multiline = true;
    View& bytes = ui::text(write, "ByteLimit", "Byte : 0/200", {110, -88}, {140, 24}, 13,
                           theme::kMuted, TextAlign::Right);
    // Pastes at the end of the note; the byte limit cuts what does not fit.
    View& paste = ui::button(write, "PasteBtn", "Paste", {-125, -88}, {100, 34}, kButton);
    ui::label(paste).fontSize = 15;
    ui::onClick(paste, [&app, &input] {
        if (!app.clipboard) return;
        const std::string text = app.clipboard->getText();
        if (text.empty()) return;
        input.setInputText(input.text + text);
        input.endEdit();
    });
    View& send = ui::button(write, "QuorvelBtn", "Send", {0, -140}, {320, 54}, kButton);

    // Outside the compose screen, which the send hides.
    View& success = ui::popup(contact, "SuccessMessage");
    addScreenAnimation(success, app);
    View& card = ui::panel(success, "Card", ui::kWhite, {}, {300, 200}, 16);
    ui::text(card, "Text", "Your note is on its way.", {0, 30}, {260, 40}, 17, kInk);
    View& ok = ui::button(card, "OkBtn", "OK", {0, -50}, {120, 44}, kButton);
    ui::onClick(ok, [&success] { success.setActive(false); });
    // Back to the friend list: the compose screen and its pop-up close.
    auto& toContact = back.add<NextBackButton>(app);
    toContact.CurrentPage = &write;
    toContact.NextPage = &success;
    toContact.PreviousPage = contact.child("Panel");
    ui::onClick(back, [&toContact] { toContact.BackToContact(); });

    auto& manager = write.add<MsgManager>(app);
    manager.ByteLimit = &bytes;
    manager.WriteMessage = &write;
    manager.QuorvelBtn = &send;
    auto& sent = write.add<WriteMsg>(app);
    sent.SuccessMessage = &success;
    write.add<KeyboardController>(app).WriteMessage = &input;
    auto& label = write.add<SyncLabel>(app, SyncLabel::Screen::WriteMessage);
    label.QuorvelBtn = &send;

    input.onValueChanged.push_back([&manager](const std::string&) { manager.GetBytesOfMsg(); });
    input.onEndEdit.push_back([&manager](const std::string&) { manager.AbleQuorvelBtn(); });
    // The pop-up only when a client took the note; otherwise the text stays.
    ui::onClick(send, [&manager, &sent] {
        if (manager.Send()) sent.CheckSendSuccess();
    });
}

}  // namespace qv
