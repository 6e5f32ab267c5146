#include "presentation/movie_player.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "engine/direct_draw_manager.h"
#include "engine/draw.h"
#include "engine/pixel_format.h"
#include "engine/task_manager.h"
#include "game/game_app.h"
#include "game/game_error_log.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "velmora_presentation/movie_texts.h"

namespace {

platform::PixelLayout LayoutOfCode(int code) {
    switch (code) {
        case pixel::kCode8888:
            return platform::kLayoutXrgb8888;
        case pixel::kCode888:
            return platform::kLayoutRgb24;
        case pixel::kCode565:
            return platform::kLayoutRgb565;
        case pixel::kCode555:
            return platform::kLayoutXrgb1555;
        default:
            return platform::PixelLayout{};
    }
}

// A movie file opened for rewriting in place. Every write is flushed to the disk before the
// next one starts, so that a crash leaves the file in a state its head tells apart.
class MovieFile {
public:
    explicit MovieFile(const std::filesystem::path& path)
        : file_(std::fopen(path.c_str(), "rb+")) {}
    ~MovieFile() {
        if (file_ != nullptr)
            std::fclose(file_);
    }
    MovieFile(const MovieFile&) = delete;
    MovieFile& operator=(const MovieFile&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    bool Read(uint64_t at, size_t n, std::vector<uint8_t>* out) {
        out->resize(n);
        return std::fseek(file_, static_cast<long>(at), SEEK_SET) == 0 &&
               std::fread(out->data(), 1, n, file_) == n;
    }
    bool Write(uint64_t at, const std::vector<uint8_t>& bytes) {
        return std::fseek(file_, static_cast<long>(at), SEEK_SET) == 0 &&
               std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size() &&
               std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
    }

private:
    std::FILE* file_;
};

// The file's size, when it is at least twice the key's (shorter files cannot hold the head and
// its copy apart and are left alone).
std::optional<uint64_t> ConvertibleSize(const std::filesystem::path& path, size_t keySize) {
    const std::optional<uint64_t> size = platform::FileSize(path);
    if (!size || keySize == 0 || *size < 2 * uint64_t{keySize})
        return std::nullopt;
    return size;
}

// The movie's own head back in place of the key, and zeros where it was kept. False when the
// file could not be rewritten.
bool RestoreContent(MovieFile& file, uint64_t size, size_t n) {
    std::vector<uint8_t> head;
    return file.Read(size - n, n, &head) && file.Write(0, head) &&
           file.Write(size - n, std::vector<uint8_t>(n, 0));
}

bool HeadIsKey(MovieFile& file, const std::vector<uint8_t>& key) {
    std::vector<uint8_t> head;
    return file.Read(0, key.size(), &head) && head == key;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return platform::FoldCase(a) == platform::FoldCase(b);
}

// "movie\" and one file name, within the scene's record: nothing else may be opened, rewritten
// or renamed by a name that came from a script, a save or a table.
std::optional<std::vector<std::string>> PlainMovieName(std::string_view name) {
    if (name.empty() || name.size() > CMovieDxShow::kMaxNameBytes)
        return std::nullopt;
    std::optional<std::vector<std::string>> parts = platform::SplitGameName(name);
    if (!parts || parts->size() != 2 || !EqualsIgnoringCase((*parts)[0], "movie"))
        return std::nullopt;
    return parts;
}

}  // namespace

// --- CMovieStream ------------------------------------------------------------------------------

CMovieStream::~CMovieStream() {
    Release();
}

int CMovieStream::Open(const std::filesystem::path& path, platform::Presenter* directDraw) {
    Release();
    const int code = GetDirectDrawManager().GetPixelFormatCode();
    const platform::PixelLayout layout = LayoutOfCode(code);
    int error = 0;
    std::unique_ptr<platform::MovieSource> source = platform::OpenMovieSource(path, layout, &error);
    if (!source)
        return 0;
    std::unique_ptr<platform::MovieStream> stream =
        platform::MovieStream::Start(std::move(source), &platform::Active().GetAudio(), &error);
    if (!stream)
        return 0;
    std::unique_ptr<DisplaySurface> pixels =
        MakeDisplaySurface(directDraw, stream->Width(), stream->Height(), code, &error);
    if (!pixels)
        return 0;
    m_lpMMStream = std::move(stream);
    m_framePixels = std::move(pixels);
    m_frame.Attach(*m_framePixels);
    m_width = m_lpMMStream->Width();
    m_height = m_lpMMStream->Height();
    return 1;
}

void CMovieStream::Release() {
    m_lpMMStream.reset();
    m_frame.Release();
    m_framePixels.reset();
    m_width = m_height = 0;
}

int CMovieStream::Play() {
    if (!m_lpMMStream)
        return 1;
    m_lpMMStream->SetVolume(m_volume);
    // A stream that has not played yet stands at its first frame: going back would only throw
    // that frame away.
    if (m_lpMMStream->GetTime() != 0)
        m_lpMMStream->Seek(0);
    m_lpMMStream->Run();
    return 1;
}

void CMovieStream::Run() {
    if (m_lpMMStream)
        m_lpMMStream->Run();
}

void CMovieStream::Stop() {
    if (m_lpMMStream)
        m_lpMMStream->Stop();
}

void CMovieStream::Seek(int64_t time) {
    if (m_lpMMStream)
        m_lpMMStream->Seek(time);
}

int64_t CMovieStream::GetTime() {
    return m_lpMMStream ? m_lpMMStream->GetTime() : 0;
}

int64_t CMovieStream::GetDuration() {
    return m_lpMMStream ? m_lpMMStream->GetDuration() : 0;
}

int CMovieStream::UpdateFrame() {
    if (!m_lpMMStream)
        return 0;
    const DisplaySurface* back = g_pGameApp->GetDraw().GetSecondarySurface()->GetDDSurface();
    if (back != nullptr && back->IsLost())
        return 1;
    return m_lpMMStream->UpdateFrame(m_framePixels->pixels, m_framePixels->pitch) ? 1 : 0;
}

int CMovieStream::RecreateSample() {
    return m_lpMMStream ? 1 : 0;
}

void CMovieStream::SetVolume(int32_t volume) {
    m_volume = std::clamp(volume, kVolumeMin, kVolumeMax);
    if (m_lpMMStream)
        m_lpMMStream->SetVolume(m_volume);
}

int CMovieStream::IsDamaged() {
    return m_lpMMStream && m_lpMMStream->IsDamaged() ? 1 : 0;
}

// --- CMovieDxShow ------------------------------------------------------------------------------

CMovieDxShow::CMovieDxShow() {
    SetReceiverName("CMovieDxShow");
    SetName(game_texts::kLabelMovieDxShow);
    SetHandler(0, &CMovieDxShow::CheckResume);
    SetHandler(1, &CMovieDxShow::Update);
    m_wait.Reset();
}

CMovieDxShow::~CMovieDxShow() {
    // A movie still playing at exit goes back into its disguise.
    m_stream.Release();
    if (m_restored)
        DisguiseMovieFile(m_path);
}

bool CMovieDxShow::IsListed() const {
    return g_pGameApp != nullptr && g_pGameApp->GetTaskList().IsLinked(this);
}

int CMovieDxShow::PlayEx(std::string_view name, int draw, CDirectDrawSurface* target) {
    if (IsListed() && m_restored) {
        m_stream.Release();
        DisguiseMovieFile(m_path);
    }
    // Without the application (the scene on its own) there is no movie folder to play from.
    if (!g_pGameApp || !g_pGameApp->IsMovieEnabled()) {
        m_draw = draw;
        m_finished = 1;
        return 0;
    }
    Stop(1);
    m_draw = draw;
    m_target = target;
    m_restored = 0;

    const std::optional<std::filesystem::path> path = PreparePath(name);
    if (!path) {
        g_pGameApp->GetErrorLog().WriteDetail(movie_texts::kMovieNameRefused, name, 1);
        return 0;
    }
    platform::Dialogs& dialogs = platform::Active().GetDialogs();
    if (!platform::FileExists(*path)) {
        dialogs.MessageBox(movie_texts::kMovieMissing, "ERROR",
                           platform::MB_OK | platform::MB_ICONERROR);
        return 0;
    }
    if (!m_stream.Open(*path, GetDirectDrawManager().GetDirectDraw())) {
        // The file goes back into its disguise: a movie that cannot play is not left bare.
        if (m_restored)
            DisguiseMovieFile(*path);
        dialogs.MessageBox(movie_texts::kMovieInitFailed, "ERROR.DxShow",
                           platform::MB_OK | platform::MB_ICONERROR);
        return 0;
    }
    if (target != nullptr) {
        // The scene copies the whole work surface, so it keeps the canvas size and starts black.
        if (target->GetDDSurface() == nullptr || target->GetWidth() != kCanvasWidth) {
            target->Release();
            target->Create(kCanvasWidth, kCanvasHeight, kSystemMemory);
        }
        target->FillRect(0, 0, kCanvasWidth, kCanvasHeight, 0, 0, 0);
    }
    StartTask();
    m_path = *path;
    m_skipped = 0;
    m_finished = 0;
    return 1;
}

std::optional<std::filesystem::path> CMovieDxShow::PreparePath(std::string_view name) {
    const std::optional<std::vector<std::string>> parts = PlainMovieName(name);
    if (!parts)
        return std::nullopt;
    const std::filesystem::path& base = g_pGameApp->GetBaseFolder();
    const std::string& file = (*parts)[1];
    const size_t dot = file.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : file.substr(dot);
    if (!EqualsIgnoringCase(extension.substr(0, 4), ".bmp"))
        return platform::ResolveGamePath(base, name).value_or(std::filesystem::path());
    const std::string mpgName = (*parts)[0] + "\\" + file.substr(0, dot) + ".mpg";
    if (const std::optional<std::filesystem::path> disguised =
            platform::ResolveGamePath(base, name))
        m_restored = RestoreMovieFile(*disguised);
    std::optional<std::filesystem::path> mpg = platform::ResolveGamePath(base, mpgName);
    if (!mpg)
        return platform::ResolveGamePathForWrite(base, mpgName).value_or(std::filesystem::path());
    // An ".mpg" that starts with the key was being disguised when the game stopped: its own
    // head is at its tail, so it is restored before it plays (and disguised after).
    std::vector<uint8_t> key;
    if (!m_restored && ReadKey(&key)) {
        if (const std::optional<uint64_t> size = ConvertibleSize(*mpg, key.size())) {
            MovieFile movie(*mpg);
            if (movie.IsOpen() && HeadIsKey(movie, key) &&
                RestoreContent(movie, *size, key.size())) {
                m_restored = 1;
            }
        }
    }
    return mpg;
}

bool CMovieDxShow::ReadKey(std::vector<uint8_t>* key) const {
    if (g_pGameApp == nullptr)
        return false;
    const uint32_t size =
        g_pGameApp->GetFileSize(movie_texts::kMovieKeyPicture, CGameApp::kPictureArchive);
    return size != 0 &&
           g_pGameApp->ReadFile(movie_texts::kMovieKeyPicture, CGameApp::kPictureArchive, *key) &&
           key->size() == size;
}

void CMovieDxShow::StartTask() {
    g_pGameApp->GetWindow().GetReceiverList().Add(this, 0);
    CTaskManager& tasks = g_pGameApp->GetTaskList();
    // A player stopped earlier in this phase is still listed with its kill flag set; clearing
    // it keeps the new movie running instead of leaving the list at the end of the phase.
    if (tasks.AddTask(this, kPriority) == 2)
        SetKill(0);
    m_wait.SetEnded(0);
    m_stream.Play();
    m_finished = 0;
}

void CMovieDxShow::CheckResume() {
    if (m_wait.IsSignal()) {
        m_wait.SetEnded(0);
        m_wait.SetSignal(0);
    }
}

void CMovieDxShow::Update() {
    CheckResume();
    if (m_wait.IsEnded())
        return;
    if (!m_stream.IsOpen()) {
        Stop(0);
        return;
    }
    m_stream.UpdateFrame();
    if (m_draw) {
        CDirectDrawSurface* dest =
            m_target != nullptr ? m_target : g_pGameApp->GetDraw().GetSecondarySurface();
        if (BlitFrame(dest, 0, 0, kCanvasWidth, kCanvasHeight, 0, 0))
            dest->AddDirtyRect(0, 0, kCanvasWidth, kCanvasHeight);
    }
    if (m_stream.GetTime() < m_stream.GetDuration() && !m_finished)
        return;
    const int damaged = m_stream.IsDamaged();
    if (damaged) {
        const std::string where = platform::Utf8ToCp932(m_path.filename().string());
        g_pGameApp->GetErrorLog().WriteDetail(movie_texts::kMovieDamaged, where, 1);
    }
    // A movie that cannot come round again (damaged, or no length at all) stops instead of
    // starting over every frame.
    if (m_loop && !damaged && m_stream.GetDuration() > 0) {
        m_stream.Seek(0);
        return;
    }
    Stop(0);
}

void CMovieDxShow::Stop(int keep) {
    m_stream.Release();
    if (keep == 0 && IsListed()) {
        g_pGameApp->GetDraw().SetSkipPresent(0);
        g_pGameApp->GetWindow().SetIgnoredMessage(0);
        if (m_signalOnEnd)
            m_wait.SignalLink();
        SetKill(1);
        SetDetached(1);
        m_wait.SetEnded(1);
        m_loop = 0;
    }
    m_finished = 1;
    if (m_restored)
        DisguiseMovieFile(m_path);
    // The still picture outlives a movie that replaces this one (the backlog and a loaded game
    // show it); only the end of playback lets it go.
    if (keep == 0 && m_still.GetDDSurface() != nullptr)
        m_still.Release();
}

void CMovieDxShow::LoadStill(std::string_view name) {
    if (m_still.GetDDSurface() != nullptr)
        m_still.Release();
    if (g_pGameApp)
        g_pGameApp->LoadSurface(name, m_still, nullptr);
}

int CMovieDxShow::BlitFrame(CDirectDrawSurface* dest, int dx, int dy, int w, int h, int sx,
                            int sy) {
    if (dest == nullptr || dest->GetDDSurface() == nullptr || !m_stream.IsOpen())
        return 0;
    // The part of the canvas asked for.
    const int left = std::max(sx, 0);
    const int top = std::max(sy, 0);
    const int right = std::min(sx + w, kCanvasWidth);
    const int bottom = std::min(sy + h, kCanvasHeight);
    if (right <= left || bottom <= top)
        return 1;
    dest->FillRect(dx + left - sx, dy + top - sy, right - left, bottom - top, 0, 0, 0);
    // The frame's place on the canvas, and the part of it asked for.
    const int ox = (kCanvasWidth - m_stream.GetWidth()) / 2;
    const int oy = (kCanvasHeight - m_stream.GetHeight()) / 2;
    const int fl = std::max(left, ox);
    const int ft = std::max(top, oy);
    const int fr = std::min(right, ox + m_stream.GetWidth());
    const int fb = std::min(bottom, oy + m_stream.GetHeight());
    if (fr > fl && fb > ft) {
        dest->BitBlt(dx + fl - sx, dy + ft - sy, fr - fl, fb - ft, m_stream.GetFrame(), fl - ox,
                     ft - oy, 0);
    }
    return 1;
}

void CMovieDxShow::Skip() {
    if (g_pGameApp->IsQuestionRunning())
        return;
    m_stream.Seek(m_stream.GetDuration());
    m_skipped = 1;
    m_finished = 1;
}

int CMovieDxShow::WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    switch (msg) {
        case platform::WM_SYSCOLORCHANGE:
        case platform::WM_DEVMODECHANGE:
        case platform::WM_DISPLAYCHANGE:
        case platform::WM_QUERYNEWPALETTE:
        case platform::WM_PALETTEISCHANGING:
        case platform::WM_PALETTECHANGED:
            m_stream.RecreateSample();
            return 0;
        case platform::WM_KEYUP:
            if (wParam != platform::VK_RETURN)
                return 0;
            [[fallthrough]];
        case platform::WM_LBUTTONUP:
            if (!m_skippable || m_loop || g_pGameApp->IsQuestionRunning())
                return 0;
            Skip();
            return 1;
        default:
            return 0;
    }
}

int CMovieDxShow::RestoreMovieFile(const std::filesystem::path& path) {
    std::vector<uint8_t> key;
    if (!ReadKey(&key))
        return 0;
    const std::optional<uint64_t> size = ConvertibleSize(path, key.size());
    if (!size)
        return 0;
    bool rewritten = false;
    {
        MovieFile file(path);
        if (!file.IsOpen())
            return 0;
        // A ".bmp" without the key was restored already (the game stopped before the rename).
        if (HeadIsKey(file, key)) {
            if (!RestoreContent(file, *size, key.size()))
                return 0;
            rewritten = true;
        }
    }
    std::filesystem::path target = path;
    target.replace_extension(".mpg");
    if (platform::RenameWithoutReplacing(path, target))
        return 1;
    if (rewritten) {
        // Back into the disguise, so that the file stays what its name says.
        MovieFile file(path);
        std::vector<uint8_t> head;
        if (file.IsOpen() && file.Read(0, key.size(), &head) &&
            file.Write(*size - key.size(), head)) {
            file.Write(0, key);
        }
    }
    return 0;
}

int CMovieDxShow::DisguiseMovieFile(const std::filesystem::path& path) {
    std::vector<uint8_t> key;
    if (!ReadKey(&key))
        return 0;  // without the key the file stays an ".mpg" that plays
    const std::optional<uint64_t> size = ConvertibleSize(path, key.size());
    if (!size)
        return 0;
    std::vector<uint8_t> tail;
    bool rewritten = false;
    {
        MovieFile file(path);
        if (!file.IsOpen())
            return 0;
        // A head that is the key was disguised already (the game stopped before the rename).
        if (!HeadIsKey(file, key)) {
            std::vector<uint8_t> head;
            if (!file.Read(*size - key.size(), key.size(), &tail) ||
                !file.Read(0, key.size(), &head) || !file.Write(*size - key.size(), head) ||
                !file.Write(0, key)) {
                return 0;
            }
            rewritten = true;
        }
    }
    std::filesystem::path target = path;
    target.replace_extension(".bmp");
    if (platform::RenameWithoutReplacing(path, target)) {
        m_restored = 0;
        return 1;
    }
    if (rewritten) {
        // Undone: the ".mpg" keeps playing as it did.
        MovieFile file(path);
        std::vector<uint8_t> head;
        if (file.IsOpen() && file.Read(*size - key.size(), key.size(), &head) &&
            file.Write(0, head)) {
            file.Write(*size - key.size(), tail);
        }
    }
    return 0;
}
