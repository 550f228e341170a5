#pragma once
// What the key store needs from screens it does not own. The PIN pad and the
// wallet client install their own links; until then these defaults stand in.
#include <string>
#include <vector>

namespace qv {

// The PIN pad side: where the unlocked account key goes and where the unlock
// PIN (the PIN last accepted) comes from.
class PinPadLink {
  public:
    virtual ~PinPadLink() = default;
    virtual void setPrivateKeyMemory(const std::string& seedHex) = 0;  // MyPrivateKeyMemory
    virtual void clearDigitsAndEntries() = 0;
    virtual std::string userPin() const = 0;
};

// Holds the two values itself; used until a PIN pad links in, and by tests.
class HeldPinPadLink : public PinPadLink {
  public:
    void setPrivateKeyMemory(const std::string& seedHex) override { MyPrivateKeyMemory = seedHex; }
    void clearDigitsAndEntries() override { ++clears; }
    std::string userPin() const override { return pin; }

    std::string MyPrivateKeyMemory;
    std::string pin;
    int clears = 0;
};

// The wallet side: push registration of wallet addresses and the wallet pop-up.
class WalletLink {
  public:
    virtual ~WalletLink() = default;
    virtual void SendWalletFcm(const std::string& /*address*/) {}
    virtual void SendDeleteWalletFcm(const std::string& /*address*/) {}
    virtual void showWalletPopUp(const std::string& /*text*/) {}
};

}  // namespace qv
