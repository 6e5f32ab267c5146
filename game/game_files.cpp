/*
 * Opens the game's archives and reads tables, pictures and settings out of them or out of the
 * install folder. CreateArchives fills the slots, OpenArchives and OpenGra2Archive open them
 * through OpenSlot, and the readers then pick a slot by number or let FindPictureArchive choose
 * one. archives_ holds the archive objects and archiveOpen_ tells which of them opened, so an
 * object can exist without being open. Raw byte reads end in ReadArchiveFile, pictures go through
 * LoadPicture, and the two layout tables share ReadLayoutTable. DeleteArchives empties the slots
 * again.
 */
#include "game/game_files.h"

#include <sys/stat.h>

#include <cstdint>
#include <vector>

#include "engine/archive_file.h"
#include "engine/direct_draw_manager.h"
#include "engine/direct_draw_surface.h"
#include "game/csv_reader.h"
#include "game/game_app.h"
#include "game/game_error_log.h"
#include "game/game_utils.h"
#include "game/key_assign.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "velmora_game/game_texts.h"

namespace game {

namespace {

// A longer word is cut to this length, not rejected.
constexpr size_t kMaxWordBytes = 259;

bool IsBlank(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

std::optional<std::string> FirstWordOf(const std::filesystem::path& path) {
    std::vector<uint8_t> bytes;
    // Nullopt is kept for a file that is absent or fails to read. A file that is empty or all
    // blanks gets past this point and gives an empty word, which the two movie rules treat
    // differently from nullopt.
    if (!platform::FileExists(path) || !platform::ReadWholeFile(path, &bytes))
        return std::nullopt;
    size_t i = 0;
    while (i < bytes.size() && IsBlank(bytes[i]))
        ++i;
    std::string word;
    // Line ends count as blanks, so "off\r\n" gives "off" and anything after the first word is
    // ignored.
    while (i < bytes.size() && !IsBlank(bytes[i]) && word.size() < kMaxWordBytes)
        word += static_cast<char>(bytes[i++]);
    return word;
}

// An empty word leaves movies on, because only an exact "off" disables them.
bool MovieEnabledBy(const std::optional<std::string>& firstWord) {
    return !firstWord || *firstWord != "off";
}

// An empty word gives false here although it leaves MovieEnabledBy true: a blank file means movies
// are on but not "mpg", while a missing file means both.
bool MpgMovieBy(const std::optional<std::string>& firstWord) {
    return !firstWord || *firstWord == "mpg";
}

bool IsFolderPictureName(std::string_view name) {
    return platform::SplitGameName(name).has_value();
}

}  // namespace game

// --- The application's files ---

namespace {

constexpr char kSubPictureArchiveName[] = "gra2.arc";
constexpr char kKeyTable[] = "system2.lib";
constexpr char kButtonTable[] = "system1.lib";
constexpr char kMovieIni[] = "movie.ini";

// Host paths are UTF-8; the game's log and boxes speak CP932.
std::string LogText(const std::filesystem::path& path) {
    return platform::Utf8ToCp932(path.string());
}

// The host path of an install-folder file, found without regard to case; the plain name when
// there is no such file, so that the failure names what was looked for.
std::filesystem::path InstallFile(const std::filesystem::path& base, const char* name) {
    return platform::ResolveGamePath(base, name).value_or(base / name);
}

// Loads picture `name` with `load` (a loader that answers 0 on success) from `given`, or from
// the picture archive that holds it, or else from the start-up folder when the name may be read
// from there. 1 when loaded.
template <typename Load>
int LoadPicture(CGameApp& app, std::string_view name, CArchiveFile* given, Load load) {
    // An archive given by the caller is used without asking whether it holds the name; the search
    // runs only when none was given.
    CArchiveFile* source = given ? given : app.FindPictureArchive(name);
    // A null source makes the loader read from the folder, so the name has to pass the folder rule
    // before `load` sees it.
    if (!source && !game::IsFolderPictureName(name))
        return 0;
    // The loaders answer 0 for success while the methods built on this answer 1, so the result is
    // turned round here.
    return load(std::string(name), source) == 0 ? 1 : 0;
}

}  // namespace

// Has to run before any archive is opened or searched: OpenSlot and FindPictureArchive dereference
// the slots without a null check.
void CGameApp::CreateArchives() {
    for (auto& archive : archives_)
        archive = std::make_unique<CArchiveFile>();
    archiveOpen_.fill(false);
}

void CGameApp::DeleteArchives() {
    // The display rebuilds file surfaces from the picture archive; it must not keep it.
    GetDirectDrawManager().SetReloadArchive(nullptr);
    for (auto& archive : archives_)
        archive.reset();
    archiveOpen_.fill(false);
}

void CGameApp::LogFileError(std::string_view text, std::string_view detail) {
    errorLog_->WriteDetail(text, detail, 1);
}

// Opens the installed archives with the paths and keys in install_. The result is 1 even when some
// are missing; such a failure shows only in the log and in IsArchiveOpen. The sub picture archive
// is left to OpenGra2Archive, because archivePaths has no entry for it.
int CGameApp::OpenArchives() {
    for (int slot = kScriptArchive; slot <= kSystemArchive; ++slot)
        OpenArchive(slot, install_.archivePaths[slot], install_.archiveKeys[slot]);
    // The manager gets a raw pointer while archives_ keeps ownership, which is why DeleteArchives
    // takes it back before freeing the slot.
    GetDirectDrawManager().SetReloadArchive(archives_[kPictureArchive].get());
    return 1;
}

bool CGameApp::OpenSlot(int slot, const std::filesystem::path& path, std::string_view key) {
    CArchiveFile& archive = *archives_[slot];
    // Nothing is cached: every entry is read when it is needed.
    archive.GetCache().SetLimit(0);
    // The key goes in before Open so that it is in place when the archive is opened.
    archive.SetKey(key);
    // The flag is written on failure too, so a slot that opened earlier and now fails is marked
    // closed.
    archiveOpen_[slot] = archive.Open(path) == 1;
    return archiveOpen_[slot];
}

// Gives 1 for a slot out of range and for a failed open as well, so callers that need the outcome
// must ask IsArchiveOpen.
int CGameApp::OpenArchive(int slot, const std::filesystem::path& path, std::string_view key) {
    if (slot < 0 || slot >= kArchiveCount)
        return 1;
    if (!OpenSlot(slot, path, key)) {
        LogFileError(game_texts::kArchiveMissing, LogText(path));
        return 1;
    }
    struct stat status {};
    // Only slots that archiveTimes_ covers get a time. When stat fails, the stored time stays as
    // it was, and FormatArchiveDate reports whatever is stored.
    if (slot < static_cast<int>(archiveTimes_.size()) && ::stat(path.c_str(), &status) == 0)
        archiveTimes_[slot] = status.st_mtime;
    return 1;
}

// Unlike OpenArchive, this reports a failed open as 0. It calls OpenSlot directly, so no
// modification time is recorded for this slot.
int CGameApp::OpenGra2Archive() {
    const std::filesystem::path path = InstallFile(GetBaseFolder(), kSubPictureArchiveName);
    if (!OpenSlot(kSubPictureArchive, path, install_.archiveKeys[kSubPictureArchive])) {
        LogFileError(game_texts::kSubArchiveMissing, LogText(path));
        return 0;
    }
    return 1;
}

// Null means a slot out of range or one emptied by DeleteArchives; a non-null result does not mean
// that the archive is open.
CArchiveFile* CGameApp::GetArchive(int slot) {
    if (slot < 0 || slot >= kArchiveCount)
        return nullptr;
    return archives_[slot].get();
}

bool CGameApp::IsArchiveOpen(int slot) const {
    return slot >= 0 && slot < kArchiveCount && archiveOpen_[slot];
}

// The main picture archive is asked first, so it wins when both hold the same name. The second is
// asked only while it is open. Null sends LoadPicture to the start-up folder.
CArchiveFile* CGameApp::FindPictureArchive(std::string_view name) {
    if (archives_[kPictureArchive]->Exists(name))
        return archives_[kPictureArchive].get();
    if (archiveOpen_[kSubPictureArchive] && archives_[kSubPictureArchive]->Exists(name))
        return archives_[kSubPictureArchive].get();
    return nullptr;
}

int CGameApp::ReadArchiveFile(std::string_view name, int slot, std::vector<uint8_t>& bytes) {
    // Whatever the buffer held goes, also when the read fails: a failed read leaves nothing.
    std::vector<uint8_t>().swap(bytes);
    CArchiveFile* archive = GetArchive(slot);
    // The sound slot gets an extra Find first, so a missing sound is logged as not in the archive
    // instead of as having no size.
    if (!archive || (slot == kSoundArchive && !archive->Find(name))) {
        LogFileError(game_texts::kNotInArchive, name);
        return 0;
    }
    uint32_t size = 0;
    if (archive->GetSize(name, size) != 1) {
        LogFileError(game_texts::kNoFileSize, name);
        return 0;
    }
    // Read gets a buffer that already has the entry's full size, so the size query must come
    // first.
    bytes.resize(size);
    if (archive->Read(name, bytes) != 1) {
        // The buffer was sized above, so it is emptied again to keep a failed read from passing on
        // bytes that were not filled.
        std::vector<uint8_t>().swap(bytes);
        LogFileError(game_texts::kNotInArchive, name);
        return 0;
    }
    return 1;
}

// The reader holds `this` and the slot number, so it must not outlive the application. The slot is
// looked up at each call, so an archive opened later is still found.
game::ArchiveReader CGameApp::ReaderOf(int slot) {
    return [this, slot](std::string_view name, std::vector<uint8_t>& bytes) {
        return ReadArchiveFile(name, slot, bytes) == 1;
    };
}

// Holds `this` like ReaderOf, with the same limit on its lifetime.
game::ErrorLog CGameApp::LogSink() {
    return [this](std::string_view message, std::string_view detail) {
        if (detail.empty()) {
            errorLog_->Write(message, 1);
        } else {
            LogFileError(message, detail);
        }
    };
}

// A slot without an archive gives 0, which looks the same as an empty entry; FileExists can tell
// them apart.
uint32_t CGameApp::GetFileSize(std::string_view name, int slot) {
    uint32_t size = 0;
    if (CArchiveFile* archive = GetArchive(slot))
        archive->GetSize(name, size);
    return size;
}

int CGameApp::FileExists(std::string_view name, int slot) {
    CArchiveFile* archive = GetArchive(slot);
    return archive ? archive->Exists(name) : 0;
}

int CGameApp::LoadSurface(std::string_view name, CDirectDrawSurface& surface,
                          CArchiveFile* archive) {
    // The old surface goes before the name is looked up, so a failed load does not leave the
    // previous picture in place.
    surface.Release();
    return LoadPicture(*this, name, archive, [&](const std::string& file, CArchiveFile* source) {
        return surface.Load(file, source);
    });
}

int CGameApp::LoadAlphaPlane(std::string_view name, CAlphaPlane& plane, CArchiveFile* archive) {
    if (plane.IsCreated())
        plane.Destroy();
    return LoadPicture(*this, name, archive, [&](const std::string& file, CArchiveFile* source) {
        return plane.LoadImage(file, source);
    });
}

int CGameApp::LoadImage(std::string_view name, CDIB& picture, CArchiveFile* archive) {
    picture.Destroy();
    return LoadPicture(*this, name, archive, [&](const std::string& file, CArchiveFile* source) {
        return picture.Read(file, source);
    });
}

// The result is 1 even when the surface cannot be locked or its format is not converted; the
// pixels are then unchanged.
int CGameApp::Grayscale(CDirectDrawSurface& surface) {
    const int code = GetDirectDrawManager().GetPixelFormatCode();
    if (uint8_t* bits = surface.Lock()) {
        game::GrayscalePixels(bits, surface.GetWidth(), surface.GetHeight(), surface.GetPitch(),
                              code);
        surface.Unlock();
    }
    return 1;
}

std::optional<std::filesystem::path> CGameApp::MakeBasePath(std::string_view name) const {
    return platform::ResolveGamePathForWrite(GetBaseFolder(), name);
}

// A name for which MakeBasePath finds no path gives 0, and no folder is made.
int CGameApp::MakeFolder(std::string_view name) {
    const std::optional<std::filesystem::path> path = MakeBasePath(name);
    return path && platform::MakeDirectory(*path) ? 1 : 0;
}

// Reads the file anew at each call, as IsMpgMovie does, so an edit takes effect without a restart.
int CGameApp::IsMovieEnabled() const {
    return game::MovieEnabledBy(game::FirstWordOf(InstallFile(GetBaseFolder(), kMovieIni)));
}

int CGameApp::IsMpgMovie() const {
    return game::MpgMovieBy(game::FirstWordOf(InstallFile(GetBaseFolder(), kMovieIni)));
}

bool CGameApp::ReadLayoutTable(const char* name, const char* missingBox,
                               std::vector<uint8_t>& table) {
    if (!ReadFile(name, kSystemArchive, table)) {
        platform::Active().GetDialogs().MessageBox(missingBox, "ERROR", platform::MB_OK);
        return false;
    }
    // Descrambling works in place on the bytes just read, so it must happen once and before any
    // parsing.
    if (IsScrambledTableName(name))
        DescrambleTable(table, GetTableKey());
    return true;
}

// Gives 0 when the table cannot be read, after the message box, and also when Parse finds it
// empty.
int CGameApp::LoadKeyAssignments() {
    std::vector<uint8_t> table;
    if (!ReadLayoutTable(kKeyTable, game_texts::kNoSystem2, table))
        return 0;
    return keyAssign_->Parse(table);
}

bool CGameApp::ReadButtonTable(std::vector<uint8_t>& definition) {
    return ReadLayoutTable(kButtonTable, game_texts::kNoSystem1, definition);
}

// `out` is written in both cases; the result says whether it holds a real date or the text for a
// missing one.
int CGameApp::FormatArchiveDate(int slot, std::string* out) const {
    const bool recorded = slot >= 0 && slot < static_cast<int>(archiveTimes_.size()) &&
                          archiveTimes_[slot].has_value();
    *out = game::FormatArchiveDate(recorded ? archiveTimes_[slot] : std::nullopt);
    return recorded ? 1 : 0;
}

int CGameApp::CopyToClipboard(std::string_view text) {
    constexpr size_t kClipboardBytes = 1024;
    // The cut falls on a character boundary, so a double-byte character that straddles byte 1024
    // is left out whole instead of being halved.
    const std::string kept(text.substr(0, platform::CutAtCharBoundary(text, kClipboardBytes)));
    // Success is 0 here and failure is -2, the reverse of the 1 and 0 used by most loaders above.
    return platform::Active().GetDialogs().CopyToClipboard(kept) ? 0 : -2;
}

int CGameApp::OpenFileDialog(std::string_view filter, std::string* file, std::string_view title,
                             std::string_view defaultExtension, std::string_view subFolder) {
    constexpr size_t kPathSize = 260;
    const std::filesystem::path current = platform::CurrentDirectory();
    platform::FileDialogRequest request;
    request.title = title;
    request.filter = filter;
    request.defaultExtension = defaultExtension;
    // A subfolder that cannot be resolved falls back to the current folder, so the dialog still
    // opens.
    request.startFolder = platform::ResolveGamePath(current, subFolder).value_or(current);
    const std::optional<std::filesystem::path> chosen =
        platform::Active().GetDialogs().OpenFileDialog(request);
    if (!chosen)
        return 0;
    std::string path = platform::Utf8ToCp932(chosen->string());
    // The length is measured in CP932 bytes, after conversion: 259 bytes pass and 260 do not. A
    // path that is too long gives the same 0 as a cancelled dialog, and `file` keeps its old
    // value.
    if (path.size() >= kPathSize)
        return 0;
    *file = std::move(path);
    return 1;
}
