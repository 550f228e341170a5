#pragma once
// The rules of the wallet list screens: which keys the import takes, and
// renaming a wallet in the key store.
#include <optional>
#include <string>
#include <string_view>

namespace qv {

class AppProcess;

inline constexpr int kMaxWallets = 10;
inline constexpr std::string_view kWrongSizeText = "Wrong size of code. Please check your code";
inline constexpr std::string_view kWrongCodeText = "Wrong Code. Please Check your code";
inline constexpr std::string_view kWalletLimitText =
    "You can no longer create a wallet.\n10 is the maximum.";

// "Bytes : 12/64": the UTF-8 bytes of the typed key.
std::string keyByteCounter(std::string_view typed);

enum class ImportRefusal { None, WrongSize, WrongCode, TooManyWallets };
// The first check a typed key fails, in the order the import screen checks.
ImportRefusal checkImportKey(std::string_view typed, int walletLength);

// Renames the wallet named `before` to `newName`. Nothing happens for the
// same name; a name another wallet holds gives its pop-up text ("Name X
// already exists.") and changes nothing.
std::optional<std::string> renameWallet(AppProcess& app, const std::string& before,
                                        const std::string& newName);

// "address+public key" of a wallet, as the information screen shows it; empty
// for an unknown name.
std::string walletInfoText(AppProcess& app, const std::string& name);

}  // namespace qv
