#pragma once
// The game's application object. Its constructor creates every manager, screen and effect of
// the game once, in a fixed order, and they live until the program ends. It reads the install
// information, opens the six archives, and runs the main loop one frame at a time until the
// player confirms quitting.

#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/qlm_app.h"
#include "game/file_source.h"
#include "game/install_info.h"

class CAlphaPlane;
class CAnimePreloadList;
class CArchiveFile;
class CConfig;
class CDIB;
class CDirectDrawSurface;
class CDrawMessage;
class CEasyLeaf;
class CEasyRain;
class CEasySnow;
class CEffectObjectManager;
class CEventCgList;
class CFlow;
class CGameErrorLog;
class CGameMain;
class CHistory;
class CImageAliasTable;
class CKeyAssign;
class CKidoku;
class CLoveStatus;
class CMessageText;
class CModeCg;
class CModeRemix;
class CModeScene;
class CModeSound;
class CMovieDxShow;
class CNamePlateTable;
class CObjectControl;
class CPanicManager;
class CSaveLoad;
class CScriptParser;
class CSnowEffect;
class CSoundManager;
class CSpriteAnime;
class CSystemButtonManager;
class CTarot;
class CTextRenderer;
class CTimeWait;
class CTitle;
class CUpdateBlind;
class CUpdateCircle;
class CUpdateCross;
class CUpdateImageBlind;
class CUpdateImageCross;
class CUpdateImageCross_Direction;
class CUpdateMaskCross;
class CUpdateNoise;
class CUpdatePattern;
class CUpdateWater;
class CVariableList;
class CViewerNumList;
class CViewerScript;
class CViewerSound;
class CViewerSurf;
class CViewerTask;
class CYesNoManager;

namespace platform {
class InstanceLock;
}
enum class SceneScreen;
struct OptionBlock;

class CGameApp : public CQLMApp {
public:
    // Archive slots.
    static constexpr int kScriptArchive = 0;      // msg.arc
    static constexpr int kPictureArchive = 1;     // gra.arc
    static constexpr int kSoundArchive = 2;       // snd.arc
    static constexpr int kDataArchive = 3;        // dat.arc
    static constexpr int kSystemArchive = 4;      // system.arc, the ".lib" layout tables
    static constexpr int kSubPictureArchive = 5;  // gra2.arc, searched after gra.arc
    static constexpr int kArchiveCount = 6;

    static constexpr int kScreenWidth = 1024;
    static constexpr int kScreenHeight = 768;
    static constexpr uint32_t kDisplayPriority = 0xFFFFFFFEu;

    CGameApp();
    ~CGameApp() override;

    // --- Start-up checks (before the window exists) ---

    // 1 when the game may start: the launcher does not run and no other instance does; this
    // instance then holds the game's lock. 0 after a box saying why not.
    int CheckSingleInstance();
    // Reads the install information from the settings store; 1, or 0 after the box saying that
    // the game is not installed.
    int ReadInstallInfo(int showBox);

    // --- The run ---

    // The game-wide receiver, before the screens see the message: keys, mouse buttons and the
    // wheel become input slots for OnInput; the close box asks the quit question (the window
    // stays); losing the focus leaves full screen. Everything else as the engine.
    int WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    // StartGame, StepFrame until it answers false, EndGame. Answers 0.
    int Main() override;
    // The game's part of start-up, with the window in place: 1, or 0 when the archives cannot
    // be had at all.
    int InitGame();
    // InitGame and the game's first screen. False when the display cannot run the game (after
    // its box); nothing further must run then.
    bool StartGame();
    // One pass of the main loop: at most one window message, both task phases and the end of
    // the frame, a 1 ms sleep, then the quit request. False when the loop ends: the quit message
    // came, or the player confirmed quitting.
    bool StepFrame();
    // After the loop: the settings-and-globals file, the countdown pictures, Shutdown.
    void EndGame();

    // 1 opens the quit question (0 clears the request).
    void RequestQuit(int request);
    // The question's type: 1 in the scene replay and the music mode, whose dialog differs, else
    // 0.
    int QuitQuestionType() const;
    int GetQuitRequest() const { return quitRequest_; }
    // The player asked to quit: 0 while a question is already up, else the quit question is
    // opened and 1.
    int OnQuitRequest();
    // The end of the game's own work: windowed again, the instance lock released, the work
    // pages released, the scene ended, the window destroyed and the quit message posted.
    int Shutdown();
    // `fullScreen` 1: full screen, wide when `kind` is 1; 0: windowed. Nothing happens when the
    // display shows that mode already.
    void SetDisplayMode(int fullScreen, int kind);
    // Plain full screen when windowed, windowed when in full screen.
    void ToggleFullScreen();
    // Frames run by StepFrame so far.
    uint64_t GetFrameCount() const { return frames_; }

    // --- Input ---

    // Input slot `slot` (CKeyAssign) pressed (1) or released (0): DoCommand with its code.
    // Virtual: the receiver's slots are checked by a game that records them.
    virtual int OnInput(int slot, int pressed);
    // Function `code` of the key table, carried out on its release (the system buttons call it
    // with their name's code). 1 when a code 1 to 30 was handled, with or without an action; 0
    // for a press, another code, while the yes/no dialog runs, and when the input ended a demo.
    int DoCommand(int code, int pressed);
    // Drops the key presses waiting in the queue: presses typed ahead while the game was busy
    // (the arrow keys of a choice, say) do not act on what a click brings up. Button releases
    // stay: a release whose press came, or will come, must arrive, or the click is lost and
    // whatever took the press stays pressed.
    void FlushInput();

    // --- Files ---

    // Opens archive slots 0 to 4 from the install information; a missing one is logged and
    // its slot stays empty. Always 1.
    int OpenArchives();
    // Opens `slot` from `path` with `key`, uncached; logs a failure. Always 1.
    int OpenArchive(int slot, const std::filesystem::path& path, std::string_view key);
    // Opens slot 5 from the install folder's "gra2.arc"; 0 (logged) when it cannot be opened.
    int OpenGra2Archive();
    // The archive of `slot` (never null for 0 to 5, opened or not); null for other slots.
    CArchiveFile* GetArchive(int slot);
    bool IsArchiveOpen(int slot) const;
    // The picture archive that holds `name`: gra.arc first, then gra2.arc; null when neither
    // does (the picture is then read from the start-up folder).
    CArchiveFile* FindPictureArchive(std::string_view name);

    // The whole file `name` of archive `slot`, unpacked, into `bytes` (emptied first). 1, or
    // 0 with `bytes` empty and a line in the error log. Every table, script, animation and
    // sound the game reads comes through here.
    int ReadArchiveFile(std::string_view name, int slot, std::vector<uint8_t>& bytes);
    int ReadFile(std::string_view name, int slot, std::vector<uint8_t>& bytes) {
        return ReadArchiveFile(name, slot, bytes);
    }
    // ReadFile of one slot, in the form the table and script readers take.
    game::ArchiveReader ReaderOf(int slot);
    // The game's error log in the form the scenario's readers take; a line without a detail
    // stands as its bare text.
    game::ErrorLog LogSink();
    // The unpacked size of the entry; 0 when absent.
    uint32_t GetFileSize(std::string_view name, int slot);
    int FileExists(std::string_view name, int slot);

    // Pictures: from `archive`, or when it is null from FindPictureArchive, or from the
    // start-up folder when neither picture archive holds the name. 1 when loaded, else 0.
    int LoadSurface(std::string_view name, CDirectDrawSurface& surface, CArchiveFile* archive);
    int LoadAlphaPlane(std::string_view name, CAlphaPlane& plane, CArchiveFile* archive);
    int LoadImage(std::string_view name, CDIB& picture, CArchiveFile* archive);
    // Grey conversion in the display's pixel format; 1.
    int Grayscale(CDirectDrawSurface& surface);

    // The install folder, ending in a separator.
    const std::filesystem::path& GetBaseFolder() const { return install_.baseFolder; }
    // The host path of the game-relative name `name` (CP932, "sys\\option.dat") below the
    // install folder; nullopt when the name would leave it or a folder on the way is missing.
    std::optional<std::filesystem::path> MakeBasePath(std::string_view name) const;
    // Creates the folder `name` below the install folder; an existing folder is no error.
    int MakeFolder(std::string_view name);

    // "movie.ini": movies on unless it says "off"; MPEG movies unless it says something else.
    int IsMovieEnabled() const;
    int IsMpgMovie() const;

    // The key table "system2.lib" and the button definitions "system1.lib" of the system
    // archive, each with a box when missing (the game goes on without them).
    int LoadKeyAssignments();
    int LoadSystemButtons();

    // Slot `slot`'s modification time as the task viewer shows it; 0 and "ファイル実行" when
    // no time was recorded (slot 5, an archive that did not open).
    int FormatArchiveDate(int slot, std::string* out) const;

    // Puts at most the first 1024 bytes of `text` (CP932, never half a character) on the
    // clipboard: 0, or -2 when there is no clipboard to be had.
    int CopyToClipboard(std::string_view text);
    // Asks the player for a file, starting in `subFolder` of the current folder (the current
    // folder itself when it has no such folder). 1 with the chosen file's path in `file` (CP932,
    // shorter than 260 bytes), or 0 when none was chosen: cancelled, no file dialog on this
    // platform, or a path too long to hand on uncut.
    int OpenFileDialog(std::string_view filter, std::string* file, std::string_view title,
                       std::string_view defaultExtension, std::string_view subFolder);
    int IsPanicActive() const;

    // --- The screens, for the folders below them ---

    // The title screen, with its intro when `intro` is 0. Virtual: the scene's return to the
    // title is checked by a game that records which start was asked for.
    virtual void StartTitle(int intro);
    // The title leaves the run for a play: its pending fade or wait no longer calls it back,
    // and its intro stops. Nothing when it does not run.
    void LeaveTitle();
    // The yes/no dialog runs, shows its question, and the answer it took last.
    bool IsQuestionRunning();
    bool IsQuestionShown() const;
    int QuestionAnswer() const;
    // Opens the yes/no dialog with `question`; 1 when it opened.
    int AskQuestion(int question);
    // The number of the question asked or answered last; each question has its own.
    int QuestionNumber() const;
    // The answer (1 yes, 3 no) to question `number` once it is no longer shown; 0 while it is,
    // and for an earlier question whose answer a later one replaced.
    int AnswerTo(int number) const;
    // Opens the screen `screen` over the scene, which becomes its owner and is started again
    // when it closes; 1 when it opened.
    int OpenSceneScreen(SceneScreen screen);
    // The forced close of every screen that may still run when a play returns to the title.
    void CloseSubScreens();
    // The end of a replay: opens again, with no owner, the extras screen that started a play
    // of extras mode `mode` (1 to 4); the scene replay on the page of its scene, the gallery and
    // the treasures from their start. 0 for any other mode.
    int ReopenExtrasScreen(int mode);
    // The page and cell the scene replay started last, counted from 0.
    void GetReplayScene(int* page, int* scene) const;

    const InstallInfo& GetInstallInfo() const { return install_; }
    // The scramble key of the ".lib" layout tables.
    const std::string& GetTableKey() const { return install_.tableKey; }

    // Two 1024 x 768 work pages for the cross fades of the screens and the scene, and the panic
    // cover's picture.
    CDirectDrawSurface& GetWorkPage() { return *workPage_; }
    CDirectDrawSurface& GetScreenCopy() { return *screenCopy_; }
    CDirectDrawSurface& GetPanicPicture() { return *panicPicture_; }

    // --- The roster ---

    CGameErrorLog& GetErrorLog() { return *errorLog_; }
    CKeyAssign& GetKeyAssign() { return *keyAssign_; }
    CTextRenderer& GetTextRenderer() { return *textRenderer_; }
    CPanicManager& GetPanic() { return *panic_; }
    CScriptParser& GetScriptParser() { return *scriptParser_; }
    CVariableList& GetVariables() { return *variables_; }
    CMessageText& GetMessageText() { return *messageText_; }
    CNamePlateTable& GetNamePlates() { return *namePlates_; }
    CObjectControl& GetObjectControl() { return *objectControl_; }
    CSystemButtonManager& GetSystemButtons() { return *systemButtons_; }
    CKidoku& GetKidoku() { return *kidoku_; }
    CDrawMessage& GetDrawMessage() { return *drawMessage_; }
    CYesNoManager& GetYesNo() { return *yesNo_; }
    CMovieDxShow& GetMovie() { return *movie_; }
    CViewerTask& GetViewerTask() { return *viewerTask_; }
    CViewerScript& GetViewerScript() { return *viewerScript_; }
    CViewerNumList& GetViewerNumList() { return *viewerNumList_; }
    CViewerSurf& GetViewerSurf() { return *viewerSurf_; }
    CViewerSound& GetViewerSound() { return *viewerSound_; }
    CSpriteAnime& GetSpriteAnime() { return *spriteAnime_; }
    // The manager through which the sound channels create their buffers; the device itself
    // belongs to the engine's manager (GetSound).
    CSoundManager& GetChannelSound() { return *channelSound_; }
    CUpdateBlind& GetUpdateBlind() { return *updateBlind_; }
    CUpdateCross& GetUpdateCross() { return *updateCross_; }
    CUpdateMaskCross& GetUpdateMaskCross() { return *updateMaskCross_; }
    CUpdateCircle& GetUpdateCircle() { return *updateCircle_; }
    CUpdateNoise& GetUpdateNoise() { return *updateNoise_; }
    CUpdatePattern& GetUpdatePattern() { return *updatePattern_; }
    CUpdateWater& GetUpdateWater() { return *updateWater_; }
    CUpdateImageBlind& GetUpdateImageBlind() { return *updateImageBlind_; }
    CUpdateImageCross& GetUpdateImageCross() { return *updateImageCross_; }
    CUpdateImageCross_Direction& GetUpdateImageCrossDirection() {
        return *updateImageCrossDirection_;
    }
    CTimeWait& GetTimeWait() { return *timeWait_; }
    CSnowEffect& GetSnowEffect() { return *snowEffect_; }
    CEasyRain& GetEasyRain() { return *easyRain_; }
    CEasySnow& GetEasySnow() { return *easySnow_; }
    CEasyLeaf& GetEasyLeaf() { return *easyLeaf_; }
    CEffectObjectManager& GetEffectObjects() { return *effectObjects_; }
    CGameMain& GetScene() { return *scene_; }
    CTitle& GetTitleScreen() { return *title_; }
    CSaveLoad& GetSaveLoad() { return *saveLoad_; }
    CConfig& GetConfig() { return *config_; }
    CHistory& GetHistory() { return *history_; }
    CTarot& GetTarot() { return *tarot_; }
    CModeSound& GetModeSound() { return *modeSound_; }
    CModeCg& GetModeCg() { return *modeCg_; }
    CModeScene& GetModeScene() { return *modeScene_; }
    CModeRemix& GetModeRemix() { return *modeRemix_; }
    CEventCgList& GetEventCgList() { return *eventCgList_; }
    CImageAliasTable& GetImageAliases() { return *imageAliases_; }
    CLoveStatus& GetLoveStatus() { return *loveStatus_; }
    CAnimePreloadList& GetAnimePreloads() { return *animePreloads_; }
    CFlow& GetFlow() { return *flow_; }

private:
    void CreateArchives();
    void DeleteArchives();
    // Opens archive `slot` from `path` with index key `key`, uncached; true when it opened.
    bool OpenSlot(int slot, const std::filesystem::path& path, std::string_view key);
    // The layout table `name` of the system archive, unscrambled; false after the box
    // `missingBox` when it cannot be read.
    bool ReadLayoutTable(const char* name, const char* missingBox, std::vector<uint8_t>& table);
    // The button definitions "system1.lib", after a box when they cannot be read.
    bool ReadButtonTable(std::vector<uint8_t>& definition);
    // Unlinks every task from the list, then deletes the roster in a fixed order.
    void DeleteRoster();
    // "text [detail]" appended to the game's error log.
    void LogFileError(std::string_view text, std::string_view detail);
    // What the receiver asks of the scene: whether it runs, whether a choice waits for the
    // player, and its options (the wheel switch, the windowed flag).
    bool IsSceneLinked();
    bool IsChoiceWaiting();
    OptionBlock& SceneOptions();
    // Windowed again, and the options say so: the game lost the focus or is minimised.
    void LeaveFullScreen();

    int quitRequest_ = 0;
    int quitQuestion_ = 0;  // the dialog's number of the quit question asked last
    std::unique_ptr<platform::InstanceLock> instanceLock_;
    int screenWidth_ = kScreenWidth;
    int screenHeight_ = kScreenHeight;
    uint64_t frames_ = 0;
    InstallInfo install_;

    std::array<std::unique_ptr<CArchiveFile>, kArchiveCount> archives_;
    std::array<bool, kArchiveCount> archiveOpen_{};
    // Modification times of slots 0 to 4 when they were opened.
    std::array<std::optional<std::time_t>, 5> archiveTimes_;

    std::unique_ptr<CGameErrorLog> errorLog_;
    std::unique_ptr<CKeyAssign> keyAssign_;
    std::unique_ptr<CTextRenderer> textRenderer_;
    std::unique_ptr<CPanicManager> panic_;
    std::unique_ptr<CScriptParser> scriptParser_;
    std::unique_ptr<CVariableList> variables_;
    std::unique_ptr<CMessageText> messageText_;
    std::unique_ptr<CNamePlateTable> namePlates_;
    std::unique_ptr<CObjectControl> objectControl_;
    std::unique_ptr<CSystemButtonManager> systemButtons_;
    std::unique_ptr<CKidoku> kidoku_;
    std::unique_ptr<CDrawMessage> drawMessage_;
    std::unique_ptr<CYesNoManager> yesNo_;
    std::unique_ptr<CMovieDxShow> movie_;
    std::unique_ptr<CViewerTask> viewerTask_;
    std::unique_ptr<CViewerScript> viewerScript_;
    std::unique_ptr<CViewerNumList> viewerNumList_;
    std::unique_ptr<CViewerSurf> viewerSurf_;
    std::unique_ptr<CViewerSound> viewerSound_;
    std::unique_ptr<CSpriteAnime> spriteAnime_;
    std::unique_ptr<CSoundManager> channelSound_;
    std::unique_ptr<CUpdateBlind> updateBlind_;
    std::unique_ptr<CUpdateCross> updateCross_;
    std::unique_ptr<CUpdateMaskCross> updateMaskCross_;
    std::unique_ptr<CUpdateCircle> updateCircle_;
    std::unique_ptr<CUpdateNoise> updateNoise_;
    std::unique_ptr<CUpdatePattern> updatePattern_;
    std::unique_ptr<CUpdateWater> updateWater_;
    std::unique_ptr<CUpdateImageBlind> updateImageBlind_;
    std::unique_ptr<CUpdateImageCross> updateImageCross_;
    std::unique_ptr<CUpdateImageCross_Direction> updateImageCrossDirection_;
    std::unique_ptr<CTimeWait> timeWait_;
    std::unique_ptr<CSnowEffect> snowEffect_;
    std::unique_ptr<CEasyRain> easyRain_;
    std::unique_ptr<CEasySnow> easySnow_;
    std::unique_ptr<CEasyLeaf> easyLeaf_;
    std::unique_ptr<CEffectObjectManager> effectObjects_;
    std::unique_ptr<CGameMain> scene_;
    std::unique_ptr<CTitle> title_;
    std::unique_ptr<CSaveLoad> saveLoad_;
    std::unique_ptr<CConfig> config_;
    std::unique_ptr<CHistory> history_;
    std::unique_ptr<CTarot> tarot_;
    std::unique_ptr<CModeSound> modeSound_;
    std::unique_ptr<CModeCg> modeCg_;
    std::unique_ptr<CModeScene> modeScene_;
    std::unique_ptr<CModeRemix> modeRemix_;
    std::unique_ptr<CEventCgList> eventCgList_;
    std::unique_ptr<CImageAliasTable> imageAliases_;
    std::unique_ptr<CLoveStatus> loveStatus_;
    std::unique_ptr<CDirectDrawSurface> workPage_;
    std::unique_ptr<CDirectDrawSurface> screenCopy_;
    std::unique_ptr<CDirectDrawSurface> panicPicture_;
    std::unique_ptr<CAnimePreloadList> animePreloads_;
    std::unique_ptr<CFlow> flow_;
};

// The one game application, set while it exists.
extern CGameApp* g_pGameApp;
