// The composition of the game application: the one unit that knows every folder. It creates and
// deletes the application's roster (managers, the scene, screens and effects), runs the parts of
// start-up, the frame and shutdown that reach them, and answers the scene's questions about the
// screens above it, so that every other file includes only folders below its own.

#include "game/game_app.h"

#include "engine/archive_file.h"
#include "engine/direct_draw_surface.h"
#include "engine/draw.h"
#include "engine/sound_manager.h"
#include "engine/task_manager.h"
#include "game/anime_preload_list.h"
#include "game/debug_viewers.h"
#include "game/event_cg_list.h"
#include "game/game_error_log.h"
#include "game/image_alias_table.h"
#include "game/key_assign.h"
#include "game/kidoku.h"
#include "game/name_plate_table.h"
#include "game/script_parser.h"
#include "game/sprite_anime.h"
#include "game/system_data.h"
#include "game/variable_list.h"
#include "platform/backend.h"
#include "platform/instance_lock.h"
#include "platform/messages.h"
#include "platform/random.h"
#include "platform/settings_store.h"
#include "presentation/effect_generator.h"
#include "presentation/mask_transitions.h"
#include "presentation/message_text.h"
#include "presentation/movie_player.h"
#include "presentation/procedural_transitions.h"
#include "presentation/text_renderer.h"
#include "presentation/transitions.h"
#include "presentation/weather.h"
#include "scene/draw_message.h"
#include "scene/game_main.h"
#include "scene/object_control.h"
#include "scene/scene_host.h"
#include "scene/system_button_manager.h"
#include "screens/affection.h"
#include "screens/backlog.h"
#include "screens/cg_gallery.h"
#include "screens/config.h"
#include "screens/flow_chart.h"
#include "screens/music_mode.h"
#include "screens/panic_cover.h"
#include "screens/save_load.h"
#include "screens/scene_replay.h"
#include "screens/tarot.h"
#include "screens/time_wait.h"
#include "screens/title.h"
#include "screens/treasure_collection.h"
#include "screens/yes_no_dialog.h"
#include "velmora_game/game_texts.h"

// The global pointer is set before the first member is built, so code that runs inside the
// constructors below can already reach the application; whatever comes later in the list is still
// null at that moment.
CGameApp::CGameApp() {
    g_pGameApp = this;
    errorLog_ = std::make_unique<CGameErrorLog>();
    keyAssign_ = std::make_unique<CKeyAssign>();
    textRenderer_ = std::make_unique<CTextRenderer>();
    panic_ = std::make_unique<CPanicManager>();
    scriptParser_ = std::make_unique<CScriptParser>();
    variables_ = std::make_unique<CVariableList>();
    messageText_ = std::make_unique<CMessageText>();
    namePlates_ = std::make_unique<CNamePlateTable>();
    objectControl_ = std::make_unique<CObjectControl>();
    systemButtons_ = std::make_unique<CSystemButtonManager>();
    kidoku_ = std::make_unique<CKidoku>();
    drawMessage_ = std::make_unique<CDrawMessage>();
    yesNo_ = std::make_unique<CYesNoManager>();
    movie_ = std::make_unique<CMovieDxShow>();
    viewerTask_ = std::make_unique<CViewerTask>();
    viewerScript_ = std::make_unique<CViewerScript>();
    viewerNumList_ = std::make_unique<CViewerNumList>();
    viewerSurf_ = std::make_unique<CViewerSurf>();
    viewerSound_ = std::make_unique<CViewerSound>();
    spriteAnime_ = std::make_unique<CSpriteAnime>();
    channelSound_ = std::make_unique<CSoundManager>();
    updateBlind_ = std::make_unique<CUpdateBlind>();
    updateCross_ = std::make_unique<CUpdateCross>();
    updateMaskCross_ = std::make_unique<CUpdateMaskCross>();
    updateCircle_ = std::make_unique<CUpdateCircle>();
    updateNoise_ = std::make_unique<CUpdateNoise>();
    updatePattern_ = std::make_unique<CUpdatePattern>();
    updateWater_ = std::make_unique<CUpdateWater>();
    updateImageBlind_ = std::make_unique<CUpdateImageBlind>();
    updateImageCross_ = std::make_unique<CUpdateImageCross>();
    updateImageCrossDirection_ = std::make_unique<CUpdateImageCross_Direction>();
    timeWait_ = std::make_unique<CTimeWait>();
    snowEffect_ = std::make_unique<CSnowEffect>();
    easyRain_ = std::make_unique<CEasyRain>();
    easySnow_ = std::make_unique<CEasySnow>();
    easyLeaf_ = std::make_unique<CEasyLeaf>();
    effectObjects_ = std::make_unique<CEffectObjectManager>();
    // The scene takes the variable list by reference, so variables_ has to be built before this
    // line.
    scene_ = std::make_unique<CGameMain>(*variables_);
    title_ = std::make_unique<CTitle>();
    saveLoad_ = std::make_unique<CSaveLoad>();
    config_ = std::make_unique<CConfig>();
    history_ = std::make_unique<CHistory>();
    tarot_ = std::make_unique<CTarot>();
    modeSound_ = std::make_unique<CModeSound>();
    modeCg_ = std::make_unique<CModeCg>();
    modeScene_ = std::make_unique<CModeScene>();
    modeRemix_ = std::make_unique<CModeRemix>();
    eventCgList_ = std::make_unique<CEventCgList>();
    imageAliases_ = std::make_unique<CImageAliasTable>();
    loveStatus_ = std::make_unique<CLoveStatus>();
    CreateArchives();
    workPage_ = std::make_unique<CDirectDrawSurface>();
    screenCopy_ = std::make_unique<CDirectDrawSurface>();
    panicPicture_ = std::make_unique<CDirectDrawSurface>();
    animePreloads_ = std::make_unique<CAnimePreloadList>();
    flow_ = std::make_unique<CFlow>();
}

// The roster goes while g_pGameApp still points here, so destructors can still reach the
// application. The pointer is cleared only if it is still this object's: if application B was
// constructed after A, deleting A leaves the pointer on B.
CGameApp::~CGameApp() {
    DeleteRoster();
    if (g_pGameApp == this)
        g_pGameApp = nullptr;
}

// Explicit resets fix the order of destruction here, where the language would otherwise use the
// reverse of the members' declaration. Each reset empties its pointer before the old object is
// deleted, so a destructor that looks back at its own slot finds null.
void CGameApp::DeleteRoster() {
    // The list holds no task of its own, and a task deleted while linked would leave a freed
    // node for the next destructor that looks itself up in it (every screen does). Unlinked
    // first, no destructor walks a task that is gone.
    GetTaskList().RemoveAll();
    // In the order of creation, except that the channels' sound manager goes before the scene.
    // It never opened the device (the engine's manager did and releases it last, with the
    // engine), so the scene's channels can release their buffers on a live device.
    // The movie player may still be listed: the list must not keep a deleted task.
    if (movie_)
        GetTaskList().RemoveTask(movie_.get());
    errorLog_.reset();
    keyAssign_.reset();
    textRenderer_.reset();
    panic_.reset();
    scriptParser_.reset();
    variables_.reset();
    messageText_.reset();
    namePlates_.reset();
    objectControl_.reset();
    systemButtons_.reset();
    kidoku_.reset();
    drawMessage_.reset();
    yesNo_.reset();
    movie_.reset();
    viewerTask_.reset();
    viewerScript_.reset();
    viewerNumList_.reset();
    viewerSurf_.reset();
    viewerSound_.reset();
    spriteAnime_.reset();
    updateBlind_.reset();
    updateCross_.reset();
    updateMaskCross_.reset();
    updateCircle_.reset();
    updateNoise_.reset();
    updatePattern_.reset();
    updateWater_.reset();
    updateImageBlind_.reset();
    updateImageCross_.reset();
    updateImageCrossDirection_.reset();
    timeWait_.reset();
    snowEffect_.reset();
    easyRain_.reset();
    easySnow_.reset();
    easyLeaf_.reset();
    effectObjects_.reset();
    channelSound_.reset();
    scene_.reset();
    title_.reset();
    saveLoad_.reset();
    config_.reset();
    history_.reset();
    tarot_.reset();
    modeSound_.reset();
    modeCg_.reset();
    modeScene_.reset();
    modeRemix_.reset();
    eventCgList_.reset();
    imageAliases_.reset();
    loveStatus_.reset();
    DeleteArchives();
    workPage_.reset();
    screenCopy_.reset();
    panicPicture_.reset();
    animePreloads_.reset();
    flow_.reset();
}

// Answers 1 in every case: a closed archive is dealt with on the way and does not stop the
// start-up. The log is initialised before the archives are opened, because until then it would
// answer an error with a message box and write nothing to the file.
int CGameApp::InitGame() {
    platform::GlobalRandom().Seed(platform::Active().GetClock().NowMs());
    errorLog_->Init(1, &platform::Active().GetWindow(), GetBaseFolder() / "GameErrorLog.txt");
    archiveTimes_.fill(std::nullopt);

    OpenArchives();
    // Every user of the second picture archive accepts an empty slot, so its absence is only
    // logged: the rest of the start-up must still run, or no frame is ever shown.
    OpenGra2Archive();

    // The read marks are built from the names and contents of the scripts, so they need the open
    // archive, and Build comes before the stored file is loaded over it. With the archive closed
    // neither step runs, and the stored file is only held.
    if (IsArchiveOpen(kScriptArchive)) {
        std::vector<std::string> scripts;
        for (const auto& [key, entry] : archives_[kScriptArchive]->GetNameMap())
            scripts.emplace_back(entry.Name());
        kidoku_->Build(scripts, ReaderOf(kScriptArchive));
        kidoku_->Load(GetBaseFolder(), CKidoku::kFileName, LogSink());
    } else {
        kidoku_->HoldStoredFile();
    }

    textRenderer_->Init(&platform::Active().GetWindow());
    // The callback keeps a bare pointer to this application, and the renderer is passed as a bare
    // pointer too, so the message text must not load a picture or draw once either of them is
    // gone.
    messageText_->Attach(textRenderer_.get(), [this](std::string_view name, CDirectDrawSurface& s) {
        return LoadSurface(name, s, nullptr);
    });
    LoadKeyAssignments();
    LoadSystemButtons();
    imageAliases_->Load(game_texts::kImageAliasTable);
    eventCgList_->LoadDefault();
    animePreloads_->LoadDefault();

    // Any request other than 1 only stores the value, so this clears the quit state without
    // opening a question.
    RequestQuit(0);
    GetDraw().SetFrameRate(SceneHost::kNormalFrameRate);
    // The window keeps the system's arrow cursor, and there is no input-method window of its
    // own to take down: the platform's window has neither.

    CTaskManager& tasks = GetTaskList();
    tasks.SweepKilled();
    // The drawing engine is itself a task of the shared list, though this class does not own it;
    // DeleteRoster unlinks it along with the rest and leaves its deletion to others.
    tasks.AddTask(&GetDraw(), kDisplayPriority);

    GetDraw().GetSecondarySurface()->FillRect(0, 0, kScreenWidth, kScreenHeight, 0, 0, 0);
    workPage_->Create(kScreenWidth, kScreenHeight, kSystemMemory);
    screenCopy_->Create(kScreenWidth, kScreenHeight, kSystemMemory);
    return 1;
}

// False means that no title was started and the game cannot run. InitGame's answer is not looked
// at; the pixel format of the secondary surface decides. The system data is read before the title
// starts, so the title opens on the stored state.
bool CGameApp::StartGame() {
    CQLMApp::GetScreenSize(&screenWidth_, &screenHeight_);
    InitGame();

    if (GetDraw().GetSecondarySurface()->GetPixelFormat() == pixel::kCodeNone) {
        platform::Active().GetDialogs().MessageBox(game_texts::kNoDirectDraw, "ERROR",
                                                   platform::MB_OK);
        if (GetDraw().IsFullScreen())
            GetDraw().SetDisplayMode(0);
        return false;
    }

    scene_->InitSystemData();
    // Entry i fills the scene's countdown slot i, so kCountdown1 lands in slot 0. The table must
    // keep kCountdownCount names: one too many does not compile, but one too few leaves a null
    // pointer that the loop would pass on. EndGame releases the same slots.
    static constexpr const char* kCountdowns[CGameMain::kCountdownCount] = {
        game_texts::kCountdown1, game_texts::kCountdown2, game_texts::kCountdown3,
        game_texts::kCountdown4, game_texts::kCountdown5};
    for (int i = 0; i < CGameMain::kCountdownCount; ++i)
        LoadSurface(kCountdowns[i], scene_->GetCountdown(i), nullptr);
    title_->Start(0);
    panic_->Start(GetDraw().GetSecondarySurface(), panicPicture_.get());
    return true;
}

// One turn of the main loop; false ends it, either because the message pump has stopped or because
// the player confirmed quitting. The tasks run phase 0 completely before phase 1, and EndFrame
// closes the frame. The sleep gives up the processor for a moment even when there is little to do.
bool CGameApp::StepFrame() {
    if (!PumpMessage())
        return false;
    CTaskManager& tasks = GetTaskList();
    tasks.RunPhase(0);
    tasks.RunPhase(1);
    tasks.EndFrame();
    ++frames_;
    platform::Active().GetClock().SleepMs(1);

    // The answer is read only once the dialog has gone. The request is cleared before the answer
    // is examined, so one question is acted on once and any answer but yes simply lets play
    // continue. AnswerTo checks the question's number, so a yes given to some later question
    // cannot end the game.
    if (quitRequest_ == 1 && yesNo_->m_shown == 0) {
        RequestQuit(0);
        if (AnswerTo(quitQuestion_) == CYesNoManager::kYes) {
            yesNo_->m_answer = 0;
            return false;
        }
    }
    return true;
}

// The system data is written first, while the scene is still intact and its extras mode unchanged;
// Shutdown then quits the scene and destroys the window. The objects themselves live on until
// DeleteRoster.
void CGameApp::EndGame() {
    scene_->WriteSystemData(CSystemData::kFileName);
    scene_->SetExtrasMode(CGameMain::kNormalPlay);
    for (int i = 0; i < CGameMain::kCountdownCount; ++i)
        scene_->GetCountdown(i).Release();
    Shutdown();
}

void CGameApp::RequestQuit(int request) {
    quitRequest_ = request;
    if (request != 1)
        return;
    // If the dialog refuses to open, the request falls back to 0; otherwise StepFrame would go on
    // to look for the answer to a question that was never asked. On success the number of the
    // question is kept, to recognise its answer later.
    if (!yesNo_->Open(QuitQuestionType()))
        quitRequest_ = 0;
    else
        quitQuestion_ = yesNo_->m_asked;
}

int CGameApp::QuitQuestionType() const {
    const int mode = scene_->GetExtrasMode();
    return (mode == CGameMain::kSceneReplay || mode == CGameMain::kMusicMode) ? 1 : 0;
}

// Answers 0 when a question is already in the task list, so a second request cannot stack another
// on top. Auto and skip mode are stopped first, so the text does not run on behind the dialog.
int CGameApp::OnQuitRequest() {
    CTaskManager& tasks = GetTaskList();
    if (tasks.IsLinked(yesNo_.get()))
        return 0;
    if (tasks.IsLinked(scene_.get())) {
        scene_->StopAuto();
        scene_->StopSkip();
    }
    RequestQuit(1);
    return 1;
}

// Full screen is left while the window still exists, and the scene quits before the window is
// destroyed. Posting the quit message comes last, with exit code 0.
int CGameApp::Shutdown() {
    if (GetDraw().IsFullScreen())
        GetDraw().SetDisplayMode(0);
    instanceLock_.reset();
    workPage_->Release();
    screenCopy_->Release();
    scene_->Quit();
    GetWindow().Destroy();
    platform::Active().GetWindow().PostQuit(0);
    return 1;
}

int CGameApp::IsPanicActive() const {
    return panic_->IsActive();
}
// Answers 0 when the button table cannot be read, and the button manager is then not touched;
// otherwise the answer is that of LoadDefinition.
int CGameApp::LoadSystemButtons() {
    std::vector<uint8_t> definition;
    if (!ReadButtonTable(definition))
        return 0;
    return systemButtons_->LoadDefinition(definition);
}

void CGameApp::StartTitle(int intro) {
    title_->Start(intro);
}

void CGameApp::LeaveTitle() {
    title_->Leave();
}

// Tells whether the dialog is linked as a task, which is a different test from IsQuestionShown and
// its m_shown flag. DoCommand blocks keys by the link, while AnswerTo waits for the flag.
bool CGameApp::IsQuestionRunning() {
    return GetTaskList().IsLinked(yesNo_.get());
}

bool CGameApp::IsQuestionShown() const {
    return yesNo_->m_shown != 0;
}

int CGameApp::AskQuestion(int question) {
    return yesNo_->Open(question) ? 1 : 0;
}

// Each screen gets the scene as its owner and CGameMain::OnChildDone as the callback for its end,
// which is how control comes back to the scene. The result is that of the screen's own Open, or 0
// for a value that no case names.
int CGameApp::OpenSceneScreen(SceneScreen screen) {
    CTask* owner = scene_.get();
    const CScreenTask::EndCallback resume = CScreenTask::CallbackOf(&CGameMain::OnChildDone);
    switch (screen) {
        case SceneScreen::kSave:
            // Saving and loading share one screen object; the first argument selects the side, 0
            // for save and 1 for load.
            return saveLoad_->Open(0, owner, resume);
        case SceneScreen::kLoad:
            return saveLoad_->Open(1, owner, resume);
        case SceneScreen::kBacklog:
            return history_->Open(owner, resume);
        case SceneScreen::kConfig:
            return config_->Open(owner, resume);
        case SceneScreen::kFlow:
            return flow_->Open(owner, resume, 0);
        case SceneScreen::kAffection:
            return loveStatus_->Open(owner, resume);
        case SceneScreen::kTarot:
            return tarot_->Open(owner, resume);
    }
    return 0;
}

void CGameApp::CloseSubScreens() {
    config_->Close();
    saveLoad_->Close();
    history_->Close();
    tarot_->Close();
    modeCg_->Close();
    modeScene_->Close();
    modeSound_->Close();
    // The flow chart and affection screens would end on their own, but not before the title
    // has started under them.
    flow_->Close();
    loveStatus_->Close();
}

// The screens open with neither owner nor callback, so no task is called back when they end. The
// answer 1 says that the mode has a screen here, not that Open succeeded; a mode without one gives
// 0.
int CGameApp::ReopenExtrasScreen(int mode) {
    switch (mode) {
        case CGameMain::kCgGallery:
            modeCg_->Open(nullptr, nullptr, 1);
            return 1;
        case CGameMain::kSceneReplay:
            modeScene_->Open(nullptr, nullptr, 0);
            return 1;
        case CGameMain::kMusicMode:
            modeSound_->Open(nullptr, nullptr);
            return 1;
        case CGameMain::kTreasureCollection:
            modeRemix_->Open(nullptr, nullptr, 1);
            return 1;
        default:
            return 0;
    }
}

// Both pointers are written without a test, so neither may be null.
void CGameApp::GetReplayScene(int* page, int* scene) const {
    *page = modeScene_->m_page;
    *scene = modeScene_->m_chosen;
}

// Gives the dialog's current answer whichever question it belongs to; AnswerTo is the form that
// checks the number.
int CGameApp::QuestionAnswer() const {
    return yesNo_->m_answer;
}

// The scene object exists for the whole life of the roster, so its pointer says nothing about a
// running play; its place in the task list does.
bool CGameApp::IsSceneLinked() {
    return GetTaskList().IsLinked(scene_.get());
}

bool CGameApp::IsChoiceWaiting() {
    return scene_->Play().choices.IsOpen();
}

OptionBlock& CGameApp::SceneOptions() {
    return scene_->GetOptions();
}

namespace {

// The functions of the key table that act on a running play.
void RunPlayCommand(CGameMain& scene, const CVariableList& variables, int code) {
    CScenePlay& play = scene.Play();
    switch (code) {
        case CKeyAssign::kHideWindows:
            scene.StopSkip();
            scene.StopAuto();
            scene.ToggleWindows();
            break;
        case CKeyAssign::kFlow:
            // The flow chart stays shut while the script variable g_scene_mode is 1.
            if (variables.GetValue("g_scene_mode") != 1)
                play.OpenFlow();
            break;
        case CKeyAssign::kMap:
            // The map is a script of its own, entered only from normal play and not from a replay,
            // a demo or another extras mode.
            if (scene.GetExtrasMode() == CGameMain::kNormalPlay)
                scene.EnterSpecial("map.txt");
            break;
        case CKeyAssign::kAuto:
            play.ToggleAuto();
            break;
        case CKeyAssign::kSkip:
            play.ToggleSkip();
            break;
        case CKeyAssign::kSave:
            play.OpenSave();
            break;
        case CKeyAssign::kLoad:
            play.OpenLoad();
            break;
        case CKeyAssign::kQuickSave:
            play.AskQuickSave();
            break;
        case CKeyAssign::kQuickLoad:
            scene.QuickLoad();
            scene.RedrawWithCross();
            break;
        case CKeyAssign::kConfig:
            play.OpenConfig();
            break;
        case CKeyAssign::kHistory:
        case CKeyAssign::kHistoryUp:
            play.OpenBacklog();
            break;
        case CKeyAssign::kAffection:
            play.OpenAffection();
            break;
        default:  // the cancel, menu and panic keys act through the screens' own receivers
            break;
    }
}

}  // namespace

// Commands act when the key is released: a call with `pressed` set answers 0 and does nothing. An
// open question blocks everything, then a running demo takes the key, then codes outside 1 to
// kLastCode are dropped. From there the answer is 1, even if the command had no effect.
int CGameApp::DoCommand(int code, int pressed) {
    if (IsQuestionRunning())
        return 0;
    const bool running = IsSceneLinked();
    if (pressed)
        return 0;
    // During a demo any released key ends it, whatever its code, since this comes before the range
    // check. ReturnToTitle is called while the mode is still kDemo; the mode goes back to normal
    // play afterwards.
    if (scene_->GetExtrasMode() == CGameMain::kDemo) {
        if (scene_->GetDemoRecord() == 1) {
            scene_->EndDemo();
        } else {
            scene_->ReturnToTitle();
            scene_->SetExtrasMode(CGameMain::kNormalPlay);
        }
        return 0;
    }
    if (code < 1 || code > CKeyAssign::kLastCode)
        return 0;
    switch (code) {
        case CKeyAssign::kDecide:
        case CKeyAssign::kDecide2:
            // A click on a button of the bar is the bar's own.
            if (systemButtons_->HitTestCursor() == -1)
                scene_->RequestAdvance(0);
            break;
        case CKeyAssign::kTitle:
            scene_->Play().AskTitleReturn();
            break;
        case CKeyAssign::kQuit:
            OnQuitRequest();
            break;
        case CKeyAssign::kSurfaceViewer:
        case CKeyAssign::kSoundViewer:
        case CKeyAssign::kScriptViewer:
        case CKeyAssign::kTaskViewer: {
            // The code is turned into an index, so the four viewer codes must be consecutive and
            // in the order of this table. For example, kSoundViewer is kSurfaceViewer + 1, which
            // gives index 1 and viewerSound_. A new viewer needs its place in both.
            CDebugViewer* const viewers[] = {viewerSurf_.get(), viewerSound_.get(),
                                             viewerScript_.get(), viewerTask_.get()};
            CDebugViewer& viewer = *viewers[code - CKeyAssign::kSurfaceViewer];
            viewer.Show(viewer.IsVisible() ? 0 : 1);
            break;
        }
        case CKeyAssign::kLastChoice:
            scene_->LoadLastChoice();
            break;
        case CKeyAssign::kDisplayMode:
            ToggleFullScreen();
            break;
        case CKeyAssign::kMinimize:
            // Full screen is left before the window is minimised, and auto and skip mode stop so
            // that the story does not advance while nobody can see it.
            LeaveFullScreen();
            scene_->StopAuto();
            scene_->StopSkip();
            platform::Active().GetWindow().Minimize();
            break;
        case CKeyAssign::kVoice:
            scene_->ReplayVoices();
            break;
        default:
            // These commands need a running play. With the scene unlinked, kSave for instance does
            // nothing here, yet the function still answers 1.
            if (running)
                RunPlayCommand(*scene_, *variables_, code);
            break;
    }
    return 1;
}

int CGameApp::QuestionNumber() const {
    return yesNo_->m_asked;
}

// Gives 0 until the question `number` has been closed with an answer. With m_asked at 5, asking
// for 4 gives 0, asking for 5 gives 0 while the dialog is shown, and asking for 5 afterwards gives
// m_answer. Number 0 stands for no question and never matches.
int CGameApp::AnswerTo(int number) const {
    if (yesNo_->m_shown || number == 0 || yesNo_->m_asked != number)
        return 0;
    return yesNo_->m_answer;
}
