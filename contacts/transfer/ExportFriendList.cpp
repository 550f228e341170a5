/*
 * Shows a fresh number when the view opens and, on export, encrypts the friend list with the
 * displayed text as the password. The number is kept nowhere but in the random_number view, so
 * what the user reads there is what the import needs.
 */
#include "contacts/transfer/ExportFriendList.h"

#include "contacts/share/Share.h"
#include "contacts/store/SaveFriendData.h"
#include "contacts/transfer/FriendListTransfer.h"
#include "identity/crypto/CryptoError.h"

namespace qv {

void ExportFriendList::onEnable() {
    if (LeftOutText) LeftOutText->setActive(false);
    if (random_number) random_number->text = std::to_string(getRandomNumbers());
}

uint32_t ExportFriendList::getRandomNumbers() {
    return drawExportNumber();
}

void ExportFriendList::exportFriendList() {
    if (!random_number) return;
    std::string password = random_number->text;
    ExportText exported;
    try {
        exported = makeExportText(SaveFriendData::friends(app_).arranged(), password);
    } catch (const CryptoError& e) {
        app_.log().write(std::string("Friend list not exported: ") + e.what());
        return;
    }
    if (exported.leftOut > 0) {
        app_.log().write("Friend list export left out " + std::to_string(exported.leftOut) +
                         " friends");
        if (LeftOutText) {
            LeftOutText->text = std::to_string(exported.leftOut) +
                                " friends were left out: an export holds at most " +
                                std::to_string(kMaxExportedFriends) + ".";
            LeftOutText->setActive(true);
        }
    }
    // Reached only once the encryption has succeeded, so a failed export neither raises the flag
    // nor opens the share sheet.
    Share::raiseShareFlag(app_);
    // The lambda runs after this method has returned, so it captures the AppProcess pointer and
    // its own copy of the text, and nothing of this view.
    AppProcess* app = &app_;
    std::string text = std::move(exported.text);
    app_.scheduler().atEndOfFrame([app, text] {
        if (app->shareSheet) app->shareSheet->shareText(text, "");
    });
}

}  // namespace qv
