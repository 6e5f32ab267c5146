#include "scene/game_main.h"

#include <filesystem>
#include <system_error>

#include "engine/alpha_plane.h"
#include "engine/draw.h"
#include "engine/task_manager.h"
#include "game/game_app.h"
#include "game/picture_source.h"
#include "game/system_data.h"
#include "platform/messages.h"
#include "platform/random.h"
#include "presentation/weather.h"
#include "scene/draw_message.h"
#include "velmora_game/game_texts.h"

namespace {

// Right-click actions of the settings.
constexpr int kRightClickSkip = 0;
constexpr int kRightClickHideWindows = 1;
constexpr int kRightClickSave = 2;

// Arrow keys as the choice list reads them.
int ArrowCode(uintptr_t key) {
    switch (key) {
        case platform::VK_LEFT:
            return 1;
        case platform::VK_RIGHT:
            return 2;
        case platform::VK_UP:
            return 3;
        case platform::VK_DOWN:
            return 4;
        default:
            return 0;
    }
}

CGameApp& App() {
    return *g_pGameApp;
}

}  // namespace

CGameMain::CGameMain(CVariableList& variables) : play_(variables) {
    SetClassNames("CGameMain", game_texts::kLabelGameMain);
    SetHandler(0, &CGameMain::Update);
    SetHandler(1, &CGameMain::OnDraw);
}

CGameMain::~CGameMain() = default;

void CGameMain::Wire() {
    CGameApp& app = App();
    SceneServices services;
    services.readScript = app.ReaderOf(CGameApp::kScriptArchive);
    services.readData = app.ReaderOf(CGameApp::kDataArchive);
    services.log = app.LogSink();
    services.readFlags = &app.GetKidoku();
    services.baseFolder = app.GetBaseFolder();
    services.host = this;
    services.images.loadPicture = game::AppPictureLoader();
    services.images.loadAlphaPlane = [](std::string_view name, CAlphaPlane& plane) {
        return App().LoadAlphaPlane(name, plane, nullptr) == 1;
    };
    services.images.readData = services.readData;
    services.images.log = services.log;
    services.images.preloads = &app.GetAnimePreloads();
    services.images.sprites = &app.GetSpriteAnime();
    services.images.random = &platform::GlobalRandom();
    services.aliases = &app.GetImageAliases();
    services.cgList = &app.GetEventCgList();
    play_.Attach(std::move(services));
}

void CGameMain::StartPlay(std::string_view script, std::string_view save) {
    Wire();
    Start(kScreenPriority);
    play_.advance.clickState = CSceneAdvance::kNoClick;
    App().GetDrawMessage().Start(App().GetDraw().GetSecondarySurface());
    play_.BeginPlay(script, save);
    // The opening cross-fade comes with the transitions; until then the scene runs at once.
}

void CGameMain::EndPlay() {
    play_.EndPlay();
}

void CGameMain::Quit() {
    EndPlay();
    End();
}

int CGameMain::ReturnToTitle() {
    CGameApp& app = App();
    SetFrameRate(kNormalFrameRate);
    app.GetDrawMessage().Stop();
    EndPlay();
    End();
    const int mode = GetExtrasMode();
    if (mode == kDemo) {
        SetExtrasMode(kNormalPlay);
    }
    // Until the extras screens open themselves again, their replays return to the title too.
    app.StartTitle(mode == kSpecialPlay ? 0 : 1);
    WriteSystemData(CSystemData::kFileName);
    // A screen may have taken the foreground out; it stays out, since putting it back would
    // link it again and draw the ended play over the title.
    play_.overlayResume = 0;
    return 0;
}

void CGameMain::EnterSpecial(std::string_view script) {
    Wire();
    play_.EnterSpecial(script);
}

int CGameMain::RedrawWithCross() {
    // The scene is composed afresh every frame; the cross-fade over it comes with the
    // transitions.
    return 1;
}

int CGameMain::SuspendOverlays(int on) {
    if (on) {
        App().GetDrawMessage().Suspend(1);
        play_.overlayResume = 1;
    } else {
        ResumeOverlays();
    }
    return 1;
}

int CGameMain::OnChildDone() {
    Start(kScreenPriority);
    play_.OnChildDone();
    return 1;
}

int CGameMain::RequestAdvance(int kind) {
    if (IsDialogShown())
        return 0;
    if (kind == 0 && play_.windows.hidden) {
        ToggleWindows();
        return 0;
    }
    play_.advance.clickState = kind == 1 ? CSceneAdvance::kPressed : CSceneAdvance::kAdvance;
    return 1;
}

void CGameMain::ToggleWindows() {
    if (play_.windows.hidden) {
        play_.windows.hidden = 0;
        play_.ShowSystemBar(0);
    } else {
        play_.windows.hidden = 1;
        play_.ShowSystemBar(1);
    }
}

void CGameMain::InitSystemData() {
    Wire();
    CGameApp& app = App();
    GetSystemData().InitSystemData(app.ReaderOf(CGameApp::kDataArchive), app.GetBaseFolder(),
                                   app.LogSink());
    const OptionBlock& options = GetOptions();
    if (options.windowed == 1) {
        app.SetDisplayMode(0, 0);
    } else {
        app.SetDisplayMode(1, options.wide == 1 ? 1 : 0);
    }
    play_.sound.ApplyVolumes();
}

int CGameMain::WriteSystemData(std::string_view name) {
    return GetSystemData().WriteSystemData(App().GetBaseFolder(), name, App().LogSink());
}

void CGameMain::Update() {
    play_.Update();
}

void CGameMain::OnDraw() {
    play_.composer.RenderScene(*App().GetDraw().GetSecondarySurface(), App().IsMovieEnabled(), 0,
                               MovieView());
}

SceneMovieView CGameMain::MovieView() {
    // The movie player's frames and stills come with the movies; until then a movie started by
    // the script shows its still picture, which it has none of yet: black.
    SceneMovieView view;
    view.active = play_.advance.movieActive != 0;
    view.loops = play_.movieLoop != 0;
    return view;
}

int CGameMain::RenderSceneMovie(CDirectDrawSurface& target) {
    return play_.composer.RenderWithZooms(target, 1, 1, MovieView());
}

int CGameMain::RenderSceneStill(CDirectDrawSurface& target) {
    return play_.composer.RenderWithZooms(target, 0, 0, MovieView());
}

int CGameMain::DrawFrame(CDirectDrawSurface& target, int withWindows, int movieFrame) {
    play_.composer.RenderWithZooms(target, movieFrame, 1, MovieView());
    // The windows and the button bar draw themselves once they exist.
    static_cast<void>(withWindows);
    return 1;
}

int CGameMain::DrawSlotHighlights(CDirectDrawSurface& target) {
    return play_.composer.DrawSlotHighlights(target);
}

int CGameMain::SetWeatherVisible(int on) {
    static_cast<void>(on);
    return 1;
}

int CGameMain::WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    switch (msg) {
        case platform::WM_LBUTTONDOWN:
            if (!IsDialogShown()) {
                play_.advance.clickState = CSceneAdvance::kPressed;
                StopSkip();
                StopAuto();
            }
            break;
        case platform::WM_KEYDOWN:
            if (!IsDialogShown() && ArrowCode(wParam) != 0)
                play_.advance.arrowKey = ArrowCode(wParam);
            break;
        case platform::WM_MOUSEMOVE:
            play_.advance.mouseMoved = 1;
            break;
        case platform::WM_RBUTTONUP: {
            const bool wasSkipping = GetOptions().skipMode != 0;
            StopSkip();
            StopAuto();
            OnRightClick(wasSkipping);
            return 1;
        }
        default:
            break;
    }
    return CScreenTask::WndProc(hwnd, msg, wParam, lParam);
}

int CGameMain::OnRightClick(bool wasSkipping) {
    if (App().IsQuestionRunning())
        return 0;
    switch (GetOptions().rightClickAction) {
        case kRightClickSkip:
            // Every right click stops skip first; the toggle starts it only when it was off.
            if (!wasSkipping)
                SetSkipMode(1);
            break;
        case kRightClickHideWindows:
            ToggleWindows();
            break;
        case kRightClickSave:
            OpenSave();
            break;
        default:
            break;
    }
    return 1;
}

bool CGameMain::IsSceneRunning() const {
    return g_pGameApp && g_pGameApp->GetTaskList().IsLinked(this);
}

void CGameMain::ReloadBarButtons() {
    App().LoadSystemButtons();
}

void CGameMain::SetFrameRate(int framesPerSecond) {
    App().GetDraw().SetFrameRate(static_cast<unsigned>(framesPerSecond));
}

bool CGameMain::IsDialogShown() const {
    return g_pGameApp && g_pGameApp->IsQuestionShown();
}

int CGameMain::DialogAnswer() const {
    return g_pGameApp ? g_pGameApp->QuestionAnswer() : 0;
}

void CGameMain::ResumeOverlays() {
    App().GetDrawMessage().Suspend(0);
}

void CGameMain::DeleteSave(std::string_view name) {
    const auto path = App().MakeBasePath(std::string("save\\") + std::string(name));
    std::error_code error;
    if (path)
        std::filesystem::remove(*path, error);
}

void CGameMain::OnPlayEnded() {
    CGameApp& app = App();
    app.GetDrawMessage().Stop();
    CTaskManager& tasks = app.GetTaskList();
    CScreenTask* weather[] = {&app.GetEasyRain(), &app.GetEasySnow(), &app.GetEasyLeaf()};
    for (CScreenTask* effect : weather) {
        if (tasks.IsLinked(effect))
            effect->End();
    }
}
