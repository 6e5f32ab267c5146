/*
 * Lets the script set up and start three kinds of decision. For the choice list, SltAdd fills
 * records, and a run command then draws their texts, builds the list's message buffer from them
 * and arms the cursor and any countdown. Mask choices and tarot cards are passed on to the scene's
 * choices, and their own run commands start them. Setup commands let the script go on; a run
 * command answers with a code that makes it wait, except when a list has nothing to show.
 */
#include "scene/choice_commands.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "game/kidoku.h"
#include "game/option_block.h"
#include "platform/backend.h"
#include "platform/text.h"
#include "presentation/message_text.h"
#include "scene/command_table.h"
#include "scene/scene_advance.h"
#include "scene/scene_choices.h"
#include "scene/scene_context.h"
#include "scene/scene_script.h"
#include "scene/scene_windows.h"

namespace {

using command_args::IsScriptFileName;
using command_args::Number;

// These are the handlers' answers to the caller of CommandSet::Exec. Exec also answers 0 for a tag
// without a handler, so an unknown tag and a finished setup command look the same.
constexpr int kKeepGoing = 0;
constexpr int kShowChoices = 3;
constexpr int kHoldScript = 4;
constexpr int kChoiceTextSize = 24;
constexpr int kScreenWidth = 1024;
// A choice text appended to the list that was taken before: in the read colour.
constexpr int kReadRed = 0, kReadGreen = 255, kReadBlue = 255;
constexpr int kChoiceTextLimit = 260;
constexpr uint32_t kCountdown3Ms = 3000;
constexpr uint32_t kCountdown5Ms = 5000;

// Strictly smaller, so one byte stays free for the terminating zero: a 32-byte field takes at most
// 31 bytes.
bool Fits(std::string_view text, size_t field) {
    return text.size() < field;
}

// SltAdd row, label, text | row, file, label, text.
int SltAdd(SceneContext& ctx, const TagArgs& args) {
    const int row = Number(ctx, args[0]);
    if (row < 0 || row >= CSceneChoices::kRowCount)
        return kKeepGoing;
    // The fourth argument decides the form. With it empty, the second and third are label and
    // text, and the file stays empty.
    const bool withFile = !args[3].empty();
    const std::string_view file = withFile ? args[1] : std::string_view{};
    const std::string_view label = withFile ? args[2] : args[1];
    const std::string_view text = withFile ? args[3] : args[2];
    ChoiceRecord& record = ctx.choices.records[row];
    // A file or label that does not fit refuses the whole choice, since a cut one would name
    // another target. The test comes before the record is touched, so the row keeps its earlier
    // choice. The text is only shown, so it may be cut.
    if (!Fits(file, record.file.size()) || !Fits(label, record.label.size()))
        return kKeepGoing;
    // Emptied first, so that a row used before does not keep its old read state when there are no
    // read flags.
    record = ChoiceRecord{};
    record.active = 1;
    platform::CopyBounded(record.file, file);
    platform::CopyBounded(record.label, label);
    platform::CopyBounded(record.text, text);
    if (CKidoku* flags = ctx.script.ReadFlags()) {
        // The number that is looked up is the one marked when the choice is taken.
        record.readFlag = flags->CurrentChoice();
        record.read = flags->IsChoiceRead();
        // The next SltAdd gets a number of its own. A choice refused above returns before this and
        // uses up no number.
        flags->NextChoice();
    }
    return kKeepGoing;
}

// SltDel [row]: one record, or all five.
int SltDel(SceneContext& ctx, const TagArgs& args) {
    if (args[0].empty()) {
        ctx.choices.records = {};
    } else {
        const int row = Number(ctx, args[0]);
        if (row >= 0 && row < CSceneChoices::kRowCount)
            ctx.choices.records[row] = ChoiceRecord{};
    }
    // The built list goes even when one record is deleted or the row is out of range; the next run
    // command builds it again from the records left.
    ctx.windows.ChoiceBlock().Clear();
    return kKeepGoing;
}

// Draws the active records' texts and fills the choice list's buffer; the number of rows.
int BuildChoiceList(SceneContext& ctx) {
    CSceneChoices& choices = ctx.choices;
    MessageBuffer& list = ctx.windows.ChoiceBlock();
    list.Clear();
    CMessageText* text = ctx.windows.Engine();
    // Called before the null test because it also clears the old texts from the surface when there
    // is no engine.
    choice_commands::DrawChoiceTexts(choices, text);
    if (!text)
        return 0;
    int rows = 0;
    for (int n = 0; n < CSceneChoices::kRowCount; ++n) {
        const ChoiceRecord& record = choices.records[n];
        if (!record.active)
            continue;
        const std::string_view line = platform::FieldText(record.text);
        // The choice is numbered by its record, not by its place on the screen. With only records
        // 0 and 2 active, the choices are 0 and 2, while their texts are drawn at places 0 and 1.
        text->BeginChoice(list, n, -1);
        const auto append = [&](std::string_view piece) {
            if (record.read) {
                text->AppendText(list, piece, kChoiceTextLimit, kChoiceTextSize, kReadRed,
                                 kReadGreen, kReadBlue);
            } else {
                text->Append(list, piece, kChoiceTextLimit);
            }
        };
        append(line);
        append("\r");
        text->EndChoice(list, n, -1);
        text->SetChoiceText(list, n, line);
        ++rows;
    }
    text->Append(list, "\r", kChoiceTextLimit);
    return rows;
}

}  // namespace

namespace choice_commands {

void DrawChoiceTexts(CSceneChoices& choices, CMessageText* engine) {
    CDirectDrawSurface& surface = choices.TextSurface();
    if (surface.GetDDSurface()) {
        // Colour and alpha are held separately, so both are cleared; otherwise the texts of an
        // earlier list would stay in one of them.
        surface.Fill(0, 0, 0);
        surface.GetAlphaPlane()->Fill(0);
    }
    if (!engine)
        return;
    CMessageText& text = *engine;
    // A copy of the face, set again after each text, so that a change made while drawing one text
    // does not carry over to the next.
    const std::string face(text.GetFace());
    int rows = 0;
    for (const ChoiceRecord& record : choices.records) {
        if (!record.active)
            continue;
        // A text of 20 bytes counts as 10 characters or 240 pixels and starts at x 392. From 43
        // characters on, the width passes 1024 and the text starts at 0.
        const std::string_view line = platform::FieldText(record.text);
        // Centred as if every character were full-width and 24 pixels wide.
        const int x =
            std::max((kScreenWidth - static_cast<int>(line.size() / 2) * kChoiceTextSize) / 2, 0);
        text.DrawPlain(line, surface, x, CSceneChoices::RowTextY(rows) + 2);
        text.SetFace(face);
        ++rows;
    }
}

}  // namespace choice_commands

namespace {

// SltRun, and SltRunCD3 / SltRunCD5 with their timeout ([file,] label) and seconds.
int RunChoices(SceneContext& ctx, const TagArgs& args, uint32_t countdownMs) {
    CSceneChoices& choices = ctx.choices;
    // Built apart and stored only once the list is known to have rows. A plain SltRun stores it
    // inactive, which also ends a countdown left by an earlier list.
    ChoiceCountdown countdown;
    if (countdownMs != 0) {
        const bool withFile = !args[1].empty();
        const std::string_view file = withFile ? args[0] : std::string_view{};
        const std::string_view label = withFile ? args[1] : args[0];
        if (!Fits(file, countdown.file.size()) || !Fits(label, countdown.label.size()))
            return kKeepGoing;
        platform::CopyBounded(countdown.file, file);
        platform::CopyBounded(countdown.label, label);
        countdown.active = 1;
        // The deadline is fixed before the list is built, so the time spent on layout and drawing
        // counts against the player's three or five seconds.
        countdown.deadline = platform::Active().GetClock().NowMs() + countdownMs;
    }
    // With no active record or no text engine the script goes on, as it would otherwise wait for a
    // pick that cannot be made. The choice state set below is left as it was.
    if (BuildChoiceList(ctx) == 0)
        return kKeepGoing;
    MessageBuffer& list = ctx.windows.ChoiceBlock();
    const MessageBuffer& window = ctx.windows.CurrentBlock();
    list.windowX = window.windowX;
    list.windowY = window.windowY;
    choices.listActive = 1;
    // Taken from the last known mouse position, so a choice already under the pointer can be
    // selected before the mouse moves.
    choices.cursor = choices.HitChoice(ctx.advance.mouseX, ctx.advance.mouseY);
    choices.countdown = countdown;
    // Skip resumes after the pick only when it ran as this list was shown and the player lets
    // it run through choices.
    choices.resumeSkip = ctx.options.stopSkipAtChoices == 0 && ctx.options.skipMode != 0 ? 1 : 0;
    return kShowChoices;
}

int SltRun(SceneContext& ctx, const TagArgs& args) {
    return RunChoices(ctx, args, 0);
}

int SltRunCD3(SceneContext& ctx, const TagArgs& args) {
    return RunChoices(ctx, args, kCountdown3Ms);
}

int SltRunCD5(SceneContext& ctx, const TagArgs& args) {
    return RunChoices(ctx, args, kCountdown5Ms);
}

int SltMaskHitSet(SceneContext& ctx, const TagArgs& args) {
    ctx.choices.SetHitMap(args[0]);
    return kKeepGoing;
}

int SltMaskOverSet(SceneContext& ctx, const TagArgs& args) {
    ctx.choices.SetMaskChoicePicture(Number(ctx, args[0]), args[1], 0, 0);
    return kKeepGoing;
}

int SltMaskDel(SceneContext& ctx, const TagArgs& args) {
    // A missing entry is passed on as -1 and is not evaluated as a number.
    ctx.choices.ClearMaskChoice(args[0].empty() ? -1 : Number(ctx, args[0]));
    return kKeepGoing;
}

// SltMaskAdd entry, [file,] label, red, green, blue.
int SltMaskAdd(SceneContext& ctx, const TagArgs& args) {
    const int entry = Number(ctx, args[0]);
    // Here the .txt extension of the second argument decides the form, not the number of
    // arguments. Without a file, the label takes its place and the colours move down by one.
    if (IsScriptFileName(args[1])) {
        ctx.choices.AddMaskChoice(entry, args[1], args[2], Number(ctx, args[3]),
                                  Number(ctx, args[4]), Number(ctx, args[5]));
    } else {
        ctx.choices.AddMaskChoice(entry, args[1], {}, Number(ctx, args[2]), Number(ctx, args[3]),
                                  Number(ctx, args[4]));
    }
    return kKeepGoing;
}

int SltMaskRun(SceneContext& ctx, const TagArgs&) {
    ctx.choices.maskActive = 1;
    return kHoldScript;
}

// TarotAdd card, picture, value, [file,] label.
int TarotAdd(SceneContext& ctx, const TagArgs& args) {
    const bool withFile = !args[4].empty();
    // The fourth and fifth arguments go on in script order: file and label, or a lone label
    // followed by an empty text, as in SltMaskAdd.
    ctx.choices.AddTarotCard(Number(ctx, args[0]), args[3], withFile ? args[4] : std::string_view{},
                             args[1], Number(ctx, args[2]));
    return kKeepGoing;
}

int TarotDel(SceneContext& ctx, const TagArgs&) {
    ctx.choices.ClearTarotCard(-1);
    return kKeepGoing;
}

int TarotRun(SceneContext& ctx, const TagArgs&) {
    ctx.play.RunTarot();
    return kShowChoices;
}

}  // namespace

// Setting a command again replaces its handler, so a later registration of the same command wins.
void RegisterChoiceCommands(CommandSet& commands) {
    commands.Set(Command::SltAdd, SltAdd);
    commands.Set(Command::SltDel, SltDel);
    commands.Set(Command::SltRun, SltRun);
    commands.Set(Command::SltRunCD3, SltRunCD3);
    commands.Set(Command::SltRunCD5, SltRunCD5);
    commands.Set(Command::SltMaskHitSet, SltMaskHitSet);
    commands.Set(Command::SltMaskOverSet, SltMaskOverSet);
    commands.Set(Command::SltMaskDel, SltMaskDel);
    commands.Set(Command::SltMaskAdd, SltMaskAdd);
    commands.Set(Command::SltMaskRun, SltMaskRun);
    commands.Set(Command::TarotAdd, TarotAdd);
    commands.Set(Command::TarotDel, TarotDel);
    commands.Set(Command::TarotRun, TarotRun);
}
