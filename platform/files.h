#pragma once
// Files and paths. The game names its files the Windows way, relative to its folder and in
// CP932 ("save\\save1.sav", "movie\\op.mpg"); on disk they are UTF-8 names that may differ in
// the case of their ASCII letters. These functions map one to the other and keep every name
// inside the folder it is resolved against.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The components of a game file name, still in CP932. `\` and `/` separate components, except
// where the byte is the second byte of a double-byte character ("表" is 95 5C). Empty and "."
// components are skipped, as Windows collapses them. Names that could reach outside their
// folder are refused (nullopt): a leading separator (absolute or network names), a ':' (drive
// letters such as "C:" and alternate streams), a ".." component, a NUL byte, and names with
// no component left.
std::optional<std::vector<std::string>> SplitGameName(std::string_view cp932Name);

// The host path of an existing file or folder `cp932Name` below `base`. Each component is
// looked up by its exact UTF-8 form first, then among the folder's entries comparing the
// CP932 forms without regard to ASCII case (the first such entry in byte order wins when
// several differ only in case). Nullopt when the name is refused or a component is missing.
std::optional<std::filesystem::path> ResolveGamePath(const std::filesystem::path& base,
                                                     std::string_view cp932Name);

// The host path at which to create or replace `cp932Name` below `base`: the folders are looked
// up as by ResolveGamePath and must exist; the last component names an existing entry when one
// matches without regard to case (so replacing "Save1.SAV" does not leave a second file beside
// it), else it is the component's UTF-8 form.
std::optional<std::filesystem::path> ResolveGamePathForWrite(const std::filesystem::path& base,
                                                             std::string_view cp932Name);

// Reads the whole file into `out`. On failure `out` is left empty.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>* out);

// Replaces (or creates) the file with `size` bytes: they go to a temporary file in the same
// folder, which is flushed to disk and then renamed over the old file. On any failure the old
// file is untouched and the temporary file is removed. An existing file keeps its permissions.
bool WriteFileAtomic(const std::filesystem::path& path, const void* data, size_t size);

// True for an existing regular file (symbolic links followed); false for folders.
bool FileExists(const std::filesystem::path& path);
std::optional<uint64_t> FileSize(const std::filesystem::path& path);

// Creates one folder; its parent must exist. A folder that already exists counts as success.
bool MakeDirectory(const std::filesystem::path& path);

// Removes a file (not a folder); false when there was none or it could not be removed.
bool RemoveFile(const std::filesystem::path& path);

// A new file beside `target` that takes its place on Commit, or vanishes when dropped
// uncommitted. The temporary name starts with a dot so that scans for the game's own names
// never see it. Several of them let a caller write every file of a change first and rename
// them into place only once all were written.
class ReplacementFile {
public:
    explicit ReplacementFile(const std::filesystem::path& target);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    bool Write(const void* data, size_t size);
    // Permission bits (st_mode & 07777).
    bool SetMode(unsigned mode);
    // Flushes the bytes to disk and closes the file, so that a crash after the rename leaves
    // the whole new file, never a short one under the real name. Nothing can be written after.
    bool Flush();
    // Flush, then the rename over the target. False (the target untouched) on any failure.
    bool Commit();

private:
    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;
    bool flushed_ = false;
    bool committed_ = false;
};

// Writes the bytes and permission bits of the regular file `from` (a copied program stays
// executable) into `file`; false when `from` cannot be read or the write fails.
bool CopyInto(const std::filesystem::path& from, ReplacementFile* file);

// Copies a file's bytes and permission bits into `to`, replacing it atomically as
// WriteFileAtomic does.
bool CopyFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Makes a folder name (CP932) end in one '/', so that file names can be appended to it as they
// are. A trailing backslash, the installer's separator and none here, becomes '/'. The walk is
// by character: the last byte of "表" is a backslash's byte, and the name still needs its
// separator. An empty name stays empty.
void EndWithSeparator(std::string* cp932Folder);
// Renames a file within its file system, never over an existing entry: false, changing
// nothing, when `to` exists or the rename fails.
bool RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// The process's current folder; empty when it cannot be had (for example removed).
std::filesystem::path CurrentDirectory();

}  // namespace platform
