#include "shell/navigation/TabBarBehaviour.h"

namespace qv {

void TabBarBehaviour::open(View* page) {
    View* pages[4] = {MessagePage, ContactPage, WalletPage, SettingsPage};
    // Hide first so the page that opens is shown last (its onEnable sees the others hidden).
    for (View* p : pages)
        if (p && p != page) p->setActive(false);
    if (page) page->setActive(true);
    for (size_t i = 0; i < tabs.size(); ++i) {
        if (!tabs[i]) continue;
        const bool on = page && pages[i] == page;
        if (View* label = tabs[i]->child("Text")) label->textColor = on ? activeColor : idleColor;
        if (View* indicator = tabs[i]->child("Indicator")) indicator->setActive(on);
    }
}

void TabBarBehaviour::OpenContact() {
    open(ContactPage);
}
void TabBarBehaviour::OpenMessage() {
    open(MessagePage);
}
void TabBarBehaviour::OpenSettings() {
    open(SettingsPage);
}
void TabBarBehaviour::OpenWallet() {
    open(WalletPage);
}

}  // namespace qv
