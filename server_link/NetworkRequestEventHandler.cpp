/*
 * Gathers what each server request needs from preferences, the unlocked key, the clock and the
 * screen's views, and hands the result to ServerCommunication::SendRequest. Signed requests share
 * one path: signerKeys and transactionOffset are read at call time, a builder makes the envelope,
 * and a builder's CryptoError is logged and ends the call before anything is sent. Resending and
 * dismissing also work on the account's shared map of failed messages, which must stay in step
 * with what the server is told. A success result means the request was handed over, not that it
 * was delivered.
 */
#include "server_link/NetworkRequestEventHandler.h"

#include <exception>

#include "identity/crypto/CryptoError.h"
#include "identity/crypto/Libsodium.h"
#include "identity/pin/UnlockedIdentity.h"
#include "identity/prefs/PrefKeys.h"
#include "platform/engine/FindNamed.h"
#include "server_link/Functions.h"
#include "server_link/Global.h"
#include "server_link/ServerCommunication.h"
#include "server_link/records/MessageRequests.h"
#include "server_link/records/SendFailedRequests.h"

namespace qv {
namespace {

std::string pref(AppProcess& app, const prefkeys::Key& key) {
    return app.prefs().GetString(key);
}

// Removes one entry; a target left without entries goes too.
void eraseFailed(SendFailedMessageMap& map, const std::string& target, const std::string& thash) {
    auto it = map.find(target);
    if (it == map.end()) return;
    // Erasing an unknown hash does nothing, so callers need not check for it first.
    it->second.erase(thash);
    if (it->second.empty()) map.erase(it);
}

}  // namespace

SignerKeys NetworkRequestEventHandler::signerKeys(AppProcess& app) {
    // The private key comes from memory and the public key from preferences. Both are read anew
    // for each request, so a key that has been forgotten is not used by a later one.
    return {UnlockedIdentity::of(app).MyPrivateKeyMemory, pref(app, prefkeys::MyPublicKey)};
}

int64_t NetworkRequestEventHandler::transactionOffset(AppProcess& app) {
    // Until the server has answered "sendTimeOffsetGap", this yields the default of 2000 ms.
    return Functions::getTransactionTimestampOffset(app.state<Global>().serverClientLatency);
}

// --- signed requests

std::optional<std::string> NetworkRequestEventHandler::sendMessage() {
    // Without a compose view or an "MsgInput" inside it, the text is empty and still goes to
    // sendNote.
    View* input = writeMessage ? findNamed(*writeMessage, "MsgInput") : nullptr;
    std::string text = input ? input->text : std::string();
    auto thash = sendNote(app_, text, pref(app_, prefkeys::FriendAddress),
                          pref(app_, prefkeys::FriendBoxPublicKey));
    // Overwrites this local copy of the plaintext on both outcomes; the input field holds its own
    // text.
    std::fill(text.begin(), text.end(), '\0');
    // Not sealed: the typed text stays in the field so nothing the user wrote is lost.
    if (!thash) return std::nullopt;
    // Reached only once the note is sealed and handed over, so clearing the field and closing the
    // compose screen cannot discard a note that failed to build.
    if (input) input->setInputText("");
    if (writeMessage) writeMessage->setActive(false);
    return thash;
}

std::optional<std::string> NetworkRequestEventHandler::sendNote(AppProcess& app,
                                                                const std::string& text,
                                                                const std::string& friendAddress,
                                                                const std::string& friendBoxKey) {
    // Collects the inputs, seals and signs them, then sends the envelope. The returned thash is
    // the one in the envelope, which lets the caller match the server's later answer to this note.
    SendMessageInput in;
    in.text = text;
    in.nowUnixMs = Functions::CurrentUTCMilliseconds(app.clock());
    in.myAddress = pref(app, prefkeys::MyAddress);
    in.friendAddress = friendAddress;
    in.friendBoxPublicKey = friendBoxKey;
    in.myBoxPublicKey = pref(app, prefkeys::MyBoxPublicKey);
    in.offsetMs = transactionOffset(app);
    // Each note needs a fresh nonce, because reusing one with the same key pair would break the
    // secrecy of the box encryption.
    in.nonce = Libsodium::make_Nonce();
    QuorvelTransaction envelope;
    try {
        envelope = buildSendMessage(in, signerKeys(app));
    } catch (const CryptoError& e) {
        app.log().write(std::string("sendMessage error: ") + e.what());
        // This path returns early, so it must overwrite the plaintext itself; the success path
        // does so below. The caller's own string is left to the caller.
        std::fill(in.text.begin(), in.text.end(), '\0');
        return std::nullopt;
    }
    std::fill(in.text.begin(), in.text.end(), '\0');
    ServerCommunication::SendRequest(app, "messaging", envelope);
    return envelope.thash;
}

std::optional<std::string> NetworkRequestEventHandler::sendSignedAgain(
    AppProcess& app, const QuorvelTransaction& failed) {
    QuorvelTransaction envelope;
    try {
        // The stored envelope stays unchanged; the new one gets the current time and offset, and
        // its own thash is what the caller must track from here on.
        envelope = resignSendTransaction(failed, Functions::CurrentUTCMilliseconds(app.clock()),
                                         transactionOffset(app), signerKeys(app));
    } catch (const std::exception& e) {
        app.log().write(std::string("resend error: ") + e.what());
        return std::nullopt;
    }
    ServerCommunication::SendRequest(app, "messaging", envelope);
    return envelope.thash;
}

bool NetworkRequestEventHandler::confirmMessage(AppProcess& app) {
    try {
        // The other party's address and the thash being confirmed are taken from preferences at
        // this moment, so both must be stored before the call.
        auto envelope = buildReadConfirmation(
            pref(app, prefkeys::MyAddress), pref(app, prefkeys::OppAddress),
            pref(app, prefkeys::CurrentThash), Functions::CurrentUTCMilliseconds(app.clock()),
            transactionOffset(app), signerKeys(app));
        ServerCommunication::SendRequest(app, "confirmMessage", envelope);
        return true;
    } catch (const CryptoError& e) {
        app.log().write(std::string("confirmMessage error: ") + e.what());
        return false;
    }
}

bool NetworkRequestEventHandler::sendRegisterSpamRequest() {
    // A missing view gives an empty target, which is still passed to the builder.
    const std::string target = oppAddress ? oppAddress->text : std::string();
    try {
        auto envelope =
            buildSpamTransaction("RegisterSpam", pref(app_, prefkeys::MyAddress), target,
                                 Functions::CurrentUTCMilliseconds(app_.clock()),
                                 transactionOffset(app_), signerKeys(app_));
        ServerCommunication::SendRequest(app_, "registerSpam", envelope);
        return true;
    } catch (const CryptoError& e) {
        app_.log().write(std::string("registerSpam error: ") + e.what());
        return false;
    }
}

bool NetworkRequestEventHandler::sendUnregisterSpamRequest() {
    // The typed text passes through unregisterSpamTarget first, so the signed target may differ
    // from what the field shows.
    const std::string target = unregisterSpamTarget(oppAddressText ? oppAddressText->text : "");
    try {
        auto envelope =
            buildSpamTransaction("UnregisterSpam", pref(app_, prefkeys::MyAddress), target,
                                 Functions::CurrentUTCMilliseconds(app_.clock()),
                                 transactionOffset(app_), signerKeys(app_));
        ServerCommunication::SendRequest(app_, "unregisterSpam", envelope);
    } catch (const CryptoError& e) {
        app_.log().write(std::string("unregisterSpam error: ") + e.what());
        return false;
    }
    // The field is cleared only after the request was built; after a CryptoError the address stays
    // for another try.
    if (oppAddressText) oppAddressText->setInputText("");
    return true;
}

std::optional<std::string> NetworkRequestEventHandler::sendFailedMessageOnQueue(
    AppProcess& app, const std::string& targetAddress, const std::string& oldThash) {
    // A reference to the account's own map, so the erase below changes what other users of the
    // shared state see.
    auto& queue = shared(app).sendFailedMessageQueue;
    auto target = queue.find(targetAddress);
    if (target == queue.end()) return std::nullopt;
    auto entry = target->second.find(oldThash);
    if (entry == target->second.end()) {
        app.log().write("resend error: no failed message with that hash");
        return std::nullopt;
    }
    // The entry is read in place inside the map, so it must not be erased before this returns. If
    // signing fails, it stays and can be resent later.
    auto thash = sendSignedAgain(app, entry->second);
    if (!thash) return std::nullopt;
    // The server is told about the old hash only after the new envelope was handed over; the local
    // entry goes last.
    confirmSendFailedMessage(app, targetAddress, oldThash);
    eraseFailed(queue, targetAddress, oldThash);
    return thash;
}

void NetworkRequestEventHandler::removeFailedMessageOnQueue(AppProcess& app,
                                                            const std::string& targetAddress,
                                                            const std::string& oldThash) {
    auto& queue = shared(app).sendFailedMessageQueue;
    // Only the target is looked up here. For an unknown hash under a known target, the
    // confirmation is still sent and the map stays as it was.
    if (queue.find(targetAddress) == queue.end()) return;
    confirmSendFailedMessage(app, targetAddress, oldThash);
    eraseFailed(queue, targetAddress, oldThash);
}

void NetworkRequestEventHandler::confirmSendFailedMessage(AppProcess& app,
                                                          const std::string& targetAddress,
                                                          const std::string& oldThash) {
    ServerCommunication::SendRequest(app, "confirmSendFailedMessage",
                                     ConfirmSendFailedMessageRequest{targetAddress, oldThash});
}

// --- unsigned requests

void NetworkRequestEventHandler::subscribeNoti(AppProcess& app, bool isSubscribed) {
    // The data is a bare JSON true or false, not an object.
    ServerCommunication::SendRequest(app, "subscribeNoti", Json(isSubscribed));
}

void NetworkRequestEventHandler::fetchSpamUserList(AppProcess& app) {
    // Requests without data are dropped unless the link is OPENED, whereas those with data go to
    // the client as soon as one exists, even during the handshake.
    ServerCommunication::SendRequest(app, "fetchSpamUserList");
}

void NetworkRequestEventHandler::fetchAllMessageCountList(AppProcess& app) {
    ServerCommunication::SendRequest(app, "fetchAllMessageCountList");
}

void NetworkRequestEventHandler::getMessageContentByThash(AppProcess& app,
                                                          const std::string& sourceAddress,
                                                          const std::string& targetThash) {
    // The record takes the hash first, the reverse of this function's parameters. Both are
    // strings, so a swap would still compile.
    ServerCommunication::SendRequest(app, "getMessageContentByThash",
                                     MessageContentRequest{targetThash, sourceAddress});
}

void NetworkRequestEventHandler::requestMessageList(AppProcess& app, const std::string& oppAddress,
                                                    View* loading) {
    // A null loading view is allowed and only skips the visual part. The view is shown before the
    // send and is not hidden again here.
    if (loading) {
        loading->setActive(true);
        if (View* text = loading->child("Text")) text->setActive(false);
    }
    ServerCommunication::SendRequest(app, "fetchAllMessageContentList",
                                     MessageInfoAddress{oppAddress});
}

void NetworkRequestEventHandler::clearFcmToken(AppProcess& app, const std::string& token) {
    ServerCommunication::SendRequest(app, "clearFcmToken", Json(token));
}

void NetworkRequestEventHandler::registerFcmToken(AppProcess& app, const std::string& token) {
    ServerCommunication::SendRequest(app, "registerFcmToken", Json(token));
}

void NetworkRequestEventHandler::serverChecking(AppProcess& app) {
    ServerCommunication::SendRequest(app, "serverChecking");
}

void NetworkRequestEventHandler::alivePing(AppProcess& app) {
    ServerCommunication::SendRequest(app, "alivePing");
}

void NetworkRequestEventHandler::fetchSendFailedMessageMap(AppProcess& app) {
    ServerCommunication::SendRequest(app, "fetchSendFailedMessageMap");
}

void NetworkRequestEventHandler::sendTimeOffsetGap(AppProcess& app) {
    // Sends the device's Unix time in ms. The answer is stored as Global's serverClientLatency,
    // which transactionOffset reads for later signed requests.
    ServerCommunication::SendRequest(
        app, "sendTimeOffsetGap",
        TimeOffsetRequest{Functions::CurrentUTCMilliseconds(app.clock())});
}

void NetworkRequestEventHandler::checkUpdate(AppProcess& app) {
    // An answer of true, or the text "True", makes ServerCommunication show its update pop-up.
    ServerCommunication::SendRequest(app, "checkUpdate", Json(app.config.version));
}

}  // namespace qv
