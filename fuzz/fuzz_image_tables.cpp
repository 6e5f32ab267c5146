// Any bytes as each of the image tables: the preload list, the event-picture list, the alias
// table and "highlight.csv". Every row stays inside its slots, and lookups of texts taken from
// the same bytes answer within the rows.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/anime_preload_list.h"
#include "game/event_cg_list.h"
#include "game/image_alias_table.h"
#include "platform/headless/headless_backend.h"
#include "platform/random.h"
#include "scene/scene_composer.h"
#include "scene/scene_slots.h"
#include "scene/scene_surfaces.h"
#include "scene/scene_zooms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::headless::HeadlessBackend& backend = platform::headless::InstallHeadless();
    backend.dialogs().Clear();

    // Whatever name a table asks for, it gets the whole input, so one input is tried in all four
    // formats.
    const game::ArchiveReader read = [&](std::string_view, std::vector<uint8_t>& bytes) {
        bytes.assign(data, data + size);
        return true;
    };
    const game::PictureLoader load = [](std::string_view, CDirectDrawSurface&) { return false; };
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // At most the first 40 bytes serve as the lookup text, and an empty input gives an empty one.
    const std::string_view probe = text.substr(0, std::min<size_t>(size, 40));

    CAnimePreloadList preloads;
    // The parity of the size picks the file name: 7 bytes load as "list.lib", 8 as "list.csv".
    preloads.Load(size % 2 ? "list.lib" : "list.csv", read, load, "K");
    // The lookup result must stay below the count even on a miss. With no rows, a result of 0
    // would already trap.
    if (preloads.Count() > CAnimePreloadList::kMaxRows ||
        preloads.FindByKey(probe) >= preloads.Count())
        __builtin_trap();

    CEventCgList cgList;
    cgList.LoadDefault(read, "K");
    if (cgList.Count() > CEventCgList::kMaxRows || cgList.Find(probe) >= cgList.Count())
        __builtin_trap();

    CImageAliasTable aliases;
    aliases.Load("alias.csv", true, read);
    if (aliases.Count() > CImageAliasTable::kMaxRows)
        __builtin_trap();
    // The result is not checked; the lookup only has to run without harm.
    aliases.Find(probe);

    platform::Random random;
    CSceneSlots slots;
    CSceneZooms zooms;
    CSceneSurfaces surfaces;
    // The composer is built from the four objects above and declared after them, so it is
    // destroyed first.
    CSceneComposer composer(slots, zooms, surfaces, random);
    composer.LoadHighlightTable("highlight.csv", read);
    if (composer.HighlightCount() > CSceneComposer::kMaxHighlights)
        __builtin_trap();
    std::string overlay;
    composer.FindHighlight(probe, &overlay);
    // A found overlay name may have up to 31 characters; if the lookup leaves the string
    // untouched, it is empty and passes.
    if (overlay.size() > 31)
        __builtin_trap();
    return 0;
}
