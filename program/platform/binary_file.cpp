/*
 * Opens, reads and writes a binary file that lives either on disk through a stdio stream or in a
 * byte string in memory, keeping its own position and size so both kinds behave alike. The Open
 * calls and the FromBytes and InMemory factories set the state; Read, ReadAt, Write and Seek move
 * through it; Close or the destructor ends it. A failed write or flush sets failed_ and keeps the
 * first errno in error_. Process-wide atomics serve as test seams: one counts read opens, and two
 * can make writes on disk fail as on a full disk.
 */
#include "binary_file.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace murtesk::platform {
namespace {
// A negative value turns the limit off; SetWriteLimitForTests sets it.
std::atomic<std::int64_t> g_write_limit{-1};
// A negative value means unlimited space; otherwise it is the byte budget that all files on disk
// share.
std::atomic<std::int64_t> g_disk_space{-1};

// Takes `size` bytes from the test's disk space; false when it cannot hold them.
bool TakeDiskSpace(std::size_t size) {
    // On failure, compare_exchange_weak reloads `left`, so both checks run again against the
    // current value. For example, with 10 left and 4 wanted the store makes it 6, and a later call
    // wanting 7 gets false.
    std::int64_t left = g_disk_space.load();
    const auto wanted = static_cast<std::int64_t>(size);
    do {
        if (left < 0) return true;
        if (left < wanted) return false;
    } while (!g_disk_space.compare_exchange_weak(left, left - wanted));
    return true;
}
// Counts every OpenRead call, including ones that then fail to open.
std::atomic<std::uint64_t> g_read_opens{0};
}  // namespace

std::uint64_t ReadOpensForTests() {
    return g_read_opens.load();
}

void SetWriteLimitForTests(std::int64_t bytes) {
    g_write_limit.store(bytes);
}

void SetDiskSpaceForTests(std::int64_t bytes) {
    g_disk_space.store(bytes);
}

BinaryFile::~BinaryFile() {
    Close();
}

BinaryFile::BinaryFile(BinaryFile&& other) noexcept {
    *this = std::move(other);
}

// Closes whatever this file held before taking over, so its stream is flushed and closed rather
// than lost. The source ends up closed and not in memory.
BinaryFile& BinaryFile::operator=(BinaryFile&& other) noexcept {
    if (this != &other) {
        Close();
        stream_ = std::exchange(other.stream_, nullptr);
        in_memory_ = std::exchange(other.in_memory_, false);
        failed_ = std::exchange(other.failed_, false);
        error_ = std::exchange(other.error_, 0);
        writing_ = std::exchange(other.writing_, false);
        memory_ = std::move(other.memory_);
        position_ = std::exchange(other.position_, 0);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void BinaryFile::Fail(int error) {
    // Only the first failure's reason is kept, and an error of 0 is recorded as EIO.
    if (!failed_) error_ = error != 0 ? error : EIO;
    failed_ = true;
    // As a failed system call leaves it: a caller that sees only false still learns why.
    errno = error_;
}

void BinaryFile::Reset() {
    stream_ = nullptr;
    in_memory_ = false;
    failed_ = false;
    error_ = 0;
    writing_ = false;
    position_ = 0;
    size_ = 0;
}

// O_NONBLOCK is cleared again only once the file is known to be regular, so later reads block
// normally. On any failure the descriptor is closed, not leaked.
int OpenRegularFile(const std::string& path) {
    // Without O_NONBLOCK the open itself of a named pipe waits for the other end; the type is only
    // known once it is open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool BinaryFile::OpenRead(const std::string& path) {
    Close();
    // Counted before the open, so failed attempts count too.
    g_read_opens.fetch_add(1, std::memory_order_relaxed);
    const int fd = OpenRegularFile(path);
    if (fd < 0) return false;
    struct stat info {};
    // Size() comes from this fstat at open time. fdopen takes over the descriptor only when it
    // succeeds, so a failure closes it here.
    std::FILE* stream = ::fstat(fd, &info) == 0 ? fdopen(fd, "rb") : nullptr;
    if (!stream) {
        ::close(fd);
        return false;
    }
    stream_ = stream;
    size_ = static_cast<std::uint64_t>(info.st_size);
    return true;
}

bool BinaryFile::OpenWrite(const std::string& path) {
    Close();
    std::FILE* stream = std::fopen(path.c_str(), "wb");
    if (!stream) return false;
    stream_ = stream;
    writing_ = true;
    return true;
}

bool BinaryFile::AdoptForWriting(int fd) {
    Close();
    std::FILE* stream = fdopen(fd, "wb");
    if (!stream) {
        ::close(fd);
        return false;
    }
    stream_ = stream;
    writing_ = true;
    return true;
}

BinaryFile BinaryFile::FromBytes(std::string bytes) {
    BinaryFile file;
    file.in_memory_ = true;
    file.size_ = bytes.size();
    file.memory_ = std::move(bytes);
    return file;
}

BinaryFile BinaryFile::InMemory() {
    BinaryFile file;
    file.in_memory_ = true;
    file.writing_ = true;
    return file;
}

bool BinaryFile::Read(void* destination, std::size_t size) {
    if (!is_open()) return false;
    // The stream is also moved to its end, so it stays in line with position_ and AtEnd() becomes
    // true.
    if (size > Remaining()) {
        position_ = size_;
        if (stream_) std::fseek(stream_, 0, SEEK_END);
        return false;
    }
    // A zero-byte read succeeds even at the end.
    if (size == 0) return true;
    if (in_memory_) {
        std::memcpy(destination, memory_.data() + position_, size);
    } else if (std::fread(destination, 1, size, stream_) != size) {
        // The file shrank under us: treat it as its end.
        size_ = position_;
        return false;
    }
    position_ += size;
    return true;
}

bool BinaryFile::ReadAt(std::uint64_t offset, void* destination, std::size_t size) {
    // The check is written so that offset + size cannot overflow. For example, with size_ 10,
    // offset 8 and size 3, 3 > 2 rejects it.
    if (!is_open() || offset > size_ || size > size_ - offset) return false;
    if (in_memory_) {
        std::memcpy(destination, memory_.data() + offset, size);
        return true;
    }
    const int fd = fileno(stream_);
    auto* out = static_cast<char*>(destination);
    for (std::size_t done = 0; done < size;) {
        // pread leaves the descriptor's offset alone, so Position() and the stream are unaffected.
        // An interrupted call is retried.
        const ssize_t got = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            struct stat info {};
            // A return of 0 means the end of the file. Size becomes what fstat reports now, or the
            // bytes reached if fstat fails, and the position is clamped to it.
            size_ = fstat(fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : offset + done;
            if (position_ > size_) position_ = size_;
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

bool BinaryFile::Write(const void* source, std::size_t size) {
    // This also applies to a file made by FromBytes, since writing_ is false there.
    if (!is_open() || !writing_) {
        Fail(EBADF);
        return false;
    }
    if (size == 0) return !failed_;
    const std::int64_t limit = g_write_limit.load();
    // Both checks apply only to files on disk. The shared space is taken only when the write limit
    // passes, and it is taken before the bytes are written.
    if (!in_memory_ && ((limit >= 0 && position_ + size > static_cast<std::uint64_t>(limit)) || !TakeDiskSpace(size))) {
        Fail(ENOSPC);
        return false;
    }
    if (in_memory_) {
        // Writing past the end grows the buffer. After a Seek back, existing bytes are
        // overwritten: for example, 10 bytes, then Seek(8) and writing 4 bytes gives 12.
        if (position_ + size > memory_.size()) memory_.resize(position_ + size);
        std::memcpy(memory_.data() + position_, source, size);
    } else if (std::fwrite(source, 1, size, stream_) != size) {
        Fail(errno);
        return false;
    }
    position_ += size;
    if (position_ > size_) size_ = position_;
    return true;
}

bool BinaryFile::Seek(std::uint64_t position) {
    if (!is_open() || position > size_) return false;
    // For an in-memory file only position_ moves.
    if (stream_ && std::fseek(stream_, static_cast<long>(position), SEEK_SET) != 0) return false;
    position_ = position;
    return true;
}

bool BinaryFile::Flush(bool to_disk) {
    // Files in memory and files open for reading have nothing to flush; the call reports only an
    // earlier failure.
    if (!stream_ || !writing_) return !failed_;
    if (std::fflush(stream_) != 0) Fail(errno);
    // fsync runs only after a successful fflush.
    if (to_disk && !failed_ && fsync(fileno(stream_)) != 0) Fail(errno);
    return !failed_;
}

bool BinaryFile::Close() {
    if (!is_open()) return true;
    // Starts from failed_, so an earlier failed write still makes Close report false. fclose runs
    // even when the flush fails.
    bool ok = !failed_;
    if (stream_) {
        if (writing_ && std::fflush(stream_) != 0) ok = false;
        if (std::fclose(stream_) != 0) ok = false;
    }
    const bool was_memory = in_memory_;
    std::string bytes = std::move(memory_);
    Reset();
    // An in-memory file keeps its bytes after closing, so Bytes() still gives what was written.
    if (was_memory) memory_ = std::move(bytes);
    return ok;
}

}  // namespace murtesk::platform
