// A saved game from bytes, checked and loaded into a running play. Short inputs patch a sound
// save of a busy play (so the checks behind the fixed blocks are reached), longer ones are the
// file itself. A file the checks let through must load without harm and leave the play's
// counts and indexes in range.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/direct_draw_manager.h"
#include "game/variable_list.h"
#include "platform/headless/headless_backend.h"
#include "platform/text.h"
#include "presentation/message_text.h"
#include "scene/save_data.h"
#include "scene/scene_play.h"

namespace {

constexpr char kTable[] =
    "kind,name,value,min,max\r\nINT,x,0,0,100\r\nINT,G_seen,0,0,1\r\nSTR,s,\r\n";

class Harness {
public:
    Harness() : backend_(platform::headless::InstallHeadless()) {
        GetDirectDrawManager().Init(0, 0);
        char pattern[] = "/tmp/velmora-fuzz-save-XXXXXX";
        base_ = mkdtemp(pattern);
        scripts_["main.txt"] = "line one[here]line two\r\nline three";
        variables_.LoadFromText(kTable);
        SceneServices services;
        services.readScript = [this](std::string_view name, std::vector<uint8_t>& bytes) {
            const auto it = scripts_.find(platform::FoldCase(name));
            if (it == scripts_.end())
                return false;
            bytes.assign(it->second.begin(), it->second.end());
            return true;
        };
        services.readData = [](std::string_view, std::vector<uint8_t>&) { return false; };
        services.baseFolder = base_;
        services.messageText = &text_;
        play_.Attach(std::move(services));
        play_.BeginPlay({}, {});
        play_.windows.SetSpeaker("Mira");
        play_.windows.Append("Some text");
        play_.choices.records[1].active = 1;
        play_.choices.listActive = 1;
        play_.slots.Get(1)->visible = 1;
        play_.weather.snow[WeatherRecord::kOn] = 1;
        template_ = save_data::Write(play_.CaptureSave());
    }
    ~Harness() {
        std::error_code error;
        std::filesystem::remove_all(base_, error);
    }

    void Run(const uint8_t* data, size_t size) {
        std::vector<uint8_t> bytes;
        if (size > save_data::kSlotCount) {
            bytes.assign(data, data + size);
        } else {
            // Five bytes a patch: where (little-endian, wrapped to the file), then the byte; a
            // remainder cuts that many bytes off the end.
            bytes = template_;
            size_t k = 0;
            for (; k + 5 <= size; k += 5) {
                const uint32_t at = data[k] | data[k + 1] << 8 | data[k + 2] << 16 |
                                    static_cast<uint32_t>(data[k + 3]) << 24;
                bytes[at % bytes.size()] = data[k + 4];
            }
            bytes.resize(bytes.size() - (size - k));
        }
        const auto record = std::make_unique<save_data::SaveRecord>();
        if (!play_.LoadSaveBytes(bytes, *record, "fuzz.sav"))
            return;
        const int current = play_.windows.Current();
        if (current < 0 || current >= CSceneWindows::kWindowCount ||
            play_.slots.Count() > CSceneSlots::kMaxSlots ||
            play_.zooms.Count() > CSceneZooms::kMaxZooms || play_.choices.cursor < -1 ||
            play_.choices.cursor >= CSceneChoices::kRowCount ||
            static_cast<size_t>(play_.script.Position()) > play_.script.Text().size())
            __builtin_trap();
        // The loaded play runs on and saves again.
        play_.Update();
        save_data::Write(play_.CaptureSave());
    }

private:
    [[maybe_unused]] platform::headless::HeadlessBackend& backend_;
    std::filesystem::path base_;
    std::map<std::string, std::string> scripts_;
    CVariableList variables_;
    CMessageText text_;
    CScenePlay play_{variables_};
    std::vector<uint8_t> template_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness harness;
    harness.Run(data, size);
    return 0;
}
