// The preference contract, the same for both stores: a missing string reads "",
// a missing integer 0, a key read as the other type reads as missing, delete
// one and delete all, and batches that are written whole or not at all.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/OpenPreferences.h"
#include "platform/storage/SqlitePreferenceStore.h"
#include "tests/support/TempDir.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

// Each store under test, with a way to make its next batch fail half way.
struct StoreMaker {
    // Runs one set of contract tests against a store in memory and one in SQLite, chosen by the
    // test parameter, then tests what concerns the database file alone: its permissions,
    // reopening, and being set aside when damaged. The StoreMaker behind each contract test owns
    // the store and can make a batch fail in that store's own way. The contract tests reach the
    // store only through PreferenceStore, so the same expectations apply to both. The tests of
    // openPreferences prepare files in a temporary directory and look at what is left there
    // afterwards.
    virtual ~StoreMaker() = default;
    virtual PreferenceStore& store() = 0;
    virtual void failNextBatchOnKey(const std::string& key) = 0;
};

struct MemoryMaker : StoreMaker {
    MemoryPreferenceStore s;
    PreferenceStore& store() override { return s; }
    // The key is ignored: this store fails by count, so the batch needs more than one operation
    // for the failure to fall inside it.
    void failNextBatchOnKey(const std::string&) override { s.failAfter(1); }
};

struct SqliteMaker : StoreMaker {
    // The order of the members matters: file is built from dir and s opens file. On the way out s
    // closes the database before dir is destroyed.
    TempDir dir;
    std::string file = (dir.path() / "preferences.sqlite").string();
    std::unique_ptr<SqlitePreferenceStore> s = std::make_unique<SqlitePreferenceStore>(file);
    PreferenceStore& store() override { return *s; }
    // A trigger in the database refuses the key: a real failure inside the transaction.
    void failNextBatchOnKey(const std::string& key) override {
        // A second connection, opened beside the store's own. The trigger is saved in the
        // database, so it applies to the store's writes as well.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        // The key is pasted between single quotes, so it must not contain one. ABORT undoes only
        // the refused statement and leaves the transaction open, so the batch's earlier writes go
        // away only if the store rolls back.
        std::string sql = "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = '" + key +
                          "' BEGIN SELECT RAISE(ABORT, 'refused'); END;";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
};

class PreferenceContractTest : public ::testing::TestWithParam<std::string> {
  protected:
    // Both arms are spelled out as unique_ptr<StoreMaker> because the conditional needs one common
    // type, and the two makers are unrelated to each other.
    std::unique_ptr<StoreMaker> maker = GetParam() == "memory"
                                            ? std::unique_ptr<StoreMaker>(new MemoryMaker)
                                            : std::unique_ptr<StoreMaker>(new SqliteMaker);
    // Must stay below maker, which has to exist before its store can be referred to.
    PreferenceStore& prefs = maker->store();
};

TEST_P(PreferenceContractTest, MissingKeysReadEmptyAndZero) {
    EXPECT_EQ(prefs.GetString("MyPIN"), "");
    EXPECT_EQ(prefs.GetInt("WalletLength"), 0);
    EXPECT_FALSE(prefs.HasKey("MyPIN"));
    EXPECT_TRUE(prefs.all().empty());
}

TEST_P(PreferenceContractTest, ValuesReadBackAndOverwrite) {
    prefs.SetString("MyAddress", "0x1kabc");
    prefs.SetString("Empty", "");
    // The length is given because the text contains a zero byte, at which a plain literal would
    // end. In UTF-8 it is 2 bytes for é, 1 for the line break, 6 for 日本, 1 for the zero and 1 for
    // z, 11 in all.
    prefs.SetString("Text", std::string("é\n日本\0z", 11));
    prefs.SetInt("Vibration", 2);
    prefs.SetInt("Min", INT32_MIN);
    prefs.SetInt("Max", INT32_MAX);
    EXPECT_EQ(prefs.GetString("MyAddress"), "0x1kabc");
    EXPECT_EQ(prefs.GetString("Empty"), "");
    // A stored empty string and a missing key both read as "", so only HasKey tells them apart.
    EXPECT_TRUE(prefs.HasKey("Empty"));
    EXPECT_EQ(prefs.GetString("Text"), std::string("é\n日本\0z", 11));
    EXPECT_EQ(prefs.GetInt("Vibration"), 2);
    EXPECT_EQ(prefs.GetInt("Min"), INT32_MIN);
    EXPECT_EQ(prefs.GetInt("Max"), INT32_MAX);
    prefs.SetInt("Vibration", 1);
    EXPECT_EQ(prefs.GetInt("Vibration"), 1);
    auto all = prefs.all();
    // Six keys from seven writes: the second write to Vibration replaced the first.
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(std::get<std::string>(all.at("Text")), std::string("é\n日本\0z", 11));
    EXPECT_EQ(std::get<int32_t>(all.at("Vibration")), 1);
}

TEST_P(PreferenceContractTest, AKeyReadAsTheOtherTypeReadsAsMissing) {
    // The text "3" is not converted when read as an integer; the mismatch gives 0, as for a
    // missing key.
    prefs.SetString("WalletLength", "3");
    prefs.SetInt("MyPIN", 1234);
    EXPECT_EQ(prefs.GetInt("WalletLength"), 0);
    EXPECT_EQ(prefs.GetString("MyPIN"), "");
    // Writing the other type replaces the key's type.
    prefs.SetInt("WalletLength", 3);
    EXPECT_EQ(prefs.GetInt("WalletLength"), 3);
    EXPECT_EQ(prefs.GetString("WalletLength"), "");
}

TEST_P(PreferenceContractTest, DeleteOneAndDeleteAll) {
    prefs.SetString("WalletKey2", "k");
    prefs.SetString("WalletName2", "n");
    prefs.SetInt("WalletLength", 2);
    prefs.DeleteKey("WalletKey2");
    // Deleting a key that does not exist is no error.
    prefs.DeleteKey("NeverThere");
    EXPECT_EQ(prefs.GetString("WalletKey2"), "");
    EXPECT_FALSE(prefs.HasKey("WalletKey2"));
    EXPECT_EQ(prefs.GetString("WalletName2"), "n");
    prefs.DeleteAll();
    EXPECT_TRUE(prefs.all().empty());
    EXPECT_EQ(prefs.GetInt("WalletLength"), 0);
    prefs.SetInt("WalletLength", 1);
    EXPECT_EQ(prefs.GetInt("WalletLength"), 1) << "the store works after delete all";
}

TEST_P(PreferenceContractTest, ABatchIsAppliedWhole) {
    prefs.SetString("Old", "x");
    prefs.apply(PrefBatch()
                    .setString("MyPrivateKey", "cipher")
                    .setString("MyPIN", "pin")
                    .setInt("WalletLength", 1)
                    .remove("Old"));
    EXPECT_EQ(prefs.GetString("MyPrivateKey"), "cipher");
    EXPECT_EQ(prefs.GetString("MyPIN"), "pin");
    EXPECT_EQ(prefs.GetInt("WalletLength"), 1);
    EXPECT_FALSE(prefs.HasKey("Old"));
    prefs.apply(PrefBatch());  // an empty batch is no error
}

TEST_P(PreferenceContractTest, AFailingBatchLeavesNothingWritten) {
    prefs.SetString("MyPrivateKey", "old cipher");
    prefs.SetInt("WalletLength", 1);
    maker->failNextBatchOnKey("WalletKey1");
    // The refused key comes last, after an overwrite and a removal, so undoing the batch has to
    // bring back both an old value and a removed key.
    EXPECT_THROW(prefs.apply(PrefBatch()
                                 .setString("MyPrivateKey", "new cipher")
                                 .remove("WalletLength")
                                 .setString("WalletKey1", "new cipher")),
                 StorageError);
    EXPECT_EQ(prefs.GetString("MyPrivateKey"), "old cipher");
    EXPECT_EQ(prefs.GetInt("WalletLength"), 1);
    EXPECT_FALSE(prefs.HasKey("WalletKey1"));
}

// The parameter becomes part of each test's name, so it may hold only letters, digits and
// underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(BothStores, PreferenceContractTest, ::testing::Values("memory", "sqlite"),
                         [](const auto& p) { return p.param; });

TEST(SqlitePreferenceStoreTest, TheDatabaseIsOwnerOnlyAndValuesSurviveReopening) {
    TempDir dir;
    std::string file = (dir.path() / "preferences.sqlite").string();
    {
        // The block closes the store before the files are examined and opened again.
        SqlitePreferenceStore prefs(file);
        prefs.SetString("MyAddress", "0x1kabc");
        prefs.SetInt("Vibration", 2);
        prefs.SetString("Gone", "soon");
        prefs.DeleteKey("Gone");
        prefs.apply(PrefBatch().setString("WalletName1", "wallet1").setInt("WalletLength", 1));
    }
    // In write-ahead mode SQLite keeps recent changes in -wal and its shared index in -shm, so
    // these need the same permissions as the database itself.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        struct stat st {};
        if (::stat((file + suffix).c_str(), &st) != 0)
            continue;  // -wal/-shm may be gone after close
        // The mask drops the file type bits and leaves the permissions: 0600 is read and write for
        // the owner and nothing for others.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file + suffix;
    }
    SqlitePreferenceStore again(file);
    EXPECT_EQ(again.GetString("MyAddress"), "0x1kabc");
    EXPECT_EQ(again.GetInt("Vibration"), 2);
    EXPECT_EQ(again.GetString("WalletName1"), "wallet1");
    EXPECT_EQ(again.GetInt("WalletLength"), 1);
    EXPECT_FALSE(again.HasKey("Gone"));
    again.DeleteAll();
    // Opened while again is still open, so it reads what has reached the database and not what
    // another object holds in memory.
    SqlitePreferenceStore third(file);
    EXPECT_TRUE(third.all().empty());
}

TEST(SqlitePreferenceStoreTest, ANewDatabaseIsOwnerOnlyWhileOpen) {
    TempDir dir;
    std::string file = (dir.path() / "p.sqlite").string();
    SqlitePreferenceStore prefs(file);
    prefs.SetString("k", "v");
    for (const char* suffix : {"", "-wal"}) {
        struct stat st {};
        // Unlike the test above, a missing file fails here: the store is open and has just
        // written, so -wal must exist.
        ASSERT_EQ(::stat((file + suffix).c_str(), &st), 0) << file + suffix;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file + suffix;
    }
}

TEST(SqlitePreferenceStoreTest, AnUnopenablePathIsAStorageError) {
    TempDir dir;
    // The parent directories do not exist, and SQLite creates a database file but not the
    // directories above it.
    EXPECT_THROW(SqlitePreferenceStore((dir.path() / "no/such/dir/p.sqlite").string()),
                 StorageError);
}

// An empty file and one that cannot be opened both give an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& bytes, std::streamoff at = 0) {
    // Opening for both reading and writing keeps the existing contents, so bytes can be replaced
    // in the middle, but it fails if there is no file. The second open then creates one.
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    if (!out) out.open(path, std::ios::binary | std::ios::out);
    out.seekp(at);
    out << bytes;
}

// What the app finds at start: a damaged store is kept aside byte for byte
// and a new one begins; a missing or intact one opens as it is.
TEST(OpenPreferencesTest, ADamagedOrEmptyStoreIsKeptAsideAndANewOneBegins) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> damage;
    } cases[] = {
        {"not a database", [](const std::string& f) { writeFile(f, std::string(5000, 'x')); }},
        {"empty", [](const std::string& f) { writeFile(f, ""); }},
        {"someone else's database",
         [](const std::string& f) {
             // This is a sound SQLite file whose prefs table has a single column, a. SQLite finds
             // nothing wrong with it, so the mismatch has to be noticed from the table itself.
             sqlite3* db = nullptr;
             sqlite3_open(f.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE prefs (a)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
        {"a page overwritten",
         [](const std::string& f) {
             {
                 // The inner block closes the store, so the bytes written afterwards do not
                 // compete with an open connection.
                 SqlitePreferenceStore prefs(f);
                 // 200 values of 100 bytes make at least 20,000 bytes, enough to reach well beyond
                 // the part overwritten below.
                 for (int i = 0; i < 200; ++i)
                     prefs.SetString("key" + std::to_string(i), std::string(100, 'v'));
             }
             // Replaces bytes 4096 to 8191. The start of the file, with SQLite's header, stays
             // intact, so a look at the header alone would not reveal the damage.
             writeFile(f, std::string(4096, '\xff'), 4096);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = (dir.path() / "preferences.sqlite").string();
        c.damage(file);
        // Read after the damage and before openPreferences moves the file, as the reference for
        // the byte for byte comparison.
        const std::string before = readFile(file);
        OpenedPreferences opened = openPreferences(file, 1767225600000);
        // The number passed in becomes the end of the name the old file is kept under.
        EXPECT_EQ(opened.setAsideAs, file + ".damaged-1767225600000");
        EXPECT_FALSE(opened.why.empty());
        EXPECT_TRUE(readFile(opened.setAsideAs) == before) << "kept as it was";
        ASSERT_NE(opened.store, nullptr);
        EXPECT_TRUE(opened.store->all().empty());
        opened.store->SetString("MyAddress", "0x1kabc");
        // A second store on the original path sees the new value, so the new database has taken
        // over the old name.
        EXPECT_EQ(SqlitePreferenceStore(file).GetString("MyAddress"), "0x1kabc");
    }
}

TEST(OpenPreferencesTest, AMissingOrIntactStoreOpensAsItIs) {
    TempDir dir;
    const std::string file = (dir.path() / "preferences.sqlite").string();
    OpenedPreferences fresh = openPreferences(file, 1);
    // A file that does not exist is a normal first start and sets nothing aside, whereas an
    // existing file of zero bytes counts as damaged.
    EXPECT_EQ(fresh.setAsideAs, "");
    fresh.store->SetInt("Vibration", 2);
    // Closes the database, so the next open reads it from the file as a new start of the app
    // would.
    fresh.store.reset();
    OpenedPreferences again = openPreferences(file, 2);
    EXPECT_EQ(again.setAsideAs, "");
    EXPECT_EQ(again.store->GetInt("Vibration"), 2);
    // Looks through the directory as well, so a set-aside file would be found even if setAsideAs
    // did not report it.
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".damaged-"), std::string::npos);
}

}  // namespace
}  // namespace qv::test
