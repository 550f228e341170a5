// The server link: building and signing a "SendMsg" envelope beside the bare
// libsodium box + signature it is made of, and frames pumped per second by
// ServerCommunication's fixed step.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <string>
#include <vector>

#include "identity/crypto/Libsodium.h"
#include "platform/AppProcess.h"
#include "platform/engine/Ui.h"
#include "server_link/ServerCommunication.h"
#include "server_link/SignedTransactions.h"
#include "tests/support/FakeWebSocket.h"

namespace {

using namespace qv;

// Key material for both ends of a conversation, in raw bytes for the libsodium calls and in hex
// for the envelope builder, so both benchmarks work with the same keys.
struct Keys {
    std::vector<uint8_t> seed, pk, sk, friendSeed, friendBox;
    std::string seedHex, pkHex, boxHex, friendBoxHex, address, friendAddress;
    Keys() {
        seed.resize(32);
        friendSeed.resize(32);
        for (int i = 0; i < 32; ++i) {
            // Fixed seeds, bytes 1 to 32 and 101 to 132, give the same keys on every run.
            seed[i] = static_cast<uint8_t>(i + 1);
            friendSeed[i] = static_cast<uint8_t>(i + 101);
        }
        pk.resize(crypto_sign_PUBLICKEYBYTES);
        sk.resize(crypto_sign_SECRETKEYBYTES);
        crypto_sign_seed_keypair(pk.data(), sk.data(), seed.data());
        friendBox.resize(crypto_box_PUBLICKEYBYTES);
        // The friend's seed serves directly as the X25519 secret scalar, and this is its public
        // key. BM_RawBoxAndSign uses the sender's seed as a box secret in the same way.
        crypto_scalarmult_base(friendBox.data(), friendSeed.data());
        seedHex = Libsodium::ByteToHex(seed);
        pkHex = Libsodium::ByteToHex(pk);
        boxHex = Libsodium::MakePublicKeyBox(seed);
        friendBoxHex = Libsodium::ByteToHex(friendBox);
        address = Libsodium::make_address(pkHex);
        friendAddress = Libsodium::make_address(Libsodium::make_key_pair(friendSeed));
    }
};

const Keys& keys() {
    static const Keys k;
    return k;
}

// 200 bytes of ordinary note text (letters and spaces keep their size when encoded).
std::string note200() {
    std::string s;
    const std::string words = "meet me by the old bridge at seven and bring the map ";
    while (s.size() < 200) s += words;
    // The phrase is 53 characters long, so four copies make 212 and the last 12 are cut.
    s.resize(200);
    return s;
}

void BM_BuildAndSignSendMsg(benchmark::State& state) {
    const Keys& k = keys();
    SendMessageInput in;
    in.text = note200();
    in.myAddress = k.address;
    in.friendAddress = k.friendAddress;
    in.friendBoxPublicKey = k.friendBoxHex;
    in.myBoxPublicKey = k.boxHex;
    // Time and offset are fixed, so the nonce is the only input that changes between envelopes.
    in.nowUnixMs = 1767225600000;
    in.offsetMs = 2000;
    const SignerKeys signer{k.seedHex, k.pkHex};
    for (auto _ : state) {
        // A nonce must not repeat under the same key pair, so each message draws its own. Its cost
        // is timed here as it is in BM_RawBoxAndSign.
        in.nonce = Libsodium::make_Nonce();
        auto envelope = buildSendMessage(in, signer);
        benchmark::DoNotOptimize(envelope);
    }
}
BENCHMARK(BM_BuildAndSignSendMsg);

// What the envelope cannot do without: one crypto_box_easy of the 200 bytes
// and one crypto_sign_detached over a 64-character hash text.
void BM_RawBoxAndSign(benchmark::State& state) {
    const Keys& k = keys();
    const std::string text = note200();
    // Stands for a SHA-256 in hex: signing cost depends on the length of the text, not on its
    // characters.
    const std::string hashText(64, 'a');
    // The box holds the text and its 16-byte authenticator: 200 + 16 = 216 bytes.
    std::vector<uint8_t> nonce(crypto_box_NONCEBYTES), box(text.size() + crypto_box_MACBYTES);
    uint8_t sig[crypto_sign_BYTES];
    for (auto _ : state) {
        randombytes_buf(nonce.data(), nonce.size());
        // The recipient's public key comes first, then the sender's secret. The box takes the
        // 32-byte seed, while the signature below needs the 64-byte signing key.
        int rc = crypto_box_easy(box.data(), reinterpret_cast<const uint8_t*>(text.data()),
                                 text.size(), nonce.data(), k.friendBox.data(), k.seed.data());
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const uint8_t*>(hashText.data()),
                             hashText.size(), k.sk.data());
        benchmark::DoNotOptimize(rc);
        benchmark::DoNotOptimize(box.data());
        benchmark::DoNotOptimize(sig);
    }
}
BENCHMARK(BM_RawBoxAndSign);

// Received frames through one fixed step: parse, restart the timer, dispatch
// to the topic's listener. A count map of three senders, as the inbox gets it.
void BM_PumpFrames(benchmark::State& state) {
    const int batch = static_cast<int>(state.range(0));
    auto app = AppProcess::inMemory();
    auto sockets = std::make_shared<FakeWebSocketFactory>();
    sockets->autoAccept = true;
    // Socket factory and address are set before the scene loads, so they are there when the
    // component starts and connects.
    app->webSockets = sockets;
    app->prefs().SetString("MyAddress", keys().address);
    ServerCommunication* link = nullptr;
    int handled = 0;
    app->scenes().registerScene(1, [&](View& root, AppProcess& a) {
        // The pointer is set when the scene is built and stays usable only while that scene is
        // loaded; app keeps it for the whole benchmark.
        link = &ui::node(root, "Main Camera").add<ServerCommunication>(a);
        link->handlers.fetchAllMessageCountList = [&](const Json& data, const Json&) {
            handled += static_cast<int>(data.size());
        };
    });
    app->scenes().loadSceneNow(1);
    app->loop().runFor(60, 20);  // start, connect, start-up requests
    // Fetched after the run above, because the socket exists only once the component has
    // connected.
    auto socket = sockets->last();
    std::string frame = R"({"type":"fetchAllMessageCountList","data":{)";
    for (int i = 0; i < 3; ++i) {
        if (i) frame += ",";
        // Each sender is 4 + 40 + 4 = 48 characters, with its own letter (a, b, c). The keys must
        // differ, or the map would hold fewer than the three entries counted below.
        frame += "\"0x1k" + std::string(40, static_cast<char>('a' + i)) +
                 "0000\":{\"last_timestamp\":1767225600123000,\"count\":" + std::to_string(i + 1) +
                 "}";
    }
    frame += R"(},"code":0})";
    for (auto _ : state) {
        // Queuing the frames is not timed; the clock runs only while the component works through
        // them.
        state.PauseTiming();
        for (int i = 0; i < batch; ++i) socket->deliver(frame);
        state.ResumeTiming();
        // Called on the component itself, so no other part of the loop is in the figure.
        link->fixedUpdate(0.02f);
    }
    // Every frame adds 3 entries: 10 iterations of 100 frames must give 3,000. Frames left over
    // after the last step would make the total fall short.
    if (handled != static_cast<int>(state.iterations()) * batch * 3)
        state.SkipWithError("frames were not all dispatched");
    // Items are frames, so the reported rate is frames per second and not steps.
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_PumpFrames)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
