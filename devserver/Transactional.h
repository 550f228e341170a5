#pragma once
// A store whose statements can be grouped: all of them commit together, or
// none. Inside an open transaction a new one is a savepoint: its commit keeps
// its statements for the outer commit, its rollback undoes them alone.
namespace qv::devserver {

class Transactional {
  public:
    virtual ~Transactional() = default;

    class Transaction {
      public:
        explicit Transaction(Transactional& store) : store_(store) { store_.begin(); }
        // Unsynced: its commit does not wait for the disk. It is durable once
        // a later syncCommitted() returns, and nothing that depends on it may
        // be told to anyone before. (Inside an open transaction: as above.)
        enum class Unsynced { Commit };
        Transaction(Transactional& store, Unsynced) : store_(store) { store_.beginUnsynced(); }
        ~Transaction() {
            if (!done_) store_.rollback();
        }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        // Throws StoreError when it cannot commit; the destructor then rolls back.
        void commit() {
            store_.commit();
            done_ = true;
        }

      private:
        Transactional& store_;
        bool done_ = false;
    };

    // Makes every commit so far durable. Safe from another thread while the
    // store is in use. Throws StoreError when the disk refuses.
    virtual void syncCommitted() {}

  protected:
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void beginUnsynced() { begin(); }  // stores whose commits are durable anyway
    virtual void rollback() noexcept = 0;
};

}  // namespace qv::devserver
