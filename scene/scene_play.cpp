/*
 * Runs a play of the story from BeginPlay to EndPlay and ties the script, windows, choices, slots
 * and sound to the host and the commands. Update settles requests and dialog answers first, then
 * gives the frame to one branch: a choice, a blocking movie, or the waits and the script.
 * DrawWindows paints text and choices but also moves the story, because an expired countdown and a
 * confirmed pick jump from inside the drawing. Clicks, keys and pending questions are shared
 * through `advance`, the skip and auto modes through the option block. Attach has to come before
 * BeginPlay, which uses the services.
 */
#include "scene/scene_play.h"

#include <utility>

#include "game/debug_viewers.h"
#include "game/kidoku.h"
#include "game/option_block.h"
#include "game/system_data.h"
#include "game/variable_list.h"
#include "platform/backend.h"
#include "platform/random.h"
#include "platform/text.h"
#include "presentation/message_text.h"
#include "presentation/movie_player.h"
#include "scene/choice_commands.h"
#include "scene/flow_commands.h"
#include "scene/image_commands.h"
#include "scene/scene_host.h"
#include "scene/script_runner.h"
#include "scene/sound_commands.h"
#include "scene/window_commands.h"
#include "velmora_scene/viewer_texts.h"

namespace {

constexpr char kQuickSave[] = "saveq.sav";
constexpr char kHighlightTable[] = "highlight.csv";
constexpr char kSelectionSave[] = "save_sel.sav";
constexpr char kDateVariable[] = "DATE";
constexpr char kSpecialLabel[] = "top";
constexpr int kDialogYes = 1;
// The questions of the yes/no dialog asked by the scene.
constexpr int kQuestionTitle = 2;
constexpr int kQuestionEndReplay = 3;
constexpr int kQuestionQuickSave = 7;
constexpr uint32_t kBlinkMs = 200;
// The countdown's picture: cells of 200 x 150, five a row, drawn at (412, 372).
constexpr int kCountdownX = 412;
constexpr int kCountdownY = 372;
constexpr int kCountdownW = 200;
constexpr int kCountdownH = 150;

uint32_t Now() {
    return platform::Active().GetClock().NowMs();
}

}  // namespace

// The context holds references to the members, so commands work on the same objects as this class,
// and the object must stay where it is. The option block comes from systemData_, which therefore
// has to be constructed before context_. images_ gets its references here and its pointers in
// Attach.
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
    RegisterWindowCommands(commands_);
    RegisterSoundCommands(commands_);
    RegisterChoiceCommands(commands_);
    RegisterImageCommands(commands_);
}

CScenePlay::~CScenePlay() = default;

void CScenePlay::Attach(SceneServices services) {
    // Stored first, because the slots, the zoom windows and images_ are given pointers into
    // services_; the parameter itself is gone after the call.
    services_ = std::move(services);
    script.Attach(services_.readScript, services_.readFlags, services_.log);
    windows.Attach(services_.messageText, services_.loadPicture);
    choices.Attach(services_.loadPicture, services_.loadImage);
    script.SetViewer(services_.scriptViewer);
    script.SetLogViewer(services_.variableViewer);
    sound.Attach(&Options(), services_.log);
    sound.SetViewer(services_.soundViewer);
    sound.SetBacklog(&windows.Backlog());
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

// Resets the components and loads the script `name`, or kMainScript when it is empty. It neither
// reads the declared variables nor creates the text surfaces of the windows and choices; BeginPlay
// does both after calling it.
void CScenePlay::InitPlay(std::string_view name) {
    windows.Clear(Options());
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
    if (CViewerSurf* viewer = services_.images.surfaceViewer)
        viewer->ClearObjects();
    slots.Create(CSceneSlots::kDefaultSlots);
    zooms.Create(CSceneZooms::kDefaultZooms);
    ListSurfacesWithViewer();
    sound.Create();
    weather = WeatherRecord{};
}

void CScenePlay::ListSurfacesWithViewer() {
    CViewerSurf* viewer = services_.images.surfaceViewer;
    if (!viewer)
        return;
    viewer->ClearSurfaces();
    viewer->AddSurface(services_.screen, "Secondery");
    viewer->AddSurface(&surfaces.dst, "Dst");
    viewer->AddSurface(&surfaces.src, "Src");
    for (int n = 0; n < CSceneWindows::kWindowCount; ++n) {
        viewer->AddSurface(&windows.TextArea(n), viewer_texts::kTextArea);
        viewer->AddSurface(windows.GetWindowFrame(n), viewer_texts::kWindowFrame);
    }
    viewer->AddSurface(&choices.TextSurface(), viewer_texts::kChoiceArea);
}

// An empty `save` starts a new play; with a save the declared values and the system data are not
// read here. The load stands after InitPlay, which would wipe what it restored, and before the
// extras mode is set, so the scene variables end at 0 whatever the save held.
void CScenePlay::BeginPlay(std::string_view name, std::string_view save) {
    InitPlay(name);
    // A question asked before this play (at the title) must not act on it.
    advance.titleReturnPending = 0;
    advance.quickSavePending = 0;
    overlayResume = 0;
    sound.bgmLowered = 0;
    if (save.empty()) {
        // A new play starts from the declared values; the globals survive in "option.dat".
        systemData_->LoadVariables(services_.readData);
        systemData_->ReadSystemData(services_.baseFolder, CSystemData::kFileName, services_.log);
        // The windows' colours follow the options just read.
        windows.InitFontStates(Options());
    }
    if (CMessageText* text = windows.Engine()) {
        text->LoadColors(Options());
        text->LoadIconList(services_.readData);
    }
    // A load draws the saved texts into the windows' and the choice list's surfaces: they must
    // be there (a play that ended released them), for a list that holds the story draws nothing
    // again.
    windows.CreateSurfaces(Options());
    choices.CreateSurfaces();
    const bool loaded = !save.empty() && LoadGame(save) != 0;
    StopSkip();
    StopAuto();
    SceneHost* host = services_.host;
    if (host)
        host->ReloadBarButtons();
    SetExtrasMode(CSceneExtras::kNormalPlay);
    ShowSceneTitle();
    slots.SetScope(false, true);
    if (host) {
        // The bar shows at once for a loaded play with barShown at 1; a new play starts with it
        // hidden.
        host->SetBarButtonVisible(loaded && advance.barShown == 1);
        host->DeleteSave(kSelectionSave);
    }
    // A wait of 0 replaces a timed wait left over from before, which would otherwise hold up the
    // script.
    advance.StartTimedWait(0, Now());
}

void CScenePlay::EndPlay() {
    // The play's movie ends with it: a looping one would go on over the screen that follows.
    advance.movieActive = 0;
    movie = MovieRecord{};
    if (ImageHost* images = services_.imageHost) {
        if (CMovieDxShow* player = images->Movie())
            player->Stop(0);
    }
    slots.Release();
    zooms.Release();
    sound.ResetChannels(GetExtrasMode());
    windows.ReleaseSurfaces();
    choices.ReleaseSurfaces();
    surfaces.Release();
    choices.listActive = 0;
    if (services_.readFlags)
        services_.readFlags->Save(services_.baseFolder, CKidoku::kFileName, services_.log);
    script.Clear();
    if (services_.host)
        services_.host->OnPlayEnded();
}

void CScenePlay::EnterSpecial(std::string_view name) {
    // The special play ends by loading this save; without it the player's play would be lost.
    if (!services_.host || !services_.host->SaveGame(CSceneExtras::kSpecialSave))
        return;
    SetExtrasMode(CSceneExtras::kSpecialPlay);
    // The save above has to come first, since InitPlay clears the play it keeps. InitPlay loads
    // the main script, and the jump then goes to the label `top` of the named one.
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
    // A yes to the title question ends the play, so the rest of the frame must not work on it.
    if (AnswerTitleQuestion())
        return;
    // The request stays pending while the dialog is open. The mode is tested again because it may
    // have changed since the question was asked.
    if (advance.quickSavePending && !dialogShown) {
        advance.quickSavePending = 0;
        if (host && host->DialogAnswer() == kDialogYes &&
            GetExtrasMode() == CSceneExtras::kNormalPlay)
            host->SaveGame(kQuickSave);
    }

    if (choices.listActive) {
        // With the windows hidden the list takes no input. DrawChoices does not draw it then
        // either, so a countdown cannot run out until the windows are back.
        if (!windows.hidden)
            UpdateChoiceList();
    } else if (choices.maskActive) {
        UpdateMaskChoice();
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
    // Reduced last, so that the branches above see the click first; the early returns leave it as
    // it is.
    advance.clickState = CSceneAdvance::ReduceClickState(advance.clickState);
}

void CScenePlay::DrawWindows(CDirectDrawSurface& target) {
    OptionBlock& options = Options();
    const bool pageIcon = advance.keyWait != 0 && options.skipMode == 0;
    // Counts down so that window 0 is painted last and lies on top.
    for (int n = CSceneWindows::kWindowCount - 1; n >= 0; --n) {
        if (windows.DrawWindow(target, n, options.messageSpeed, pageIcon))
            options.autoStamp = static_cast<int>(Now());
    }
    DrawChoices(target);
    // Drawing laid each window out by its own state; the next append goes to the current one.
    windows.ApplyFontState();
}

void CScenePlay::UpdateChoiceList() {
    // The mouse moves the cursor only when it moved, so the arrow keys work after it.
    if (advance.mouseMoved) {
        advance.mouseMoved = 0;
        choices.cursor = choices.HitChoice(advance.mouseX, advance.mouseY);
    }
    // Runs after the mouse, so with both in one frame the arrow moves on from the row under the
    // pointer. The key is used up here, or one press would move the cursor again in the next
    // frame.
    choices.MoveCursor(advance.arrowKey);
    advance.arrowKey = 0;
    if (advance.clickState == CSceneAdvance::kAdvance)
        choices.StartSelection(Now());
}

void CScenePlay::UpdateMaskChoice() {
    if (advance.clickState != CSceneAdvance::kAdvance)
        return;
    const int n = choices.HitMaskChoice(advance.mouseX, advance.mouseY);
    if (n < 0)
        return;
    const MaskChoiceEntry& entry = choices.mask[n];
    // A label the file lacks keeps the choice open.
    if (script.Jump(platform::FieldText(entry.file), platform::FieldText(entry.label)))
        choices.maskActive = 0;
}

// Callers must first take what they need from the countdown and resumeSkip, since both are reset
// here. The choice block goes into the backlog before it is cleared; the other way round the
// backlog would receive an empty block.
void CScenePlay::EndChoiceList() {
    windows.ClearWindow(-1);
    if (CMessageText* text = windows.Engine()) {
        BacklogStore& backlog = windows.Backlog();
        backlog.Push(windows.ChoiceBlock(), *text);
        backlog.ClearVoices();
    }
    windows.ChoiceBlock().Clear();
    choices.countdown = ChoiceCountdown{};
    choices.resumeSkip = 0;
}

void CScenePlay::DrawChoices(CDirectDrawSurface& target) {
    if (windows.hidden)
        return;
    if (choices.listActive) {
        DrawChoiceList(target);
    } else if (choices.selecting) {
        DrawChoicesAndSelect(target);
    }
    if (choices.maskActive)
        choices.DrawMaskChoiceHover(target, advance.mouseX, advance.mouseY);
}

void CScenePlay::DrawChoiceList(CDirectDrawSurface& target) {
    ChoiceCountdown& countdown = choices.countdown;
    if (countdown.active)
        target.FillAlpha(128, 255, 255, 255);
    choices.DrawRows(target, choices.cursor);
    if (!countdown.active)
        return;
    const uint32_t now = Now();
    // The signed cast tells a passed deadline from a coming one even when the clock wraps:
    // deadline 100 at time 4294967290 gives 106 ms left, while 50 ms after the deadline the
    // difference is -50 and the result is 0.
    const uint32_t remaining =
        static_cast<int32_t>(countdown.deadline - now) > 0 ? countdown.deadline - now : 0;
    if (remaining == 0) {
        // A jump to a missing label leaves the list up: the player can still pick.
        const bool jumped =
            script.Jump(platform::FieldText(countdown.file), platform::FieldText(countdown.label));
        if (jumped) {
            choices.listActive = 0;
            EndChoiceList();
            // EndChoiceList has reset choices.countdown, which `countdown` refers to, so nothing
            // below may use it.
            return;
        }
    }
    const int picture = CSceneChoices::CountdownPicture(remaining);
    // A cell covers 30 ms of the running second, so the cells go from 0 to 999 / 30 = 33. With
    // 12345 ms left the cell is 345 / 30 = 11, which is column 1, row 2, read from (200, 300) of
    // the sheet.
    const int cell = static_cast<int>(remaining % 1000) / 30;
    if (CDirectDrawSurface* sheet = services_.countdowns ? &services_.countdowns[picture] : nullptr;
        sheet && sheet->GetDDSurface()) {
        target.BitBlt(kCountdownX, kCountdownY, kCountdownW, kCountdownH, *sheet,
                      (cell % 5) * kCountdownW, (cell / 5) * kCountdownH, 2);
    }
}

void CScenePlay::DrawChoicesAndSelect(CDirectDrawSurface& target) {
    const uint32_t now = Now();
    // A call moves the blink on by one step at most, and a step lasts at least 200 ms. Steps 2 and
    // 4 light the chosen row, so it flashes twice; the call that reaches 5 goes straight on to the
    // jump.
    if (choices.blink < 5 && now - choices.lastBlink >= kBlinkMs) {
        ++choices.blink;
        choices.lastBlink = now;
    }
    if (choices.blink < 5) {
        const bool lit = choices.blink == 2 || choices.blink == 4;
        choices.DrawRows(target, lit ? choices.chosenRow : -1);
        return;
    }
    // A row outside the table gives an empty record instead of a read past the array. The record
    // is a copy, so its texts stay intact whatever the jump does to the choices.
    const int chosen = choices.chosenRow;
    const ChoiceRecord record =
        chosen >= 0 && chosen < CSceneChoices::kRowCount ? choices.records[chosen] : ChoiceRecord{};
    if (CKidoku* flags = script.ReadFlags())
        flags->MarkChoiceRead(record.readFlag);
    if (!script.Jump(platform::FieldText(record.file), platform::FieldText(record.label))) {
        // The pick led nowhere: the list comes back rather than the text after it running on.
        choices.ResetBlink();
        choices.listActive = 1;
        return;
    }
    // Read before EndChoiceList sets it to 0. Skip mode comes on last, because ModesAllowed
    // refuses it while a choice is open.
    const bool resume = choices.resumeSkip != 0;
    EndChoiceList();
    choices.ResetBlink();
    if (resume)
        SetSkipMode(1);
}

void CScenePlay::UpdateWaitsAndScript() {
    OptionBlock& options = Options();
    const uint32_t now = Now();
    // Skipping cuts a timed wait to 0 and passes a key wait without a click, so the script can
    // move on in the same frame.
    if (options.skipMode) {
        advance.StartTimedWait(0, now);
        if (advance.keyWait)
            OnAdvance();
    }
    if (advance.IsTimedWaitRunning(now))
        return;
    // The auto wait counts from the stamp, which the window renews when it starts its last
    // glyph.
    if (options.autoMode && !sound.IsVoicePlaying() && windows.IsRevealed()) {
        const int speed = advance.voiceOnLine ? options.autoSpeedWithVoice : options.autoSpeed;
        // Half a second for each step below 11: speed 10 waits 500 ms, speed 5 waits 3000 ms and
        // speed 1 waits 5000 ms. A speed above 11 would turn negative and become a huge unsigned
        // wait, so the options must stay below that.
        const uint32_t wait = static_cast<uint32_t>(11 - speed) * 500u;
        if (now - static_cast<uint32_t>(options.autoStamp) > wait) {
            OnAdvance();
            options.autoStamp = static_cast<int>(now);
        }
    }
    if (advance.keyWait && advance.clickState == CSceneAdvance::kAdvance) {
        // The first click completes the text, the second moves on.
        if (!windows.ShowAll())
            OnAdvance();
    }
    // Tested after auto mode and the click, so an advance above runs the script in this very
    // frame. The arrow key is dropped as well, so that one pressed during the text does not move
    // the cursor of a list the script has just opened.
    if (!advance.keyWait) {
        StepScript();
        advance.arrowKey = 0;
    }
}

void CScenePlay::OnAdvance() {
    advance.keyWait = 0;
    if (Options().stopVoicesOnAdvance == 1)
        sound.StopVoices();
}

bool CScenePlay::ModesAllowed() const {
    const SceneHost* host = services_.host;
    return host && host->IsSceneRunning() && host->IsBarButtonVisible() && !choices.IsOpen();
}

bool CScenePlay::IsCurrentLineRead() const {
    return services_.readFlags && services_.readFlags->IsLineRead() == 1;
}

// Switching on needs a running scene, a visible bar button, no open choice, and a line already
// read unless skipUnread is 1. A refusal returns 0 and changes nothing. Switching off passes
// without these tests.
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
    // The auto wait counts from this stamp; with an old one the current line could be passed at
    // once.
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

void CScenePlay::SetExtrasMode(int mode, int replayPage, int replayScene) {
    extras.SetMode(mode, variables_, replayPage, replayScene);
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
    return OpenOver(SceneScreen::kSave);
}

int CScenePlay::OpenLoad() {
    return OpenOver(SceneScreen::kLoad);
}

int CScenePlay::OpenConfig() {
    return OpenOver(SceneScreen::kConfig);
}

int CScenePlay::OpenFlow() {
    return OpenOver(SceneScreen::kFlow);
}

int CScenePlay::OpenAffection() {
    return OpenOver(SceneScreen::kAffection);
}

int CScenePlay::OpenOver(SceneScreen screen) {
    SceneHost* host = services_.host;
    if (!host || IsMovieBlocking())
        return 0;
    const bool saves = screen == SceneScreen::kSave || screen == SceneScreen::kLoad;
    // The affection screen may open during a countdown; nothing may while a picked row blinks.
    if (choices.selecting || (screen != SceneScreen::kAffection && choices.countdown.active))
        return 0;
    const int mode = GetExtrasMode();
    if (saves && mode != CSceneExtras::kNormalPlay)
        return 0;
    // In treasure collection mode the config, flow and affection screens give way to the question
    // about returning to the title. Save and load were already turned down above, as they need
    // normal play: a demo, for example, can open the config screen but not the save screen.
    if (!saves && mode == CSceneExtras::kTreasureCollection)
        return AskTitleReturn();
    if (!host->IsSceneRunning())
        return 0;
    return host->OpenScreen(screen);
}

int CScenePlay::OpenBacklog() {
    SceneHost* host = services_.host;
    const int mode = GetExtrasMode();
    if (!host || ChoiceHeld() || IsMovieBlocking() || mode == CSceneExtras::kSpecialPlay ||
        mode == CSceneExtras::kTreasureCollection || !host->IsSceneRunning() ||
        host->IsDialogShown())
        return 0;
    return host->OpenScreen(SceneScreen::kBacklog);
}

int CScenePlay::RunTarot() {
    SceneHost* host = services_.host;
    if (host && host->IsSceneRunning())
        host->OpenScreen(SceneScreen::kTarot);
    return 1;
}

int CScenePlay::AskTitleReturn() {
    SceneHost* host = services_.host;
    if (!host || !host->IsSceneRunning())
        return 0;
    return AskTitleQuestion();
}

int CScenePlay::AskTitleQuestion() {
    SceneHost* host = services_.host;
    if (!host)
        return 0;
    const int question =
        GetExtrasMode() == CSceneExtras::kSceneReplay ? kQuestionEndReplay : kQuestionTitle;
    if (!host->OpenQuestion(question))
        return 0;
    advance.titleReturnPending = 1;
    // Read after the question has opened, so it is the new question's number. AnswerTitleQuestion
    // compares it to recognise its own answer.
    advance.titleQuestion = host->QuestionNumber();
    return 1;
}

int CScenePlay::AnswerTitleQuestion() {
    SceneHost* host = services_.host;
    if (!advance.titleReturnPending || !host || host->IsDialogShown())
        return 0;
    // Dropped before the answer is looked at, so a no or the answer to another question ends the
    // request too.
    advance.titleReturnPending = 0;
    // The answer of a question asked since (an overwrite, a load...) is not this one's.
    if (host->QuestionNumber() != advance.titleQuestion || host->DialogAnswer() != kDialogYes)
        return 0;
    ReturnToTitle();
    return 1;
}

int CScenePlay::AskQuickSave() {
    SceneHost* host = services_.host;
    if (!host || !host->IsSceneRunning() || GetExtrasMode() != CSceneExtras::kNormalPlay ||
        ChoiceHeld())
        return 0;
    if (!host->OpenQuestion(kQuestionQuickSave))
        return 0;
    // This merely notes the request; Update saves once the dialog has closed with a yes.
    advance.quickSavePending = 1;
    return 1;
}

// Switching off takes effect at once. Switching on leaves a request that the next Update hands to
// SetSkipMode, where it is granted or dropped.
void CScenePlay::ToggleSkip() {
    if (Options().skipMode)
        SetSkipMode(0);
    else
        Options().requestSkip = 1;
}

void CScenePlay::ToggleAuto() {
    if (Options().autoMode)
        SetAutoMode(0);
    else
        Options().requestAuto = 1;
}

int CScenePlay::BeginDemo(int value, std::string_view file, std::string_view label) {
    return extras.BeginDemo(value, file, label, variables_);
}

void CScenePlay::EndDemo() {
    extras.EndDemo(script, variables_);
}
