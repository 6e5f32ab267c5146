// Saved games of the play: the state captured into a save record and written to "save\", and a
// record read, checked whole and only then put in the place of the running play.

#include <ctime>
#include <string>

#include "game/file_source.h"
#include "game/game_utils.h"
#include "game/kidoku.h"
#include "game/option_block.h"
#include "game/system_data.h"
#include "game/variable_list.h"
#include "platform/files.h"
#include "platform/text.h"
#include "presentation/message_text.h"
#include "presentation/movie_player.h"
#include "scene/choice_commands.h"
#include "scene/image_commands.h"
#include "scene/object_surface.h"
#include "scene/save_data.h"
#include "scene/scene_play.h"
#include "velmora_scene/scene_texts.h"

namespace {

// Capture and restore mirror each other around one SaveRecord: CaptureSave copies the components'
// fields into it, and ApplySave puts them back in an order the components depend on. Loading runs
// in two stages, so a refused file leaves the running play alone: FindSaveFault fills a scratch
// record and tests it, and ApplySave runs only on a record that passed. Pictures, sounds and
// movies are saved by name and loaded again on restore, since the record holds no pixels or
// samples of them. Globals take another route, through the settings file, which is written before
// both a save and a restore.
constexpr char kSaveFolder[] = "save";
constexpr char kSelectionSave[] = "save_sel.sav";
constexpr char kDateVariable[] = "DATE";
constexpr char kAnimationExtension[] = "csv";

// The nine fields keep the order and the bases of std::tm: the month counts from 0 and the year
// from 1900, so March 2024 is stored as 2 and 124.
std::array<int32_t, save_data::kTimeFields> LocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return {t.tm_sec,  t.tm_min,  t.tm_hour, t.tm_mday, t.tm_mon,
            t.tm_year, t.tm_wday, t.tm_yday, t.tm_isdst};
}

// A slot without a surface gets no picture name, zoom or cell animation state; its placement and
// flags are still recorded, so slot numbers stay the same after a load.
save_data::SavedSlot CaptureSlot(ImageSlot& slot) {
    save_data::SavedSlot s;
    if (slot.surface) {
        platform::CopyBounded(s.name, slot.surface->GetName());
        s.zoom = slot.surface->GetZoom();
        s.eye = slot.surface->GetCellAnimeState();
    }
    s.composition = slot.composition;
    s.composed = slot.composed;
    s.visible = slot.visible;
    s.used = slot.used;
    s.kind = slot.kind;
    s.x = slot.x;
    s.y = slot.y;
    s.z = slot.z;
    return s;
}

// A saved movie is restarted from "movie\" only, and only under a plain file name there.
bool IsSavedMoviePath(std::string_view path) {
    constexpr std::string_view kMovieFolder = "movie\\";
    if (path.empty())
        return true;
    if (path.size() <= kMovieFolder.size() ||
        !platform::EqualsNoCase(path.substr(0, kMovieFolder.size()), kMovieFolder))
        return false;
    return save_data::IsPlainSaveName(path.substr(kMovieFolder.size()));
}

}  // namespace

// Reads the components without changing the play. A field added here also needs its counterpart in
// ApplySave, or it is saved but lost on load.
save_data::SaveRecord CScenePlay::CaptureSave() {
    save_data::SaveRecord r;
    r.time = LocalTime();
    r.excerpt = save_data::MakeExcerpt(windows.CurrentBlock());
    r.script = script.State().fileName;
    platform::CopyBounded(r.title, windows.Title());
    r.lastTarot = choices.lastTarot;
    r.position = script.Position();
    r.calls = script.State().calls;
    r.listActive = choices.listActive;
    r.cursor = choices.cursor;
    r.choices = choices.records;
    r.hitMap = choices.hitMapName;
    r.mask = choices.mask;
    r.maskActive = choices.maskActive;
    r.currentWindow = windows.Current();
    for (int n = 0; n < CSceneWindows::kWindowCount; ++n)
        r.windows[static_cast<size_t>(n)] = *windows.GetWindowBlock(n);
    r.choiceList = windows.ChoiceBlock();
    // Slots and zooms are stored in index order with no index of their own: the place in the list
    // is the number, and ApplySave creates as many as the list holds.
    for (int n = 0; n < slots.Count(); ++n)
        r.slots.push_back(CaptureSlot(*slots.Get(n)));
    for (int n = 0; n < zooms.Count(); ++n) {
        const ZoomObject& zoom = *zooms.Get(n);
        r.zooms.push_back(
            {zoom.composition, zoom.flag, zoom.visible, zoom.used, zoom.dst, zoom.src});
    }
    for (int n = 0; n < CSceneSound::kChannelCount; ++n)
        r.channels[static_cast<size_t>(n)] = sound.Record(n);
    r.weather = weather;
    // The whole variable table is copied, whatever the names; globals are sorted out on load,
    // where ApplySave passes over them.
    r.nums.assign(variables_.Nums().begin(), variables_.Nums().end());
    r.strs.assign(variables_.Strs().begin(), variables_.Strs().end());
    r.barShown = advance.barShown;
    r.saveRunPending = advance.saveRunPending;
    r.movie = movie;
    return r;
}

int CScenePlay::WriteSave(std::string_view name, std::span<const uint8_t> thumbnail) {
    // The name is tested before a path is built from it, and both refusals come before the
    // settings file is touched.
    if (GetExtrasMode() != CSceneExtras::kNormalPlay || !save_data::IsPlainSaveName(name))
        return 0;
    // The globals and settings go to their own file first: no save holds them.
    systemData_->WriteSystemData(services_.baseFolder, CSystemData::kFileName, services_.log);
    save_data::SaveRecord record = CaptureSave();
    record.thumbnail.assign(thumbnail.begin(), thumbnail.end());
    // The answer depends on this file alone: a failed write of the settings above does not stop
    // the save.
    if (game::WritePlayerFile(services_.baseFolder, kSaveFolder, name, save_data::Write(record)))
        return 1;
    if (services_.log)
        services_.log(scene_texts::kSaveWriteFailed, name);
    return 0;
}

// The shared front half of CheckSave and ReadSave. A wrong mode, a name that is not plain and a
// file that cannot be read are refused without a log line; a fault in the bytes is logged by
// CheckSaveBytes.
bool CScenePlay::ReadSoundSave(std::string_view name, save_data::SaveRecord& record) {
    if (GetExtrasMode() != CSceneExtras::kNormalPlay || !save_data::IsPlainSaveName(name))
        return false;
    std::vector<uint8_t> bytes;
    if (!game::ReadPlayerFile(services_.baseFolder, kSaveFolder, name, bytes))
        return false;
    return CheckSaveBytes(bytes, record, name);
}

int CScenePlay::CheckSave(std::string_view name) {
    const auto record = std::make_unique<save_data::SaveRecord>();
    return ReadSoundSave(name, *record) ? 1 : 0;
}

// The file is read into a scratch record first, so nothing of the play has changed when the check
// refuses it. The selection save is deleted only after the restore, so a refused load keeps it.
int CScenePlay::ReadSave(std::string_view name) {
    const auto record = std::make_unique<save_data::SaveRecord>();
    if (!ReadSoundSave(name, *record))
        return 0;
    ApplySave(*record);
    // "save_sel.sav" stands for the last choice only while no other save replaced the play.
    if (name != kSelectionSave && services_.host)
        services_.host->DeleteSave(kSelectionSave);
    return 1;
}

// Tests the name and the record's format only. The script, call stack and movie checks of
// FindSaveFault are left to the load, and the extras mode does not matter here.
int CScenePlay::ReadSaveSummary(std::string_view name, save_data::SaveRecord& record) const {
    std::vector<uint8_t> bytes;
    std::string fault;
    return save_data::IsPlainSaveName(name) &&
                   game::ReadPlayerFile(services_.baseFolder, kSaveFolder, name, bytes) &&
                   save_data::Read(bytes, record, fault)
               ? 1
               : 0;
}

// The tests run from the format outwards, because the later ones use fields that Read has filled.
// The first fault found is returned as a short word for the log, and `record` may already be
// filled when one is returned.
std::string CScenePlay::FindSaveFault(std::span<const uint8_t> bytes,
                                      save_data::SaveRecord& record) const {
    std::string fault;
    if (!save_data::Read(bytes, record, fault))
        return fault;
    if (!CScriptParser::IsValidCallStack(record.calls))
        return "call stack";
    // The script must be there and hold the position, or the play could not go on from it.
    std::vector<uint8_t> scriptText;
    // The position may equal the script's length but not pass it: with 500 bytes, 500 is accepted
    // and 501 refused. A negative position turns into a huge size_t in the cast and is refused by
    // the same comparison.
    if (!services_.readScript ||
        !services_.readScript(platform::FieldText(record.script), scriptText) ||
        static_cast<size_t>(record.position) > scriptText.size())
        return "script";
    if (!IsSavedMoviePath(platform::FieldText(record.movie.path)))
        return "movie";
    return {};
}

bool CScenePlay::CheckSaveBytes(std::span<const uint8_t> bytes, save_data::SaveRecord& record,
                                std::string_view name) const {
    const std::string fault = FindSaveFault(bytes, record);
    if (fault.empty())
        return true;
    // The log text joins the two, as in "save01.sav: script".
    if (services_.log)
        services_.log(scene_texts::kSaveBroken, std::string(name) + ": " + fault);
    return false;
}

// Works on bytes already in memory, so the mode and name tests of ReadSoundSave do not apply, and
// the selection save stays where it is.
int CScenePlay::LoadSaveBytes(std::span<const uint8_t> bytes, save_data::SaveRecord& record,
                              std::string_view name) {
    if (!CheckSaveBytes(bytes, record, name))
        return 0;
    ApplySave(record);
    return 1;
}

// Expects a record that passed FindSaveFault: nothing is checked again and there is no way back
// once the play is released. The order matters throughout: InitPlay resets the components first,
// and the saved values are then laid over its result.
void CScenePlay::ApplySave(const save_data::SaveRecord& r) {
    StopSkip();
    StopAuto();
    // The current globals go to disk before anything is replaced. The result is kept because the
    // file is read back at the end only if this write succeeded.
    const bool optionsWritten =
        systemData_->WriteSystemData(services_.baseFolder, CSystemData::kFileName, services_.log) ==
        1;
    slots.Release();
    zooms.Release();
    InitPlay(platform::FieldText(r.script));
    // InitPlay leaves the script at its start with fresh state, so the position and the call stack
    // can only be set after it.
    script.SetPosition(r.position);
    script.State().calls = r.calls;

    choices.listActive = r.listActive;
    choices.cursor = r.cursor;
    choices.records = r.choices;
    windows.SetTitle(platform::FieldText(r.title));
    choices.lastTarot = r.lastTarot;
    choices.hitMapName = r.hitMap;
    choices.mask = r.mask;
    choices.maskActive = r.maskActive;
    choices.SetHitMap(platform::FieldText(r.hitMap));
    for (int n = 0; n < CSceneChoices::kMaskEntries; ++n) {
        const MaskChoiceEntry& entry = r.mask[static_cast<size_t>(n)];
        // Entries without a hover picture have nothing to load; their other fields already came
        // over with the mask copied above.
        if (!platform::FieldText(entry.hover).empty())
            choices.SetMaskChoicePicture(n, platform::FieldText(entry.hover), entry.hoverX,
                                         entry.hoverY);
    }

    for (int n = 0; n < CSceneWindows::kWindowCount; ++n) {
        MessageBuffer& block = *windows.GetWindowBlock(n);
        block = r.windows[static_cast<size_t>(n)];
        // Each window is made current in turn because the font state and the drawing calls below
        // take no window number. The saved current window is put back after the loop.
        windows.SetCurrent(n);
        const std::string_view picture = platform::FieldText(block.font.pictureName);
        if (!picture.empty())
            windows.LoadWindowPicture(n, picture);
        windows.ApplyFontState();
        if (CMessageText* text = windows.Engine())
            text->Layout(block);
        windows.Render(0);
    }
    windows.ChoiceBlock() = r.choiceList;
    if (CMessageText* text = windows.Engine())
        text->Layout(windows.ChoiceBlock());
    // Comes after the choice block's layout and the restored records, since the rows' texts are
    // drawn from them.
    if (choices.listActive)
        choice_commands::DrawChoiceTexts(choices, windows.Engine());
    windows.SetCurrent(r.currentWindow);
    windows.ApplyFontState();
    // The name box shows the speaker of the window the text goes on in.
    windows.SetSpeaker(std::string(windows.Speaker(r.currentWindow)));

    slots.Create(static_cast<int>(r.slots.size()));
    // Depths are collected here and handed over together once every slot is filled, instead of
    // being set slot by slot.
    std::vector<int> z;
    for (size_t n = 0; n < r.slots.size(); ++n) {
        const save_data::SavedSlot& s = r.slots[n];
        ImageSlot* slot = slots.Get(static_cast<int>(n));
        const CObjectControl& control = slots.Control();
        const std::string_view picture = platform::FieldText(s.name);
        // One name field serves both kinds of picture, and the extension decides: a name ending in
        // ".csv" is loaded as an animation, another non-empty one as an image.
        if (game::HasExtension(picture, kAnimationExtension)) {
            control.LoadAnimation(slot, picture);
            slots.sceneChanged = 1;
        } else if (!picture.empty()) {
            control.LoadImage(slot, picture);
        }
        control.SetZoom(slot, s.zoom);
        slot->composition = s.composition;
        slot->composed = s.composed;
        slot->used = s.used;
        slot->kind = s.kind;
        slot->x = s.x;
        slot->y = s.y;
        if (s.eye.on)
            control.StartCellAnime(slot, platform::FieldText(s.eye.file), s.eye.x, s.eye.y);
        else
            control.StopCellAnime(slot);
        control.SetVisible(slot, s.visible);
        // The composition was stored in the slot above, and the picture is loaded by now; both
        // have to be in place before it is applied.
        if (s.composed)
            control.ApplyComposition(slot, slot->composition);
        z.push_back(s.z);
    }
    slots.ApplySavedZ(z);
    // The scene shows what was saved from its first frame on, not the picture the play had
    // before (or nothing, after the title): the slots stand still until a command moves them.
    composer.ComposeSlots(surfaces.dst);

    zooms.Create(static_cast<int>(r.zooms.size()));
    for (size_t n = 0; n < r.zooms.size(); ++n) {
        const save_data::SavedZoom& s = r.zooms[n];
        ZoomObject& zoom = *zooms.Get(static_cast<int>(n));
        zoom.composition = s.composition;
        zoom.flag = s.flag;
        zoom.used = s.used;
        zoom.dst = s.dst;
        zoom.src = s.src;
        zooms.Control().SetVisible(&zoom, s.visible);
    }

    RestoreChannels(r.channels);

    weather = r.weather;
    // Only the play's own variables come from a save, by name and clamped to today's table;
    // the globals are those of the settings file.
    for (const NumVariable& v : r.nums) {
        const std::string_view n = platform::FieldText(v.name);
        // Saves carry the globals' old values too. Skipping them keeps, for example, something
        // unlocked after the save was made from being taken back by loading it.
        if (!CVariableList::IsGlobalName(n))
            variables_.SetValue(n, v.value);
    }
    for (const StrVariable& v : r.strs) {
        const std::string_view n = platform::FieldText(v.name);
        if (!CVariableList::IsGlobalName(n))
            variables_.SetString(n, platform::FieldText(v.value));
    }
    // Flags from the file are brought to 0 or 1, since the bar's visibility below is tested with
    // == 1: a stored 5 becomes 1 and shows the bar.
    advance.barShown = r.barShown != 0 ? 1 : 0;
    advance.saveRunPending = r.saveRunPending != 0 ? 1 : 0;
    if (services_.host)
        services_.host->SetBarButtonVisible(advance.barShown == 1);
    RestoreMovieAndWeather(r.movie);

    // The key wait is not part of a save, so the script runs on from the restored position without
    // waiting for a click first.
    advance.keyWait = 0;
    if (services_.readFlags)
        services_.readFlags->SetLinePosition(script.FileName(), script.Position());
    // An older settings file must not undo the globals this load kept.
    if (optionsWritten)
        systemData_->ReadSystemData(services_.baseFolder, CSystemData::kFileName, services_.log);
}

// The record is put back even for a channel without a file, so that a later save captures the same
// state. Reset comes first, so the earlier play's sound does not carry over into the new settings.
void CScenePlay::RestoreChannels(
    const std::array<SoundChannelRecord, CSceneSound::kChannelCount>& records) {
    for (int n = 0; n < CSceneSound::kChannelCount; ++n) {
        const SoundChannelRecord& r = records[static_cast<size_t>(n)];
        CSoundProcess& channel = sound.Channel(n);
        channel.Reset();
        sound.Record(n) = r;
        const std::string_view file = platform::FieldText(r.file);
        if (file.empty())
            continue;
        channel.LoadStream(file);
        sound.ApplyVolumes();
        channel.SetLoopFlag(r.loop);
        channel.SetMuteB(r.mute);
        channel.SetVolumeC(r.volume);
        channel.SetPan(r.pan);
        // A sound that does not loop was a moment of the scene, over by now.
        if (!r.loop)
            continue;
        if (r.loopPoint != 0)
            channel.SetLoopPoint(1, static_cast<uint32_t>(r.loopPoint));
        // A paused channel is started and then toggled, because the pause needs a started sound to
        // act on. With neither flag set, the stream stays loaded but silent.
        if (r.playing || r.paused)
            channel.Play(1);
        if (r.paused)
            channel.TogglePause();
        if (r.silenced)
            channel.MarkFadedOut();
    }
    // Inside the loop, volumes were applied while later channels still held the earlier play's
    // records; this pass runs with the complete set.
    sound.ApplyVolumes();
}

// Runs after the title, the variables and the weather record are restored: the bar's date is read
// from the variable table, and the effects below start from `weather`.
void CScenePlay::RestoreMovieAndWeather(const MovieRecord& saved) {
    movie = saved;
    SceneHost* host = services_.host;
    if (host) {
        std::array<char, 256> date{};
        variables_.GetString(kDateVariable, date);
        host->SetBarTexts(windows.Title(), platform::FieldText(date));
    }
    ImageHost* images = services_.imageHost;
    if (!images)
        return;
    if (CMovieDxShow* player = images->Movie()) {
        // Only a looping movie is started again, from its beginning. As its loop flag is set,
        // IsMovieBlocking stays false and the script goes on while it plays. Otherwise the player
        // is stopped and the record cleared, so the next save names no movie.
        if (movie.loop) {
            player->m_loop = 1;
            const std::string_view still = platform::FieldText(movie.still);
            if (!still.empty())
                player->LoadStill(still);
            // The scene shows the movie, or its still when it does not play (movies off).
            advance.movieActive = 1;
            if (player->PlayEx(platform::FieldText(movie.path), 0, &surfaces.work[2]) == 1) {
                player->Update();  // the first frame is ready for the scene's next drawing
                if (movie.paused)
                    player->StopStream();
            }
        } else {
            player->Stop(0);
            movie = MovieRecord{};
        }
    }
    WeatherEffects effects = images->Weather();
    using image_commands::Weather;
    for (Weather kind : {Weather::kRain, Weather::kSnow, Weather::kLeaf})
        image_commands::ApplyWeather(kind, weather, effects, true);
}
