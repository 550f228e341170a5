#pragma once
// What a PIN pad in wallet mode confirms. The wallet server client that sits
// on the pad's WalletMain view implements it (next to being a Component), so
// that a right PIN sends the points it prepared.
namespace qv {

class PinConfirmedSend {
  public:
    virtual ~PinConfirmedSend() = default;
    virtual void SendToken() = 0;
};

}  // namespace qv
