/*
 * Splits the blocked-accounts answer into addresses and takes the address out of a typed unblock
 * text.
 */
#include "messaging/spam/SpamList.h"

namespace qv {

std::vector<std::string> splitSpamUserList(const FrameValue& data) {
    std::string text = textOf(data);
    std::vector<std::string> out;
    if (text.empty()) return out;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            // The last part has no comma after it: "a,,b" gives "a", "" and "b".
            out.push_back(text.substr(start));
            break;
        }
        out.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return out;
}

bool spamListIsEmpty(const std::vector<std::string>& list) {
    return list.empty() || list.front() == "{}";
}

std::string unblockTarget(const std::string& typed) {
    if (typed.size() == 48) return typed;
    // Without a "+", find returns npos and substr keeps everything.
    return typed.substr(0, typed.find('+'));
}

}  // namespace qv
