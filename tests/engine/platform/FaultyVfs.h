// An SQLite file layer over the real one that fails one kind of operation the way a full disk,
// a failing disk or a lock held elsewhere does, so tests can show what the store does then on
// any machine. While it lives it is the default layer of every database the process opens.
#pragma once

#include <sqlite3.h>

#include <cstdlib>

namespace tf::test {

enum class Fault {
    None,
    IndexGrowth,  // the shared-memory index cannot grow: what a full disk does to a WAL store
    Write,        // every write fails: a full disk
    ReadOnly,     // every write fails as on a file system remounted read-only
    WriteIo,      // every write fails with an I/O error: a failing disk
    SyncIo,       // every flush to the disk fails with an I/O error
    Read,         // every read fails: a failing disk
    Lock,         // every lock is refused: another program holds the file
};

class FaultyVfs {
public:
    FaultyVfs() {
        Real() = sqlite3_vfs_find(nullptr);
        m_vfs = *Real();
        m_vfs.zName = "tf-faulty";
        m_vfs.szOsFile = int(sizeof(File)) + Real()->szOsFile;
        m_vfs.xOpen = &Open;
        m_vfs.pNext = nullptr;
        if (sqlite3_vfs_register(&m_vfs, 1) != SQLITE_OK) std::abort();
    }
    ~FaultyVfs() {
        Current() = Fault::None;
        sqlite3_vfs_unregister(&m_vfs);
        sqlite3_vfs_register(Real(), 1);
    }
    FaultyVfs(const FaultyVfs&) = delete;
    FaultyVfs& operator=(const FaultyVfs&) = delete;

    void Inject(Fault fault) { Current() = fault; }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;  // the real layer's file, stored right after this one
    };

    static sqlite3_vfs*& Real() {
        static sqlite3_vfs* real = nullptr;
        return real;
    }
    static Fault& Current() {
        static Fault fault = Fault::None;
        return fault;
    }
    static sqlite3_file* R(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    static bool Is(Fault f) { return Current() == f; }

    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags,
                    int* outFlags) {
        auto* f = reinterpret_cast<File*>(file);
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        f->base.pMethods = nullptr;
        const int rc = Real()->xOpen(Real(), name, f->real, flags, outFlags);
        if (f->real->pMethods) f->base.pMethods = Methods(f->real->pMethods->iVersion);
        return rc;
    }

    static const sqlite3_io_methods* Methods(int version) {
        static sqlite3_io_methods m = {
            0,
            [](sqlite3_file* f) { return R(f)->pMethods->xClose(R(f)); },
            [](sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
                if (Is(Fault::Read)) return SQLITE_IOERR_READ;
                return R(f)->pMethods->xRead(R(f), p, n, at);
            },
            [](sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
                if (Is(Fault::Write)) return SQLITE_FULL;
                if (Is(Fault::ReadOnly)) return SQLITE_READONLY;
                if (Is(Fault::WriteIo)) return SQLITE_IOERR_WRITE;
                return R(f)->pMethods->xWrite(R(f), p, n, at);
            },
            [](sqlite3_file* f, sqlite3_int64 size) {
                if (Is(Fault::Write)) return SQLITE_FULL;
                return R(f)->pMethods->xTruncate(R(f), size);
            },
            [](sqlite3_file* f, int flags) {
                if (Is(Fault::SyncIo)) return SQLITE_IOERR_FSYNC;
                return R(f)->pMethods->xSync(R(f), flags);
            },
            [](sqlite3_file* f, sqlite3_int64* size) {
                return R(f)->pMethods->xFileSize(R(f), size);
            },
            [](sqlite3_file* f, int level) {
                if (Is(Fault::Lock)) return SQLITE_BUSY;
                return R(f)->pMethods->xLock(R(f), level);
            },
            [](sqlite3_file* f, int level) { return R(f)->pMethods->xUnlock(R(f), level); },
            [](sqlite3_file* f, int* out) { return R(f)->pMethods->xCheckReservedLock(R(f), out); },
            [](sqlite3_file* f, int op, void* arg) {
                return R(f)->pMethods->xFileControl(R(f), op, arg);
            },
            [](sqlite3_file* f) { return R(f)->pMethods->xSectorSize(R(f)); },
            [](sqlite3_file* f) { return R(f)->pMethods->xDeviceCharacteristics(R(f)); },
            [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
                if (Is(Fault::IndexGrowth) && extend) return SQLITE_IOERR_SHMSIZE;
                return R(f)->pMethods->xShmMap(R(f), page, size, extend, out);
            },
            [](sqlite3_file* f, int offset, int n, int flags) {
                if (Is(Fault::Lock)) return SQLITE_BUSY;
                return R(f)->pMethods->xShmLock(R(f), offset, n, flags);
            },
            [](sqlite3_file* f) { R(f)->pMethods->xShmBarrier(R(f)); },
            [](sqlite3_file* f, int del) { return R(f)->pMethods->xShmUnmap(R(f), del); },
            [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
                return R(f)->pMethods->xFetch(R(f), at, n, out);
            },
            [](sqlite3_file* f, sqlite3_int64 at, void* p) {
                return R(f)->pMethods->xUnfetch(R(f), at, p);
            },
        };
        m.iVersion = version < 3 ? version : 3;
        return &m;
    }

    sqlite3_vfs m_vfs{};
};

}  // namespace tf::test
