/*
 * Turns CP932 game names into host paths and does the file work on such paths. SplitGameName cuts
 * a name into components, ResolveFolders follows the leading ones on disk, and Locate passes the
 * last one, with its matching entry if any, to the two public resolvers. Whole-file writes and
 * copies go through ReplacementFile: the bytes go to a temporary file beside the target, which is
 * flushed, closed and then renamed over it. Until that rename the target keeps its old content,
 * and dropping the object removes the temporary file.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>

#include "platform/text.h"

namespace platform {

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// The entry of `folder` that `cp932Component` names, or nullopt.
std::optional<std::string> FindEntry(const std::filesystem::path& folder,
                                     const std::string& cp932Component) {
    // The exact spelling is tried before any scan, so in a folder holding both "A.txt" and "a.txt"
    // each name reaches its own file.
    const std::string exact = Cp932ToUtf8(cp932Component);
    std::error_code ec;
    if (std::filesystem::exists(folder / exact, ec))
        return exact;

    std::optional<std::string> found;
    std::filesystem::directory_iterator it(folder, ec);
    // A plain file in the middle of a name ends up here: it cannot be listed, so nothing below it
    // is found.
    if (ec)
        return std::nullopt;
    for (const std::filesystem::directory_entry& entry : it) {
        std::string name = entry.path().filename().string();
        std::string cp932 = Utf8ToCp932(name);
        // A host name that CP932 cannot spell is one the game cannot have meant; skipping it
        // also keeps the '?' of a failed conversion from matching.
        if (Cp932ToUtf8(cp932) != name)
            continue;
        if (!EqualsNoCase(cp932, cp932Component))
            continue;
        // The order of a directory listing is unspecified, so the scan runs to the end and keeps
        // the smallest name. Of "SAVE.dat" and "Save.dat" the first is kept, since 'A' is 0x41 and
        // 'a' is 0x61.
        if (!found || name < *found)
            found = std::move(name);
    }
    return found;
}

// Follows every component but the last through FindEntry; answers the folder reached.
std::optional<std::filesystem::path> ResolveFolders(const std::filesystem::path& base,
                                                    const std::vector<std::string>& parts) {
    std::filesystem::path path = base;
    // For "save\\save1.sav" only "save" is followed here. A name of one component skips the loop
    // and answers the base itself.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        std::optional<std::string> entry = FindEntry(path, parts[i]);
        if (!entry)
            return std::nullopt;
        path /= *entry;
    }
    return path;
}

// Where `cp932Name` lies below `base`: the folder its leading components lead to (each must
// exist), its last component, and the entry of that folder the last component names, if any.
struct Location {
    std::filesystem::path folder;
    std::string lastCp932;
    std::optional<std::string> entry;
};

std::optional<Location> Locate(const std::filesystem::path& base, std::string_view cp932Name) {
    std::optional<std::vector<std::string>> parts = SplitGameName(cp932Name);
    if (!parts)
        return std::nullopt;
    std::optional<std::filesystem::path> folder = ResolveFolders(base, *parts);
    if (!folder)
        return std::nullopt;
    // Taking back() is valid because SplitGameName refuses a name with no component left.
    return Location{*folder, parts->back(), FindEntry(*folder, parts->back())};
}

// A write may take fewer bytes than it was given, so the pointer and the count move on by what was
// taken until nothing is left. A call that a signal interrupted before it wrote anything is
// repeated.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads `fd` to its end, handing each chunk to `sink`, which answers false to stop. False on a
// read error or when the sink stopped.
template <typename Sink>
bool ReadChunks(int fd, Sink&& sink) {
    uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // Only a count of zero means the end of the file; a chunk shorter than the buffer does
        // not, so reading goes on after it.
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (!sink(buffer, static_cast<size_t>(n)))
            return false;
    }
}

}  // namespace

ReplacementFile::ReplacementFile(const std::filesystem::path& target) : target_(target) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path folder = target.parent_path();
    // Keep the temporary name within the host's name length whatever the target's is.
    std::string stem = target.filename().string().substr(0, 200);
    // O_EXCL makes the open fail on a name already in use, so a leftover file is never written
    // into; the next try draws a new counter value. Any other error, such as a missing folder,
    // would not be cured by another name and ends the loop.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        std::string name = "." + stem + "." + std::to_string(::getpid()) + "-" +
                           std::to_string(counter.fetch_add(1)) + ".tmp";
        temp_ = folder / name;
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    // An empty temp_ tells the destructor that there is nothing to unlink.
    if (fd_ < 0)
        temp_.clear();
}

ReplacementFile::~ReplacementFile() {
    // Flush leaves fd_ at -1, so a flushed file is not closed twice. One that was flushed but
    // never committed is still unlinked below.
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_ && !temp_.empty())
        ::unlink(temp_.c_str());
}

bool ReplacementFile::Write(const void* data, size_t size) {
    return fd_ >= 0 && WriteAll(fd_, static_cast<const uint8_t*>(data), size);
}

bool ReplacementFile::SetMode(unsigned mode) {
    // Unlike the mode given to open, the bits set by fchmod are not cut down by the process's
    // umask.
    return fd_ >= 0 && ::fchmod(fd_, static_cast<mode_t>(mode & 07777)) == 0;
}

bool ReplacementFile::Flush() {
    if (flushed_)
        return true;
    if (fd_ < 0)
        return false;
    bool ok = ::fsync(fd_) == 0;
    // The close stands first in the expression so that it runs even when fsync failed; the result
    // is true only when both succeeded.
    ok = (::close(fd_) == 0) && ok;
    // The descriptor is given up whatever close answered. After a failed flush a second call
    // therefore finds -1 and answers false, which keeps Commit from renaming a file whose bytes
    // may not be on disk.
    fd_ = -1;
    flushed_ = ok;
    return ok;
}

bool ReplacementFile::Commit() {
    // The tests run in this order: a second Commit stops before it touches anything, and the
    // rename is reached only with the file flushed and closed. Both names lie in one folder, as a
    // rename cannot cross file systems.
    if (committed_ || !Flush() || ::rename(temp_.c_str(), target_.c_str()) != 0)
        return false;
    committed_ = true;
    // The rename itself lives in the folder; flushing it is best effort.
    std::filesystem::path folder = target_.parent_path();
    // A target named without a folder has an empty parent path, which stands for the current
    // folder.
    int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

std::optional<std::vector<std::string>> SplitGameName(std::string_view name) {
    // Looked for before the walk: behind a lead byte a NUL would pass for a trail byte, though
    // it ends the name for every other reader of it.
    if (name.empty() || IsSeparator(name[0]) || name.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::vector<std::string> parts;
    std::string current;
    // Ends the component gathered so far; called at each separator and once more after the loop
    // for the last one. A ".." is refused even where it would stay inside the folder, as in
    // "a\\..\\b".
    auto finish = [&]() -> bool {
        if (current == "..")
            return false;
        if (!current.empty() && current != ".")
            parts.push_back(current);
        current.clear();
        return true;
    };
    for (size_t i = 0; i < name.size();) {
        // The walk goes by whole characters. In the bytes 95 5C 5C 61 the first two are one
        // character, the next 5C is a separator and 61 starts a new component, giving "表" and "a".
        const size_t n = CharLength(name, i);
        const char c = name[i];
        if (n == 1 && c == ':')
            return std::nullopt;
        if (n == 1 && IsSeparator(c)) {
            if (!finish())
                return std::nullopt;
        } else {
            current.append(name.substr(i, n));
        }
        i += n;
    }
    if (!finish() || parts.empty())
        return std::nullopt;
    return parts;
}

std::optional<std::filesystem::path> ResolveGamePath(const std::filesystem::path& base,
                                                     std::string_view cp932Name) {
    std::optional<Location> at = Locate(base, cp932Name);
    if (!at || !at->entry)
        return std::nullopt;
    return at->folder / *at->entry;
}

std::optional<std::filesystem::path> ResolveGamePathForWrite(const std::filesystem::path& base,
                                                             std::string_view cp932Name) {
    std::optional<Location> at = Locate(base, cp932Name);
    if (!at)
        return std::nullopt;
    return at->folder / (at->entry ? *at->entry : Cp932ToUtf8(at->lastCp932));
}

bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>* out) {
    out->clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // The size only saves reallocations. Reading still runs to the end of the file, so one that
    // grows or shrinks meanwhile does no harm to the result.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        out->reserve(static_cast<size_t>(st.st_size));
    const bool ok = ReadChunks(fd, [&](const uint8_t* chunk, size_t size) {
        out->insert(out->end(), chunk, chunk + size);
        return true;
    });
    ::close(fd);
    if (!ok)
        out->clear();
    return ok;
}

bool WriteFileAtomic(const std::filesystem::path& path, const void* data, size_t size) {
    ReplacementFile file(path);
    if (!file.IsOpen())
        return false;
    struct stat st {};
    // A new file has no mode to take over and keeps the one it was created with. A read-only mode
    // does not stop the write that follows, because the descriptor is already open for writing.
    if (::stat(path.c_str(), &st) == 0 && !file.SetMode(st.st_mode))
        return false;
    return file.Write(data, size) && file.Commit();
}

bool FileExists(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<uint64_t> FileSize(const std::filesystem::path& path) {
    struct stat st {};
    // Nullopt keeps a missing file or a folder apart from an empty file, whose size is 0.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

bool MakeDirectory(const std::filesystem::path& path) {
    if (::mkdir(path.c_str(), 0777) == 0)
        return true;
    struct stat st {};
    // errno is read before stat can change it. EEXIST is also the answer when a plain file has the
    // name, so the folder test decides.
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveFile(const std::filesystem::path& path) {
    struct stat st {};
    // lstat looks at a symbolic link itself, so a link is removed, not what it points to, even
    // when that is a folder or is gone.
    if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return ::unlink(path.c_str()) == 0;
}

// Leaves the commit to the caller. After false, `file` may hold part of the bytes and is to be
// dropped uncommitted.
bool CopyInto(const std::filesystem::path& from, ReplacementFile* file) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st {};
    const bool ok =
        ::fstat(in, &st) == 0 && S_ISREG(st.st_mode) && file->IsOpen() &&
        file->SetMode(st.st_mode) &&
        ReadChunks(in, [&](const uint8_t* chunk, size_t size) { return file->Write(chunk, size); });
    ::close(in);
    return ok;
}

bool CopyFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    ReplacementFile file(to);
    return CopyInto(from, &file) && file.Commit();
}

void EndWithSeparator(std::string* cp932Folder) {
    std::string& path = *cp932Folder;
    if (path.empty())
        return;
    // After the walk `last` is where the final character starts. For "表" it is 0 with a size of 2,
    // so '/' is appended; for "save\\" it is 4 with a size of 5, so the backslash is turned into
    // '/'.
    size_t last = 0;
    for (size_t i = 0; i < path.size(); i += CharLength(path, i))
        last = i;
    const bool singleByte = last + 1 == path.size();
    if (singleByte && path[last] == '\\') {
        path[last] = '/';
    } else if (!singleByte || path[last] != '/') {
        path += '/';
    }
}

bool RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // These two errors mean that the flag or the call is not supported. Any other, an existing
    // `to` among them, is a real failure.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace rename: a hard link fails on an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

std::filesystem::path CurrentDirectory() {
    // With an error code the query reports a removed folder instead of throwing.
    std::error_code ec;
    std::filesystem::path path = std::filesystem::current_path(ec);
    return ec ? std::filesystem::path() : path;
}

}  // namespace platform
