#include "scene/scene_play.h"

#include <utility>

#include "game/kidoku.h"
#include "game/option_block.h"
#include "game/system_data.h"
#include "game/variable_list.h"
#include "platform/backend.h"
#include "platform/random.h"
#include "platform/text.h"
#include "scene/flow_commands.h"
#include "scene/image_commands.h"
#include "scene/scene_host.h"
#include "scene/script_runner.h"

namespace {

constexpr char kQuickSave[] = "saveq.sav";
constexpr char kHighlightTable[] = "highlight.csv";
constexpr char kSelectionSave[] = "save_sel.sav";
constexpr char kDateVariable[] = "DATE";
constexpr char kSpecialLabel[] = "top";
constexpr int kDialogYes = 1;

uint32_t Now() {
    return platform::Active().GetClock().NowMs();
}

}  // namespace

CScenePlay::CScenePlay(CVariableList& variables)
    : variables_(variables),
      systemData_(std::make_unique<CSystemData>(variables)),
      images_{surfaces, composer, weather},
      context_{variables_, systemData_->Options(),
               script,     advance,
               windows,    choices,
               slots,      zooms,
               sound,      *this,
               commands_,  platform::GlobalRandom(),
               &images_} {
    RegisterFlowCommands(commands_);
    RegisterImageCommands(commands_);
}

CScenePlay::~CScenePlay() = default;

void CScenePlay::Attach(SceneServices services) {
    services_ = std::move(services);
    script.Attach(services_.readScript, services_.readFlags, services_.log);
    slots.SetServices(&services_.images);
    zooms.SetServices(&services_.images);
    images_.services = &services_.images;
    images_.aliases = services_.aliases;
    images_.cgList = services_.cgList;
    images_.systemData = systemData_.get();
    images_.movie = &movie;
    images_.host = services_.imageHost;
}

OptionBlock& CScenePlay::Options() {
    return systemData_->Options();
}

void CScenePlay::InitPlay(std::string_view name) {
    windows.Clear();
    advance.keyWait = 0;
    advance.movieActive = 0;
    movie = MovieRecord{};
    slots.sceneChanged = 0;
    sound.ApplyVolumes();
    choices.Clear();
    surfaces.Create();
    composer.LoadHighlightTable(kHighlightTable, services_.readData);
    script.Clear();
    script.Load(name.empty() ? std::string_view(kMainScript) : name);
    slots.Create(CSceneSlots::kDefaultSlots);
    zooms.Create(CSceneZooms::kDefaultZooms);
    sound.Create();
    weather = WeatherRecord{};
}

void CScenePlay::BeginPlay(std::string_view name, std::string_view save) {
    InitPlay(name);
    overlayResume = 0;
    sound.bgmLowered = 0;
    bool loaded = false;
    if (save.empty()) {
        // A new play starts from the declared values; the globals survive in "option.dat".
        variables_.Load(services_.readData, CVariableList::kTableName);
        systemData_->ReadSystemData(services_.baseFolder, CSystemData::kFileName, services_.log);
    } else {
        loaded = LoadGame(save) != 0;
    }
    StopSkip();
    StopAuto();
    SceneHost* host = services_.host;
    if (host)
        host->ReloadBarButtons();
    SetExtrasMode(CSceneExtras::kNormalPlay);
    ShowSceneTitle();
    slots.SetScope(false, true);
    if (host) {
        host->SetBarButtonVisible(loaded && advance.barShown == 1);
        host->DeleteSave(kSelectionSave);
    }
    advance.StartTimedWait(0, Now());
}

void CScenePlay::EndPlay() {
    if (advance.movieActive)
        advance.movieActive = 0;
    slots.Release();
    zooms.Release();
    sound.Release();
    surfaces.Release();
    choices.listActive = 0;
    if (services_.readFlags)
        services_.readFlags->Save(services_.baseFolder, CKidoku::kFileName, services_.log);
    script.Clear();
    if (services_.host)
        services_.host->OnPlayEnded();
}

void CScenePlay::EnterSpecial(std::string_view name) {
    if (services_.host)
        services_.host->SaveGame(CSceneExtras::kSpecialSave);
    SetExtrasMode(CSceneExtras::kSpecialPlay);
    InitPlay({});
    script.Jump(name, kSpecialLabel);
}

void CScenePlay::StepScript() {
    CScriptRunner::Step(context_);
}

int CScenePlay::ExecCommand(std::string_view tag) {
    return commands_.Exec(context_, tag);
}

int CScenePlay::EvalInt(std::string_view text) const {
    return variables_.EvalInt(text);
}

void CScenePlay::Update() {
    OptionBlock& options = Options();
    SceneHost* host = services_.host;
    // Requests of the dispatcher and the bar are granted or dropped now, never deferred.
    if (options.requestSkip) {
        options.requestSkip = 0;
        SetSkipMode(1);
    }
    if (options.requestAuto) {
        options.requestAuto = 0;
        SetAutoMode(1);
    }
    if (overlayResume) {
        if (host)
            host->ResumeOverlays();
        overlayResume = 0;
    }
    const bool dialogShown = host && host->IsDialogShown();
    if (advance.titleReturnPending && !dialogShown) {
        advance.titleReturnPending = 0;
        if (host && host->DialogAnswer() == kDialogYes) {
            ReturnToTitle();
            return;
        }
    }
    if (advance.quickSavePending && !dialogShown) {
        advance.quickSavePending = 0;
        if (host && host->DialogAnswer() == kDialogYes &&
            GetExtrasMode() == CSceneExtras::kNormalPlay)
            host->SaveGame(kQuickSave);
    }

    if (choices.listActive) {
        if (!windows.hidden)
            UpdateChoiceList();
    } else if (choices.maskActive) {
        // Mask entries come with the mask-choice commands; until then no region answers a
        // click.
    } else if (choices.selecting) {
        // The chosen row blinks in the drawing; the click waits for the next frame.
        return;
    } else if (IsMovieBlocking()) {
        if (host && host->IsMovieFinished())
            advance.movieActive = 0;
    } else {
        if (sound.bgmLowered && !sound.IsVoicePlaying()) {
            sound.bgmLowered = 0;
            sound.ApplyVolumes();
        }
        UpdateWaitsAndScript();
    }
    advance.clickState = CSceneAdvance::ReduceClickState(advance.clickState);
}

void CScenePlay::UpdateChoiceList() {
    // Rows under the mouse come with the choice rows' pictures.
    choices.MoveCursor(advance.arrowKey);
    advance.arrowKey = 0;
    if (advance.clickState == CSceneAdvance::kAdvance)
        choices.StartSelection(Now());
}

void CScenePlay::UpdateWaitsAndScript() {
    OptionBlock& options = Options();
    const uint32_t now = Now();
    if (options.skipMode) {
        advance.StartTimedWait(0, now);
        if (advance.keyWait)
            OnAdvance();
    }
    if (advance.IsTimedWaitRunning(now))
        return;
    // The auto wait counts from the stamp, which the window renews when it starts its last
    // glyph.
    if (options.autoMode && !sound.IsVoicePlaying()) {
        const int speed = advance.voiceOnLine ? options.autoSpeedWithVoice : options.autoSpeed;
        const uint32_t wait = static_cast<uint32_t>(11 - speed) * 500u;
        if (now - static_cast<uint32_t>(options.autoStamp) > wait) {
            OnAdvance();
            options.autoStamp = static_cast<int>(now);
        }
    }
    if (advance.keyWait && advance.clickState == CSceneAdvance::kAdvance) {
        // The first click completes the text, the second moves on.
        if (!windows.CurrentWindow().shownWhole)
            windows.ShowAll();
        else
            OnAdvance();
    }
    if (!advance.keyWait) {
        StepScript();
        advance.arrowKey = 0;
    }
}

void CScenePlay::OnAdvance() {
    advance.keyWait = 0;
}

bool CScenePlay::ModesAllowed() const {
    const SceneHost* host = services_.host;
    return host && host->IsSceneRunning() && host->IsBarButtonVisible() && !choices.IsOpen();
}

bool CScenePlay::IsCurrentLineRead() const {
    return services_.readFlags && services_.readFlags->IsLineRead() == 1;
}

int CScenePlay::SetSkipMode(int on) {
    OptionBlock& options = Options();
    if (on && !(ModesAllowed() && (IsCurrentLineRead() || options.skipUnread == 1)))
        return 0;
    options.skipMode = on ? 1 : 0;
    if (SceneHost* host = services_.host) {
        host->SetBarSkip(options.skipMode);
        host->SetFrameRate(on ? 0 : SceneHost::kNormalFrameRate);
    }
    return 1;
}

int CScenePlay::SetAutoMode(int on) {
    OptionBlock& options = Options();
    if (on && !ModesAllowed())
        return 0;
    options.autoMode = on ? 1 : 0;
    if (on)
        options.autoStamp = static_cast<int>(Now());
    if (SceneHost* host = services_.host)
        host->SetBarAuto(options.autoMode);
    return 1;
}

void CScenePlay::StopSkip() {
    if (Options().skipMode)
        SetSkipMode(0);
}

void CScenePlay::StopAuto() {
    if (Options().autoMode)
        SetAutoMode(0);
}

void CScenePlay::SetExtrasMode(int mode) {
    extras.SetMode(mode, variables_);
}

int CScenePlay::ReturnToTitle() {
    return services_.host ? services_.host->ReturnToTitle() : 0;
}

int CScenePlay::LoadGame(std::string_view saveName) {
    return services_.host ? services_.host->LoadGame(saveName) : 0;
}

int CScenePlay::RedrawWithCross() {
    return services_.host ? services_.host->RedrawWithCross() : 0;
}

void CScenePlay::ShowSceneTitle() {
    std::array<char, 260> date{};
    variables_.GetString(kDateVariable, date);
    if (services_.host)
        services_.host->SetBarTexts(windows.Title(), platform::FieldText(date));
}

void CScenePlay::ShowSystemBar(int hide) {
    SceneHost* host = services_.host;
    if (!host)
        return;
    if (hide)
        host->SetBarButtonVisible(false);
    else if (advance.barShown == 1)
        host->SetBarButtonVisible(true);
}

int CScenePlay::OpenSave() {
    SceneHost* host = services_.host;
    if (!host || choices.countdownRunning || IsMovieBlocking() ||
        GetExtrasMode() != CSceneExtras::kNormalPlay || !host->IsSceneRunning())
        return 0;
    return host->OpenSaveScreen();
}

int CScenePlay::BeginDemo(int value, std::string_view file, std::string_view label) {
    return extras.BeginDemo(value, file, label, variables_);
}

void CScenePlay::EndDemo() {
    extras.EndDemo(script, variables_);
}
