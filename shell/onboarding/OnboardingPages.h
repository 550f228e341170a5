#pragma once
// The five pages of the introduction: title and the two lines of text.
#include <array>
#include <string>
#include <string_view>

namespace qv::onboarding {

struct Page {
    std::string_view title;
    std::string_view line1;
    std::string_view line2;  // empty for a one-line text
};

inline constexpr std::array<Page, 5> kPages{{
    {"Add Your Friend", "Scan your friend's QR code", "or input address manually"},
    {"Group Friends", "You can set and", "sort your groups by color"},
    {"Send Quorvel", "Select friend on your", "friend list and click quorvel"},
    {"Read Quorvel", "All your messages will be", "burnt after reading"},
    {"Enjoy Quorvel!", "Your privacy is our priority", ""},
}};

// The page text with its lines joined by the platform's line break.
inline std::string text(const Page& p) {
    std::string t(p.line1);
    if (!p.line2.empty()) {
        t += '\n';
        t += p.line2;
    }
    return t;
}

}  // namespace qv::onboarding
