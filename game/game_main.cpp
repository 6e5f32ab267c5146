/*
 * Passes the scene's option and settings calls on to the CSystemData it owns, adding the
 * application's archive reader, base folder and log.
 */
#include "game/game_main.h"

#include "game/game_app.h"
#include "game/system_data.h"
#include "velmora_game/game_texts.h"

CGameMain::CGameMain(CVariableList& variables)
    : systemData_(std::make_unique<CSystemData>(variables)) {
    SetClassNames("CGameMain", game_texts::kLabelGameMain);
}

// Defined here, where CSystemData is a complete type, as the unique_ptr needs to delete it.
CGameMain::~CGameMain() = default;

OptionBlock& CGameMain::GetOptions() {
    return systemData_->Options();
}

void CGameMain::InitSystemData() {
    CGameApp& app = *g_pGameApp;
    systemData_->InitSystemData(app.ReaderOf(CGameApp::kDataArchive), app.GetBaseFolder(),
                                app.LogSink());
    const OptionBlock& options = systemData_->Options();
    // Runs after the options are loaded. Windowed wins over wide: windowed 1 gives (0, 0),
    // otherwise wide 1 gives (1, 1).
    if (options.windowed == 1) {
        app.SetDisplayMode(0, 0);
    } else {
        app.SetDisplayMode(1, options.wide == 1 ? 1 : 0);
    }
}

int CGameMain::WriteSystemData(std::string_view name) {
    return systemData_->WriteSystemData(g_pGameApp->GetBaseFolder(), name, g_pGameApp->LogSink());
}

void CGameMain::StopAuto() {
    GetOptions().autoMode = 0;
}

void CGameMain::StopSkip() {
    GetOptions().skipMode = 0;
}

void CGameMain::Quit() {
    End();
}
