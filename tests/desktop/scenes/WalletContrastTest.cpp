// The wallet screens as laid out for drawing: every text a person reads on
// them stands out from the surface it is drawn on (4.5:1; 3:1 from 24 px).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "desktop/Layout.h"
#include "platform/engine/UserActions.h"
#include "platform/theme/Contrast.h"
#include "tests/wallet_screens/WalletPhone.h"

namespace qv::desktop {
namespace {

using test::kWallet;

// Walks through the wallet screens on a simulated phone and, at each stop, compares the text
// colours with what lies behind them. faintTexts lays out the whole scene, picks the texts under
// one screen, finds the surface of each among the items drawn before it, and lists those with too
// little contrast; an empty list is a pass. No pixels are drawn: colours come from the views and
// positions from the layout. The walk is one long sequence, so each step relies on the page the
// step before it left open.
Color over(Color fg, Color bg) {
    return {fg.r * fg.a + bg.r * (1 - fg.a), fg.g * fg.a + bg.g * (1 - fg.a),
            fg.b * fg.a + bg.b * (1 - fg.a), 1};
}

// Goes up the parents from v itself, so a screen counts as inside itself.
bool inside(const View& v, const View& root) {
    for (const View* p = &v; p; p = p->parent())
        if (p == &root) return true;
    return false;
}

// A disabled control's label may be faint; so may the receiver tab not chosen.
bool exempt(const View& v) {
    // Starts at the parent, as the label is a child of the button that is disabled. Any disabled
    // button further up exempts the text as well.
    for (const View* p = v.parent(); p; p = p->parent())
        if (p->kind == ViewKind::Button && !p->interactable) return true;
    return v.parent() && v.parent()->parent() && v.parent()->parent()->name == "Tabs";
}

// "path: ratio" of each text under `screen` below its contrast.
std::vector<std::string> faintTexts(View& sceneRoot, const View& screen) {
    // The whole scene is laid out, not just the screen, because the surface behind a text may
    // belong to a view outside it.
    const SceneLayout layout = layoutScene(sceneRoot);
    std::vector<std::string> found;
    for (size_t i = 0; i < layout.items.size(); ++i) {
        const LaidOutView& item = layout.items[i];
        const View& v = *item.view;
        const bool text = v.kind == ViewKind::Text && !v.text.empty();
        const bool field = v.kind == ViewKind::Input && !v.text.empty();
        // An empty clip means that no part of the text can be seen, as for a row scrolled out of
        // its list.
        if ((!text && !field) || !inside(v, screen) || exempt(v) || item.clip.empty()) continue;
        // The surface: the field itself, else the last opaque panel, button or
        // field drawn before the text under its centre.
        Color surface = v.color;
        if (!field) {
            const Vec2 centre{item.rect.x + item.rect.w / 2, item.rect.y + item.rect.h / 2};
            // Goes backwards from the item before the text down to item 0, so the first match is
            // the topmost surface. Testing before decrementing keeps the unsigned index from
            // wrapping below 0.
            for (size_t j = i; j-- > 0;) {
                const View& s = *layout.items[j].view;
                // A see-through panel does not decide the background alone, so the search goes on
                // to what lies under it.
                const bool solid = (s.kind == ViewKind::Panel || s.kind == ViewKind::Button ||
                                    s.kind == ViewKind::Input) &&
                                   s.color.a >= 0.99f;
                if (solid && layout.items[j].rect.contains(centre)) {
                    surface = s.color;
                    break;
                }
            }
        }
        // Text that is partly transparent is blended with its surface first: white at alpha 0.5 on
        // black is judged as mid grey, not as white.
        const double ratio = theme::contrastRatio(over(v.textColor, surface), surface);
        // Large text may be fainter: at 24 px a ratio of 3.2 passes, at 23 px it is reported.
        const double need = v.fontSize >= 24 ? 3.0 : theme::kMinTextContrast;
        if (ratio < need)
            found.push_back(v.path() + " \"" + v.text + "\": " + std::to_string(ratio));
    }
    return found;
}

TEST(WalletContrast, EveryWalletScreenReadsOnItsSurface) {
    test::WalletPhone phone;
    const std::string own = phone.store().walletAddressDictionary.at("wallet1");
    const std::string other = test::TestAccount::fresh().address;
    // Milliseconds times 1000 gives microseconds, so the two transfers below lie 5 and 6 seconds
    // back.
    const int64_t t = phone.app().clock().unixMs() * 1000;
    phone.history.push_back({"Withdrawal", own, other, 250, t - 5'000'000});
    phone.history.push_back({"Deposit", other, own, 1000, t - 6'000'000});
    View& wallet = phone.view(kWallet);
    View& settings = phone.view("MainCanvas/Settings");
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print each
    // faint text with its path and ratio.
    auto check = [&](const std::string& what, const View& screen) {
        EXPECT_EQ(faintTexts(phone.root(), screen), std::vector<std::string>{}) << what;
    };

    phone.openWallet();
    check("wallet list", wallet);
    // The drag answers with an empty string when it worked. Without the assert, a failed drag
    // would leave the list on screen and have it checked twice.
    ASSERT_EQ(actions::drag(phone.app(), test::kWalletMain + "/Pages", {0.3f, 1}), "");
    phone.run(3000);
    check("game page", wallet);
    phone.tap(phone.row(0) + "/wallet_bg/InfoBtn");
    check("wallet information", wallet);
    phone.tap(test::kInfo + "/BackBtn");
    phone.tap(test::kWalletMain + "/AddWalletBtn");
    // Too short for a key of 64 hex digits, so the page has its error text to show.
    phone.type(test::kImport + "/PrivateKeyInput", "ABC");
    phone.tap(test::kImport + "/ImportBtn");
    check("import with its error", wallet);
    // 64 hex digits have the form of a key, so this import can go through and the walk can leave
    // the page.
    phone.type(test::kImport + "/PrivateKeyInput", std::string(64, 'c'));
    phone.tap(test::kImport + "/ImportBtn");

    phone.tap(phone.row(0) + "/OpenBtn");
    phone.run(200);
    check("coin detail", wallet);
    phone.tap(kWallet + "/Coindetail/History/Viewport/Content/0");
    check("transfer detail", wallet);
    phone.tap(kWallet + "/Transfer detail/BackBtn");
    phone.tap(kWallet + "/Coindetail/sendBtn");
    phone.run(200);
    check("amount, nothing typed", wallet);
    phone.tap(kWallet + "/SendAmount/Keypad/5");
    check("amount", wallet);
    phone.tap(kWallet + "/SendAmount/sendBtn");
    check("receiver, friends", wallet);
    phone.tap(kWallet + "/SendToContact/wallet_bg2/Tabs/AddressTab");
    // Not an address, so that the warning under the field is on screen for the check.
    phone.type(kWallet + "/SendToContact/wallet_bg2/AddressPanel/addressInput", "nope");
    phone.tap(kWallet + "/SendToContact/wallet_bg2/AddressPanel/SendBtn");
    check("receiver, a wrong address", wallet);
    phone.type(kWallet + "/SendToContact/wallet_bg2/AddressPanel/addressInput", other);
    phone.tap(kWallet + "/SendToContact/wallet_bg2/AddressPanel/SendBtn");
    // A page that is not shown has no texts to find faint, so check alone would pass without it.
    ASSERT_TRUE(phone.shown(kWallet + "/SendConfirmPopup"));
    check("confirmation", wallet);
    phone.tap(kWallet + "/SendConfirmPopup/ConfirmBtn");
    check("wallet PIN", wallet);
    // The pad asks for the PIN; nothing on the page says a thing twice.
    std::vector<std::string> said;
    phone.view(kWallet + "/WalletPin").forEachActive([&said](View& v) {
        if (v.kind == ViewKind::Text && !v.text.empty()) said.push_back(v.text);
    });
    // Sorting puts equal texts next to each other, which is where adjacent_find looks for them.
    std::sort(said.begin(), said.end());
    EXPECT_EQ(std::adjacent_find(said.begin(), said.end()), said.end());
    phone.tap(kWallet + "/WalletPin/BackBtn");

    phone.openWalletSettings();
    check("settings wallet list", settings);
    phone.tap(phone.settingRow(1) + "/ShowKeyBtn");
    check("a wallet's key", settings);
    // The deletion is only asked about, not confirmed, so the question is what gets checked.
    phone.tap(phone.settingRow(1) + "/deleteBtn");
    check("the delete question", settings);
}

}  // namespace
}  // namespace qv::desktop
