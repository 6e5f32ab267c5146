/*
 * Carries out the script's picture commands: each handler turns the text arguments of a tag into
 * changes of the image slots, zoom windows, weather record or movie held by the scene context, and
 * answers a result code. RegisterImageCommands binds the handlers to the command table. Changes
 * over time are started as tweens or shakes on the object, and the handler answers through
 * WaitForEffect. Update composes the slots into the destination surface and asks the host for a
 * transition to the new picture. Weather and movie settings are kept in records of their own as
 * well as passed to the running effect or player.
 */
#include "scene/image_commands.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/blit/blitters.h"
#include "engine/direct_draw_surface.h"
#include "game/event_cg_list.h"
#include "game/game_utils.h"
#include "game/image_alias_table.h"
#include "game/system_data.h"
#include "game/variable_list.h"
#include "platform/files.h"
#include "platform/text.h"
#include "presentation/movie_player.h"
#include "presentation/weather.h"
#include "scene/command_table.h"
#include "scene/object_surface.h"
#include "scene/scene_advance.h"
#include "scene/scene_composer.h"
#include "scene/scene_context.h"
#include "scene/scene_slots.h"
#include "scene/scene_surfaces.h"
#include "scene/scene_zooms.h"
#include "velmora_scene/scene_texts.h"

namespace {

using command_args::FramesToMs;
using command_args::IsInstant;
using command_args::IsKeep;
using command_args::IsOn;
using command_args::Number;
using command_args::WaitForEffect;

// Update answers kResultStop on every path, ImageMovieLoad answers kResultMovie on every path, and
// ImageMove answers kResultNoSlot for a missing slot. The other handlers answer 0 or the result of
// WaitForEffect.
constexpr int kResultStop = 2;
constexpr int kResultMovie = 6;
constexpr int kResultNoSlot = 7;
// Replaces the time given by the script whenever the Water transition is chosen.
constexpr uint32_t kWaterMs = 3000;
// All three weather effects start with this same priority.
constexpr uint32_t kWeatherPriority = 0xA0000000u;
constexpr int kRainAlphaPct = 30;

// The number goes to Get unchecked, so the result can be null; handlers that read the slot's
// fields test it first.
ImageSlot* SlotOf(SceneContext& ctx, std::string_view arg) {
    return ctx.slots.Get(Number(ctx, arg));
}

ZoomObject* ZoomOf(SceneContext& ctx, std::string_view arg) {
    return ctx.zooms.Get(Number(ctx, arg));
}

const CObjectControl& Control(SceneContext& ctx) {
    return ctx.slots.Control();
}

// "+" eases in, "-" eases out, anything else is linear.
int Easing(std::string_view arg) {
    if (arg == "+")
        return kEaseIn;
    if (arg == "-")
        return kEaseOut;
    return kEaseLinear;
}

// Must be asked before the argument is read as a number, because the same argument can hold either
// a place word or an x.
bool IsPlace(std::string_view arg) {
    return platform::EqualsNoCase(arg, scene_texts::kPlaceLeft) ||
           platform::EqualsNoCase(arg, scene_texts::kPlaceRight) ||
           platform::EqualsNoCase(arg, scene_texts::kPlaceCentre);
}

// Arguments p, q, r of the commands that place a slot: a preset place with its z-order behind
// it, or x, y ("-" keeps the current value) and a z-order.
void Place(SceneContext& ctx, ImageSlot& slot, int n, std::string_view p, std::string_view q,
           std::string_view r) {
    // An empty first argument leaves the z-order alone too, even if q or r is given.
    if (p.empty())
        return;
    // A preset takes one argument instead of two, so the z-order moves up to q and r is not read.
    if (IsPlace(p)) {
        ctx.slots.PlaceSlotPreset(slot, p);
        if (!q.empty())
            ctx.slots.SetSlotZ(n, Number(ctx, q));
        return;
    }
    // Each axis is kept separately: for a slot at (100, 40), the arguments "-" and "200" give
    // (100, 200).
    const int x = IsKeep(p) ? slot.x : Number(ctx, p);
    const int y = IsKeep(q) ? slot.y : Number(ctx, q);
    Control(ctx).SetPos(&slot, x, y);
    if (!r.empty())
        ctx.slots.SetSlotZ(n, Number(ctx, r));
}

// Showing an event picture marks it seen.
void MarkSeen(SceneContext& ctx, std::string_view picture) {
    // The picture list and the system data are both optional; without either of them nothing is
    // recorded.
    SceneImages* images = ctx.images;
    if (!images || !images->cgList || !images->systemData)
        return;
    // A negative index means the picture is not in the list, which is the normal case for
    // backgrounds and other unlisted files. The upper bound keeps a list longer than kCgCount from
    // marking an entry outside the range.
    const int n = images->cgList->Find(picture);
    if (n >= 0 && n < CSystemData::kCgCount)
        images->systemData->SetCgSeen(n);
}

// --- Image slots ---

int ImageCreate(SceneContext& ctx, const TagArgs& args) {
    ctx.slots.Create(Number(ctx, args[0]));
    return 0;
}

int ImageInit(SceneContext& ctx, const TagArgs& args) {
    // The word is tested before SlotOf would read the argument as a slot number.
    if (platform::EqualsNoCase(args[0], "ALL"))
        ctx.slots.ResetAll();
    else
        Control(ctx).Reset(SlotOf(ctx, args[0]));
    return 0;
}

int BgInit(SceneContext& ctx, const TagArgs&) {
    Control(ctx).Reset(ctx.slots.Get(0));
    return 0;
}

// Starts at 1 because slot 0 is the background, which BgInit resets alone.
int ChrInit(SceneContext& ctx, const TagArgs&) {
    for (int i = 1; i < ctx.slots.Count(); ++i)
        Control(ctx).Reset(ctx.slots.Get(i));
    return 0;
}

// The script names a row of the alias table instead of a file; the row supplies the picture and,
// optionally, an overlay with its position.
int Image(SceneContext& ctx, const TagArgs& args) {
    const int n = Number(ctx, args[0]);
    ImageSlot* slot = ctx.slots.Get(n);
    const ImageAlias* row =
        ctx.images && ctx.images->aliases ? ctx.images->aliases->Find(args[1]) : nullptr;
    // Both lookups are settled before anything is changed, so an unknown alias leaves the slot
    // with its present picture, visibility and place.
    if (!slot || !row)
        return 0;
    const std::string_view picture = platform::FieldText(row->picture);
    Control(ctx).LoadImage(slot, picture);
    // The slot's own composition is applied again after the load, so that the tint and flags set
    // by earlier commands also hold for the new picture.
    Control(ctx).ApplyComposition(slot, slot->composition);
    Control(ctx).SetVisible(slot, 1);
    // The seen list is searched by the row's picture name, not by the alias the script wrote.
    MarkSeen(ctx, picture);
    // A row without parts makes no overlay call at all.
    if (row->parts[0] != '\0')
        Control(ctx).SetOverlay(slot, platform::FieldText(row->parts), row->partsX, row->partsY);
    Place(ctx, *slot, n, args[2], args[3], args[4]);
    return 0;
}

// Shared body of ImageLoad and ImageLoadInit, which differ only in whether the slot is reset
// first.
int Load(SceneContext& ctx, const TagArgs& args, bool resetFirst) {
    const int n = Number(ctx, args[0]);
    ImageSlot* slot = ctx.slots.Get(n);
    if (!slot)
        return 0;
    // The reset has to precede the load; done afterwards it would act on the picture just loaded.
    // It also comes before the composition and place are read further down, so "-" then keeps the
    // values the reset left.
    if (resetFirst)
        Control(ctx).Reset(slot);
    const std::string_view file = args[1];
    // The extension alone decides: a csv file is an animation definition, anything else is loaded
    // as a picture.
    if (game::HasExtension(file, "csv")) {
        Control(ctx).LoadAnimation(slot, file);
        // An animation needs its draw mode set explicitly, and it starts at 100 percent whatever
        // zoom the slot had before.
        Control(ctx).SetDrawMode(slot, ImageSlot::kAnimation);
        Control(ctx).SetZoom(slot, 100);
        ctx.slots.sceneChanged = 1;
    } else {
        Control(ctx).LoadImage(slot, file);
    }
    Control(ctx).ApplyComposition(slot, slot->composition);
    Control(ctx).SetVisible(slot, 1);
    // Called for animations as well; a name the list does not hold is ignored.
    MarkSeen(ctx, file);
    Place(ctx, *slot, n, args[2], args[3], args[4]);
    return 0;
}

int ImageLoad(SceneContext& ctx, const TagArgs& args) {
    return Load(ctx, args, false);
}

int ImageLoadInit(SceneContext& ctx, const TagArgs& args) {
    return Load(ctx, args, true);
}

// With "OFF" as the second argument the slot's cell animation stops; any other text names the
// animation to start, followed by two numbers.
int ImageLoadEye(SceneContext& ctx, const TagArgs& args) {
    ImageSlot* slot = SlotOf(ctx, args[0]);
    if (platform::EqualsNoCase(args[1], "OFF"))
        Control(ctx).StopCellAnime(slot);
    else
        Control(ctx).StartCellAnime(slot, args[1], Number(ctx, args[2]), Number(ctx, args[3]));
    return 0;
}

int ImagePos(SceneContext& ctx, const TagArgs& args) {
    const int n = Number(ctx, args[0]);
    if (ImageSlot* slot = ctx.slots.Get(n))
        Place(ctx, *slot, n, args[1], args[2], args[3]);
    return 0;
}

int ImageVisible(SceneContext& ctx, const TagArgs& args) {
    Control(ctx).SetVisible(SlotOf(ctx, args[0]), IsOn(args[1]) ? 1 : 0);
    return 0;
}

int ImageRGBA(SceneContext& ctx, const TagArgs& args) {
    ImageSlot* slot = SlotOf(ctx, args[0]);
    if (!slot)
        return 0;
    const CompositionBlock& block = slot->composition;
    // Starts from a copy of the slot's present values, so a component given as "-" passes through
    // unchanged.
    std::array<int, 4> rgba{block.red, block.green, block.blue, block.strength};
    if (platform::EqualsNoCase(args[1], "OFF")) {
        // "OFF" clears the strength together with the three colours, and the remaining arguments
        // are not read.
        rgba.fill(0);
    } else {
        for (int i = 0; i < 4; ++i) {
            // Only the low eight bits are kept, so values wrap instead of being clamped: 300
            // becomes 44 and -1 becomes 255.
            if (!IsKeep(args[i + 1]))
                rgba[i] = Number(ctx, args[i + 1]) & 0xFF;
        }
    }
    // The tint is set before the composition is applied, because ApplyComposition is handed the
    // slot's own block.
    Control(ctx).SetTint(slot, rgba[0], rgba[1], rgba[2], rgba[3]);
    Control(ctx).ApplyComposition(slot, slot->composition);
    return 0;
}

// The pointer to member lets the reverse, negative and mono commands share one body; each wrapper
// only says which field of the composition block to switch.
int SetFlag(SceneContext& ctx, const TagArgs& args, int CompositionBlock::*flag) {
    ImageSlot* slot = SlotOf(ctx, args[0]);
    if (!slot)
        return 0;
    slot->composition.*flag = IsOn(args[1]) ? 1 : 0;
    Control(ctx).ApplyComposition(slot, slot->composition);
    return 0;
}

int ImageReverse(SceneContext& ctx, const TagArgs& args) {
    return SetFlag(ctx, args, &CompositionBlock::reverse);
}

int ImageNegaposi(SceneContext& ctx, const TagArgs& args) {
    return SetFlag(ctx, args, &CompositionBlock::negaposi);
}

int ImageMono(SceneContext& ctx, const TagArgs& args) {
    return SetFlag(ctx, args, &CompositionBlock::mono);
}

int ImageRate(SceneContext& ctx, const TagArgs& args) {
    Control(ctx).SetZoom(SlotOf(ctx, args[0]), Number(ctx, args[1]));
    return 0;
}

// Arguments are slot, frames, x, y, the wait argument and the two easings.
int ImageMove(SceneContext& ctx, const TagArgs& args) {
    ImageSlot* slot = SlotOf(ctx, args[0]);
    if (!slot)
        return kResultNoSlot;
    const int frames = Number(ctx, args[1]);
    const IntPair to{Number(ctx, args[2]), Number(ctx, args[3])};
    // When effects are instant the slot goes straight to its target and the slots are composed at
    // once, so the destination surface already shows the new place. There is nothing to wait for,
    // hence the 0.
    if (IsInstant(ctx)) {
        Control(ctx).SetPos(slot, to.x, to.y);
        if (ctx.images)
            ctx.images->composer.ComposeSlots(ctx.images->surfaces.dst);
        return 0;
    }
    // The tween starts from where the slot is now, and slot.x and slot.y are not changed here. A
    // slot at (100, 0) sent to (300, 0) over 20 frames starts with exactly those two pairs.
    slot->move.Start({slot->x, slot->y}, to, frames, Easing(args[5]), Easing(args[6]));
    ctx.slots.sceneChanged = 1;
    // The tween counts frames but the wait is given in milliseconds, so the same frame count is
    // converted for it.
    return WaitForEffect(ctx, args[4], FramesToMs(frames));
}

// Fades in ("ON") or out over `frames`: alpha, visible flag and fade tween of a slot or zoom.
template <class Object>
int Fade(SceneContext& ctx, Object& object, const TagArgs& args) {
    // Works for slots and zoom windows alike, since both have the alpha, visible and fade members
    // used here; the caller has already checked that the object exists.
    const bool in = IsOn(args[2]);
    if (IsInstant(ctx)) {
        // An instant fade only switches visibility; alpha and the fade tween are left as they are.
        object.visible = in ? 1 : 0;
        return 0;
    }
    const int frames = Number(ctx, args[1]);
    // Alpha is put at the starting end whatever it was: 0 for a fade in, 255 for a fade out. A
    // half transparent object therefore begins its fade from a full end, not from its present
    // alpha.
    object.alpha = in ? 0 : 255;
    // The tween works on pairs, so the unused second value stays 0 at both ends.
    object.fade.Start({object.alpha, 0}, {in ? 255 : 0, 0}, frames);
    object.visible = in ? 1 : 0;
    ctx.slots.sceneChanged = 1;
    return WaitForEffect(ctx, args[3], FramesToMs(frames));
}

int ImageFade(SceneContext& ctx, const TagArgs& args) {
    ImageSlot* slot = SlotOf(ctx, args[0]);
    return slot ? Fade(ctx, *slot, args) : 0;
}

// Shared body of the random shake (four arguments before any wait rule) and the sine shake, which
// adds a phase step for each axis.
int Shake(SceneContext& ctx, const TagArgs& args, bool sine) {
    ImageSlot* slot = SlotOf(ctx, args[0]);
    // With instant effects no shake is recorded, so the command passes without a trace.
    if (!slot || IsInstant(ctx))
        return 0;
    ShakeRecord& shake = slot->shake;
    const int frames = Number(ctx, args[1]);
    shake.active = 1;
    // The record is reused by later shakes, so the frame counter must go back to 0 or a new shake
    // would begin partway through.
    shake.frame = 0;
    // A negative frame count is stored as 0.
    shake.frames = std::max(frames, 0);
    shake.amplitudeX = Number(ctx, args[2]);
    shake.amplitudeY = Number(ctx, args[3]);
    shake.mode = sine ? ShakeRecord::kSine : ShakeRecord::kRandom;
    if (sine) {
        // Both phases restart at zero, so repeated sine shakes begin alike.
        shake.phaseX = shake.phaseY = 0.0;
        // The script gives whole numbers in tenths: 5 becomes a phase step of 0.5.
        shake.phaseStepX = Number(ctx, args[4]) * 0.1;
        shake.phaseStepY = Number(ctx, args[5]) * 0.1;
    }
    ctx.slots.sceneChanged = 1;
    // The two phase arguments push the wait argument from position 4 to position 6 in the sine
    // form.
    return WaitForEffect(ctx, args[sine ? 6 : 4], FramesToMs(frames));
}

int ImageShake(SceneContext& ctx, const TagArgs& args) {
    return Shake(ctx, args, false);
}

int ImageShake2(SceneContext& ctx, const TagArgs& args) {
    return Shake(ctx, args, true);
}

int ImagePry(SceneContext& ctx, const TagArgs& args) {
    // Only the z-order changes here. An empty argument is refused as well as "-", so it is not
    // read as a number.
    if (!IsKeep(args[1]) && !args[1].empty())
        ctx.slots.SetSlotZ(Number(ctx, args[0]), Number(ctx, args[1]));
    return 0;
}

int ImageParts(SceneContext& ctx, const TagArgs& args) {
    Control(ctx).SetOverlay(SlotOf(ctx, args[0]), args[1], Number(ctx, args[2]),
                            Number(ctx, args[3]));
    return 0;
}

int ImagePartsDel(SceneContext& ctx, const TagArgs& args) {
    Control(ctx).ClearOverlay(SlotOf(ctx, args[0]));
    return 0;
}

// The zoom counterpart of ImageMove, with a percentage in place of a position and a single easing.
int ImageMoveRate(SceneContext& ctx, const TagArgs& args) {
    ImageSlot* slot = SlotOf(ctx, args[0]);
    if (!slot)
        return 0;
    const int frames = Number(ctx, args[1]);
    const int percent = Number(ctx, args[2]);
    // As in ImageMove, the slots are composed at once so the destination surface shows the new
    // zoom without a tween.
    if (IsInstant(ctx)) {
        Control(ctx).SetZoom(slot, percent);
        if (ctx.images)
            ctx.images->composer.ComposeSlots(ctx.images->surfaces.dst);
        return 0;
    }
    // Begins at the present zoom: a slot at 100 sent to 150 runs from {100, 0} to {150, 0}, the
    // second value being unused.
    slot->rate.Start({Control(ctx).GetZoom(slot), 0}, {percent, 0}, frames, Easing(args[4]));
    ctx.slots.sceneChanged = 1;
    return WaitForEffect(ctx, args[3], FramesToMs(frames));
}

// --- Zoom windows ---

int ZoomCreate(SceneContext& ctx, const TagArgs& args) {
    ctx.zooms.Create(Number(ctx, args[0]));
    return 0;
}

int ZoomInit(SceneContext& ctx, const TagArgs& args) {
    // "ALL" resets every window up to Count; otherwise the argument is the number of a single
    // window.
    if (platform::EqualsNoCase(args[0], "ALL")) {
        for (int i = 0; i < ctx.zooms.Count(); ++i)
            ctx.zooms.Control().InitLayer(ctx.zooms.Get(i));
    } else {
        ctx.zooms.Control().InitLayer(ZoomOf(ctx, args[0]));
    }
    return 0;
}

int ZoomVisible(SceneContext& ctx, const TagArgs& args) {
    ctx.zooms.Control().SetVisible(ZoomOf(ctx, args[0]), IsOn(args[1]) ? 1 : 0);
    return 0;
}

int ZoomDst(SceneContext& ctx, const TagArgs& args) {
    ctx.zooms.Control().SetLayerRect(ZoomOf(ctx, args[0]), Number(ctx, args[1]),
                                     Number(ctx, args[2]), Number(ctx, args[3]),
                                     Number(ctx, args[4]));
    return 0;
}

int ZoomSrc(SceneContext& ctx, const TagArgs& args) {
    ctx.zooms.Control().SetLayerSource(ZoomOf(ctx, args[0]), Number(ctx, args[1]),
                                       Number(ctx, args[2]), Number(ctx, args[3]),
                                       Number(ctx, args[4]));
    return 0;
}

int ZoomMove(SceneContext& ctx, const TagArgs& args) {
    ZoomObject* zoom = ZoomOf(ctx, args[0]);
    if (!zoom)
        return 0;
    // Ties a word of the script to the tween it drives and to the two rectangle fields that hold
    // the current values, so that one body serves positions and sizes of both rectangles.
    struct Part {
        const char* word;
        Tween2 ZoomObject::*tween;
        int Rect::*x;
        int Rect::*y;
        Rect ZoomObject::*rect;
    };
    // The order matters: the fallback below takes entry 1, so the destination position has to stay
    // second.
    static constexpr Part kParts[] = {
        {"SrcPos", &ZoomObject::srcPos, &Rect::x, &Rect::y, &ZoomObject::src},
        {"DstPos", &ZoomObject::dstPos, &Rect::x, &Rect::y, &ZoomObject::dst},
        {"SrcSize", &ZoomObject::srcSize, &Rect::w, &Rect::h, &ZoomObject::src},
        {"DstSize", &ZoomObject::dstSize, &Rect::w, &Rect::h, &ZoomObject::dst},
    };
    const Part* part = nullptr;
    for (const Part& p : kParts) {
        if (platform::EqualsNoCase(args[2], p.word))
            part = &p;
    }
    const IntPair to{Number(ctx, args[3]), Number(ctx, args[4])};
    if (IsInstant(ctx)) {
        // Writes the target straight into the chosen rectangle. "DstSize" with 320 and 240 sets
        // dst.w to 320 and dst.h to 240.
        if (part) {
            (zoom->*part->rect).*part->x = to.x;
            (zoom->*part->rect).*part->y = to.y;
        }
        return 0;
    }
    // Any other word moves the destination.
    if (!part)
        part = &kParts[1];
    // The tween's starting pair comes from the same two fields that the word selects, so the
    // movement continues from the present rectangle.
    const Rect& rect = zoom->*part->rect;
    const int frames = Number(ctx, args[1]);
    (zoom->*part->tween)
        .Start({rect.*part->x, rect.*part->y}, to, frames, Easing(args[6]), Easing(args[7]));
    ctx.slots.sceneChanged = 1;
    return WaitForEffect(ctx, args[5], FramesToMs(frames));
}

int ZoomFade(SceneContext& ctx, const TagArgs& args) {
    ZoomObject* zoom = ZoomOf(ctx, args[0]);
    return zoom ? Fade(ctx, *zoom, args) : 0;
}

// --- Weather ---

WeatherRecord::Group& GroupOf(WeatherRecord& record, image_commands::Weather kind) {
    // Answers a reference into the record, so an assignment through it changes the stored
    // settings. Any kind other than rain and snow means leaf.
    switch (kind) {
        case image_commands::Weather::kRain:
            return record.rain;
        case image_commands::Weather::kSnow:
            return record.snow;
        default:
            return record.leaf;
    }
}

// The switch goes into the record first, and ApplyWeather then reads it from there together with
// the settings made earlier. Without a host only the record changes.
int WeatherOnOff(SceneContext& ctx, const TagArgs& args, image_commands::Weather kind) {
    if (!ctx.images)
        return 0;
    WeatherRecord::Group& group = GroupOf(ctx.images->weather, kind);
    group[WeatherRecord::kOn] = IsOn(args[0]) ? 1 : 0;
    if (ctx.images->host) {
        WeatherEffects effects = ctx.images->host->Weather();
        // "Now" as the second argument is what turns on the scatter flag handed to the effect's
        // Start.
        image_commands::ApplyWeather(kind, ctx.images->weather, effects,
                                     platform::EqualsNoCase(args[1], "Now"));
    }
    return 0;
}

// One setting of one effect, stored and handed on at once.
template <image_commands::Weather kKind, int kField>
int WeatherSetting(SceneContext& ctx, const TagArgs& args) {
    // Each pair of effect and field is an instance of its own, which gives the command table a
    // plain function for every setting command.
    if (!ctx.images)
        return 0;
    const int value = Number(ctx, args[0]);
    // Stored even when there is no host or the effect is absent, so the next ApplyWeather with the
    // effect on still uses this value.
    GroupOf(ctx.images->weather, kKind)[kField] = value;
    if (!ctx.images->host)
        return 0;
    const WeatherEffects effects = ctx.images->host->Weather();
    // Generic because the three effects are unrelated pointer types that only share the names of
    // these setters. The field is a template argument, so each instance runs one fixed branch.
    const auto apply = [value](auto* effect) {
        if (!effect)
            return;
        switch (kField) {
            case WeatherRecord::kPower:
                effect->SetCount(value);
                break;
            case WeatherRecord::kSpeed:
                effect->SetVelocity(value);
                break;
            case WeatherRecord::kAngle:
                effect->SetDirection(value);
                break;
            // The remaining field in use is the spread.
            default:
                effect->SetSpread(value);
                break;
        }
    };
    // Only the effect that belongs to this instance is touched.
    if constexpr (kKind == image_commands::Weather::kRain)
        apply(effects.rain);
    else if constexpr (kKind == image_commands::Weather::kSnow)
        apply(effects.snow);
    else
        apply(effects.leaf);
    return 0;
}

int EasyRain(SceneContext& ctx, const TagArgs& args) {
    return WeatherOnOff(ctx, args, image_commands::Weather::kRain);
}

int EasySnow(SceneContext& ctx, const TagArgs& args) {
    return WeatherOnOff(ctx, args, image_commands::Weather::kSnow);
}

int EasyLeaf(SceneContext& ctx, const TagArgs& args) {
    return WeatherOnOff(ctx, args, image_commands::Weather::kLeaf);
}

// --- Update ---

struct TransitionName {
    const char* word;
    TransitionType type;
};

// Words are matched without regard to case. The directional form of ImageCross has no word here,
// because Update chooses it from the side argument.
constexpr TransitionName kTransitions[] = {
    {"Cross", TransitionType::kCross},
    {"MaskCross", TransitionType::kMaskCross},
    {"MaskCrossR", TransitionType::kMaskCrossReverse},
    {"Waip", TransitionType::kWipe},
    {"Circle", TransitionType::kCircle},
    {"Blind", TransitionType::kBlind},
    {"Water", TransitionType::kWater},
    {"NoiseC", TransitionType::kNoise},
    {"ImageCross", TransitionType::kImageCross},
    {"ImageBlind", TransitionType::kImageBlind},
    {"Pattern", TransitionType::kPattern},
};

// Tells for which transitions the third argument names a mask picture that has to be loaded before
// the start.
bool UsesMask(TransitionType type) {
    return type == TransitionType::kMaskCross || type == TransitionType::kMaskCrossReverse ||
           type == TransitionType::kImageCross || type == TransitionType::kImageBlind;
}

// Composes the slots' new state and, where possible, starts a transition to it. Every early return
// after the composition leaves the new picture in the destination surface, only without a
// transition.
int Update(SceneContext& ctx, const TagArgs& args) {
    SceneImages* images = ctx.images;
    if (!images)
        return kResultStop;
    const int t = Number(ctx, args[1]);
    CSceneSurfaces& surfaces = images->surfaces;
    // Running tweens are finished before composing, so the new picture is built from end positions
    // and not from a point midway.
    images->composer.FinishTweens(-1);
    // The previous picture has to be saved into src before ComposeSlots draws over dst. Afterwards
    // src holds the old picture and dst the new one, the two ends of a transition.
    surfaces.src.BitBlt(0, 0, CSceneSurfaces::kWidth, CSceneSurfaces::kHeight, surfaces.dst, 0, 0,
                        blit::kModeOpaque);
    images->composer.ComposeSlots(surfaces.dst);
    if (IsInstant(ctx))
        return kResultStop;
    const TransitionName* name = nullptr;
    for (const TransitionName& n : kTransitions) {
        if (platform::EqualsNoCase(args[0], n.word))
            name = &n;
    }
    // An unknown transition word behaves like an instant update.
    if (!name || !images->host)
        return kResultStop;
    SceneTransition transition;
    transition.type = name->type;
    // Clamped before the cast: -1 as an unsigned value would be a transition of over four billion
    // milliseconds.
    transition.ms = static_cast<uint32_t>(std::max(t, 0));
    const ImageServices* services = images->services;
    // The mask goes into the scene's own mask surface, which outlives this call, so the transition
    // can hold a pointer to it. If it cannot be loaded, no transition starts.
    if (UsesMask(name->type)) {
        if (!services || !services->loadAlphaPlane ||
            !services->loadAlphaPlane(args[2], surfaces.maskPlane)) {
            return kResultStop;
        }
        transition.mask = &surfaces.maskPlane;
        // The position in this list is the direction number passed on, so "right" gives 2 and
        // reordering the words would change the directions.
        static constexpr const char* kSides[] = {"left", "top", "right", "bottom"};
        // Tests the table's type and not transition.type, which the body overwrites. An ImageCross
        // with no side word stays undirected.
        for (int side = 0; side < 4 && name->type == TransitionType::kImageCross; ++side) {
            if (platform::EqualsNoCase(args[3], kSides[side])) {
                transition.type = TransitionType::kImageCrossDirection;
                transition.direction = side;
            }
        }
    }
    // Set after the script's time was stored, so that it takes precedence.
    if (name->type == TransitionType::kWater)
        transition.ms = kWaterMs;
    if (name->type == TransitionType::kPattern) {
        // The pattern picture is loaded into work surface 1, which overwrites what that surface
        // held.
        if (!services || !services->loadPicture ||
            !services->loadPicture(args[2], surfaces.work[1])) {
            return kResultStop;
        }
        transition.pattern = &surfaces.work[1];
        // One more than the argument: 7 gives 8 frames and 0 still gives one.
        transition.frames = Number(ctx, args[3]) + 1;
        transition.cellWidth = Number(ctx, args[4]);
        transition.cellHeight = Number(ctx, args[5]);
    }
    images->host->StartTransition(transition);
    return kResultStop;
}

// --- Movies ---

struct GuardedMovie {
    const char* name;
    const char* variable;
};

// Movies the player may skip only once the player has seen them.
constexpr GuardedMovie kGuardedMovies[] = {
    {"prologueskip", "g_prologueskip"},
    {"zapopen", "g_zapopen"},
    {"ed1", "g_endmovie1"},
    {"ed2", "g_endmovie2"},
    {"ed3", "g_endmovie3"},
    {"gameover", "g_gameover"},
};

// Fills the movie record, prepares the player and starts playback. The result is the same whether
// or not a movie started.
int ImageMovieLoad(SceneContext& ctx, const TagArgs& args) {
    SceneImages* images = ctx.images;
    if (!images || !images->movie || !images->host)
        return kResultMovie;
    std::string file(args[0]);
    // A bmp name stands for two files, chosen by the movie format in use: "op.bmp" becomes
    // "op_m.bmp" with mpg movies and "op_w.bmp" otherwise. The length test keeps size() - 4 from
    // wrapping below zero.
    if (game::HasExtension(file, "bmp") && file.size() >= 4)
        file = file.substr(0, file.size() - 4) + (images->host->IsMpgMovie() ? "_m.bmp" : "_w.bmp");
    const std::string path = std::string("movie\\") + file;
    MovieRecord& movie = *images->movie;
    // Starts from an empty record so that no pause flag or still of the movie before carries over.
    movie = MovieRecord{};
    platform::CopyBounded(movie.path, path);
    const bool loop = platform::EqualsNoCase(args[1], "Loop");
    movie.loop = loop ? 1 : 0;
    platform::CopyBounded(movie.still, args[2]);
    // The record is complete by now, so it describes the requested movie even when there is no
    // player to run it.
    CMovieDxShow* player = images->host->Movie();
    if (!player)
        return kResultMovie;
    player->m_loop = movie.loop;
    // The still is loaded before the path is checked, so it is there even if the movie itself is
    // refused.
    if (!args[2].empty())
        player->LoadStill(args[2]);
    // The name reaches the disk: one that would leave the movie folder is not played.
    if (!platform::SplitGameName(path)) {
        if (images->services && images->services->log)
            images->services->log(scene_texts::kMovieNameRefused, path);
        // Nothing plays, so the scene that waits for the movie goes on at once.
        player->Stop(0);
        return kResultMovie;
    }
    CSceneSurfaces& surfaces = images->surfaces;
    // Only an answer of 1 counts as started; otherwise the player's skippable setting is left
    // alone. Work surface 2 is handed over for the playback.
    if (player->PlayEx(platform::FieldText(movie.path), 0, &surfaces.work[2]) == 1) {
        player->Update();
        std::string base = game::FileNameOf(path);
        // "movie\ed1.wmv" is reduced to "ed1" for the comparison. A name without a dot stays
        // whole, as substr takes a missing position as the end.
        base = base.substr(0, base.rfind('.'));
        // Movies outside the table can be skipped. For "ed1" the variable g_endmovie1 decides: 0
        // forbids skipping, any other value allows it.
        int skippable = 1;
        for (const GuardedMovie& guarded : kGuardedMovies) {
            if (platform::EqualsNoCase(base, guarded.name))
                skippable = ctx.variables.GetValue(guarded.variable) != 0 ? 1 : 0;
        }
        player->m_skippable = skippable;
    }
    return kResultMovie;
}

int ImageMovieStop(SceneContext& ctx, const TagArgs&) {
    SceneImages* images = ctx.images;
    // Does nothing unless the scene counts a movie as active, so a stray stop command cannot clear
    // the record.
    if (!ctx.advance.movieActive || !images || !images->host || !images->movie)
        return 0;
    // The player may be absent; the record and the active flag are cleared either way.
    if (CMovieDxShow* player = images->host->Movie())
        player->Stop(0);
    *images->movie = MovieRecord{};
    // The scene shows no movie any more, nor its still.
    ctx.advance.movieActive = 0;
    return 0;
}

int ImageMoviePause(SceneContext& ctx, const TagArgs& args) {
    SceneImages* images = ctx.images;
    if (!ctx.advance.movieActive || !images || !images->host || !images->movie)
        return 0;
    CMovieDxShow* player = images->host->Movie();
    // The pause is noted in the record even without a player, and the player then follows the
    // record.
    images->movie->paused = IsOn(args[0]) ? 1 : 0;
    if (player) {
        if (images->movie->paused)
            player->StopStream();
        else
            player->RunStream();
    }
    return 0;
}

// Lets a command be recognised without any effect. RegisterImageCommands binds ImageMovieRun and
// ImageMovieLoop to it; looping is chosen by the "Loop" argument of ImageMovieLoad.
int Accepted(SceneContext&, const TagArgs&) {
    return 0;
}

}  // namespace

namespace image_commands {

// Brings one effect in line with its record: stopped when the switch is off, otherwise given all
// its stored settings and started. An effect whose pointer is null is left out.
void ApplyWeather(Weather kind, const WeatherRecord& record, WeatherEffects& effects,
                  bool scatter) {
    const int scatterFlag = scatter ? 1 : 0;
    // Skips the load when the effect has no such sheet or no loader was supplied.
    const auto load = [&effects](CDirectDrawSurface* sheet, const char* name) {
        if (sheet && effects.loadPicture)
            effects.loadPicture(name, *sheet);
    };
    switch (kind) {
        case Weather::kRain: {
            CEasyRain* rain = effects.rain;
            const WeatherRecord::Group& g = record.rain;
            if (!rain)
                return;
            if (!g[WeatherRecord::kOn]) {
                rain->Stop();
                return;
            }
            // The settings are passed before Start, so the effect begins with the record's values
            // instead of those of an earlier run.
            rain->SetParams(g[WeatherRecord::kPower], g[WeatherRecord::kAngle],
                            g[WeatherRecord::kSpeed], g[WeatherRecord::kSpread], kRainAlphaPct);
            rain->Start(effects.target, kWeatherPriority, scatterFlag, 1);
            return;
        }
        case Weather::kSnow: {
            CEasySnow* snow = effects.snow;
            const WeatherRecord::Group& g = record.snow;
            if (!snow)
                return;
            if (!g[WeatherRecord::kOn]) {
                snow->Stop();
                return;
            }
            // The three sheets are loaded each time snow is switched on, ahead of its start.
            load(snow->GetSheet(0), scene_texts::kSnowPicture1);
            load(snow->GetSheet(1), scene_texts::kSnowPicture2);
            load(snow->GetSheet(2), scene_texts::kSnowPicture3);
            snow->SetParams(g[WeatherRecord::kPower], g[WeatherRecord::kAngle],
                            static_cast<double>(g[WeatherRecord::kSpeed]),
                            g[WeatherRecord::kSpread], 50, 20, 0.0);
            snow->Start(effects.target, kWeatherPriority, scatterFlag, 1);
            return;
        }
        case Weather::kLeaf: {
            CEasyLeaf* leaf = effects.leaf;
            const WeatherRecord::Group& g = record.leaf;
            if (!leaf)
                return;
            if (!g[WeatherRecord::kOn]) {
                leaf->Stop();
                return;
            }
            leaf->SetParams(g[WeatherRecord::kPower], g[WeatherRecord::kAngle],
                            static_cast<double>(g[WeatherRecord::kSpeed]),
                            g[WeatherRecord::kSpread], 50, 80, 0.0, 0.2);
            leaf->Start(effects.target, kWeatherPriority, scatterFlag, 1);
            load(leaf->GetSheet(0), scene_texts::kLeafPicture1);
            load(leaf->GetSheet(1), scene_texts::kLeafPicture2);
            load(leaf->GetSheet(2), scene_texts::kLeafPicture3);
            // Sprite settings are given for each sheet separately, because the three leaf pictures
            // do not share one set of values.
            leaf->SetSprite(0, 80, 64, 6, 4);
            leaf->SetSprite(1, 80, 80, 8, 5);
            leaf->SetSprite(2, 112, 48, 8, 6);
            return;
        }
    }
}

}  // namespace image_commands

// A handler above is reachable from a script only through its entry here, so a new command needs
// both the function and a line in this list.
void RegisterImageCommands(CommandSet& commands) {
    using image_commands::Weather;
    commands.Set(Command::ImageCreate, ImageCreate);
    commands.Set(Command::ImageInit, ImageInit);
    commands.Set(Command::BgInit, BgInit);
    commands.Set(Command::ChrInit, ChrInit);
    commands.Set(Command::Image, Image);
    commands.Set(Command::ImageLoad, ImageLoad);
    commands.Set(Command::ImageLoadInit, ImageLoadInit);
    commands.Set(Command::ImageLoadEye, ImageLoadEye);
    commands.Set(Command::ImagePos, ImagePos);
    commands.Set(Command::ImageVisible, ImageVisible);
    commands.Set(Command::ImageRGBA, ImageRGBA);
    commands.Set(Command::ImageReverse, ImageReverse);
    commands.Set(Command::ImageNegaposi, ImageNegaposi);
    commands.Set(Command::ImageRate, ImageRate);
    commands.Set(Command::ImageMove, ImageMove);
    commands.Set(Command::ImageFade, ImageFade);
    commands.Set(Command::ImageShake, ImageShake);
    commands.Set(Command::ImageShake2, ImageShake2);
    commands.Set(Command::ImagePry, ImagePry);
    commands.Set(Command::ImageParts, ImageParts);
    commands.Set(Command::ImagePartsDel, ImagePartsDel);
    commands.Set(Command::ImageMoveRate, ImageMoveRate);
    commands.Set(Command::ImageMono, ImageMono);
    commands.Set(Command::EasyRain, EasyRain);
    // The template arguments select effect and field; the "Rand" commands of all three effects set
    // the spread.
    commands.Set(Command::EasyRainPow, WeatherSetting<Weather::kRain, WeatherRecord::kPower>);
    commands.Set(Command::EasyRainSpeed, WeatherSetting<Weather::kRain, WeatherRecord::kSpeed>);
    commands.Set(Command::EasyRainAngle, WeatherSetting<Weather::kRain, WeatherRecord::kAngle>);
    commands.Set(Command::EasyRainRand, WeatherSetting<Weather::kRain, WeatherRecord::kSpread>);
    commands.Set(Command::EasySnow, EasySnow);
    commands.Set(Command::EasySnowPow, WeatherSetting<Weather::kSnow, WeatherRecord::kPower>);
    commands.Set(Command::EasySnowSpeed, WeatherSetting<Weather::kSnow, WeatherRecord::kSpeed>);
    commands.Set(Command::EasySnowAngle, WeatherSetting<Weather::kSnow, WeatherRecord::kAngle>);
    commands.Set(Command::EasySnowRand, WeatherSetting<Weather::kSnow, WeatherRecord::kSpread>);
    commands.Set(Command::EasyLeaf, EasyLeaf);
    commands.Set(Command::EasyLeafPow, WeatherSetting<Weather::kLeaf, WeatherRecord::kPower>);
    commands.Set(Command::EasyLeafSpeed, WeatherSetting<Weather::kLeaf, WeatherRecord::kSpeed>);
    commands.Set(Command::EasyLeafAngle, WeatherSetting<Weather::kLeaf, WeatherRecord::kAngle>);
    commands.Set(Command::EasyLeafRand, WeatherSetting<Weather::kLeaf, WeatherRecord::kSpread>);
    commands.Set(Command::ImageMovieLoad, ImageMovieLoad);
    commands.Set(Command::ImageMovieStop, ImageMovieStop);
    commands.Set(Command::ImageMoviePause, ImageMoviePause);
    commands.Set(Command::ImageMovieRun, Accepted);
    commands.Set(Command::ImageMovieLoop, Accepted);
    commands.Set(Command::ZoomCreate, ZoomCreate);
    commands.Set(Command::ZoomInit, ZoomInit);
    commands.Set(Command::ZoomVisible, ZoomVisible);
    commands.Set(Command::ZoomDst, ZoomDst);
    commands.Set(Command::ZoomSrc, ZoomSrc);
    commands.Set(Command::ZoomMove, ZoomMove);
    commands.Set(Command::ZoomFade, ZoomFade);
    commands.Set(Command::Update, Update);
}
