/*
 * Holds the current script, a byte position in it and the call stack, and moves between scripts by
 * trying the target out first. Read fills a local ScriptState, the label or position is checked in
 * it, and then Adopt followed by MoveTo changes the scene's own state. Jump and Return take that
 * path, while Call wraps Jump in a push that it undoes on failure. Load differs: it adopts even
 * the result of a failed read and does not touch the position. Attach has to come first, because
 * it supplies the reader, the read flags and the log.
 */
#include "scene/scene_script.h"

#include <cstdio>
#include <string>
#include <utility>

#include "game/debug_viewers.h"
#include "game/kidoku.h"
#include "platform/text.h"
#include "velmora_scene/scene_texts.h"
#include "velmora_scene/viewer_texts.h"

void CSceneScript::Attach(game::ArchiveReader readScript, CKidoku* readFlags, game::ErrorLog log) {
    parser_ = CScriptParser(std::move(readScript));
    readFlags_ = readFlags;
    log_ = std::move(log);
}

// The parser, read flags, log and viewers stay attached, so a new Load can follow without another
// Attach.
void CSceneScript::Clear() {
    state_ = ScriptState{};
    position_ = 0;
}

std::string_view CSceneScript::FileName() const {
    return platform::FieldText(state_.fileName);
}

void CSceneScript::Log(std::string_view message, std::string_view detail) const {
    if (log_)
        log_(message, detail);
}

int CSceneScript::Read(std::string_view name, ScriptState& state) const {
    // One byte of the field stays free: with 32 bytes, a name of 31 characters passes and one of
    // 32 is refused.
    if (name.size() >= CScriptParser::kFileNameSize) {
        // Cut, the name would read another file.
        Log(scene_texts::kScriptNameTooLong, name);
        return 0;
    }
    if (!parser_.LoadScript(name, state)) {
        Log(scene_texts::kScriptUnreadable, name);
        return 0;
    }
    return 1;
}

// Takes the fields one by one because state_ also holds the call stack, which has to survive a
// change of script.
void CSceneScript::Adopt(ScriptState& loaded) {
    state_.fileName = loaded.fileName;
    state_.text = std::move(loaded.text);
    state_.labels = std::move(loaded.labels);
    if (viewer_)
        viewer_->SetScript(Text(), FileName());
    if (logViewer_ && !FileName().empty()) {
        const std::string frame(36, '=');
        char line[80 + CScriptParser::kFileNameSize];
        // FileName() is a view without a promised terminator, so it is copied into a string for
        // the %s style argument.
        std::snprintf(line, sizeof line, viewer_texts::kScriptRead,
                      std::string(FileName()).c_str());
        logViewer_->SetItemText(frame, "");
        logViewer_->SetItemText(line, std::to_string(state_.labels.size()));
        logViewer_->SetItemText(frame, "");
    }
    state_.overflowReported = false;
}

// Does not check the position; callers pass one already found or validated. Adopt must run before
// it, since the read flags are selected under the current FileName().
void CSceneScript::MoveTo(int position) {
    position_ = position;
    if (readFlags_)
        readFlags_->SelectFile(FileName(), position);
}

int CSceneScript::Load(std::string_view name) {
    if (name.empty())
        return 0;
    if (platform::EqualsNoCase(name, FileName()))
        return 1;
    ScriptState loaded;
    const int ok = Read(name, loaded);
    // A file that cannot be read leaves the scene without text rather than in the old one:
    // whoever asked for the load goes on as if the new script were empty.
    Adopt(loaded);
    if (ok && readFlags_)
        readFlags_->SelectFile(FileName(), 0);
    return ok;
}

int CSceneScript::JumpLabel(std::string_view label) {
    const int position = CScriptParser::FindLabel(state_, label);
    if (position < 0) {
        Log(scene_texts::kLabelMissing, std::string(FileName()) + " " + std::string(label));
        return 0;
    }
    MoveTo(position);
    return 1;
}

int CSceneScript::Jump(std::string_view file, std::string_view label) {
    if (label.empty())
        return JumpLabel(file);
    if (file.empty() || platform::EqualsNoCase(file, FileName()))
        return JumpLabel(label);
    ScriptState loaded;
    if (!Read(file, loaded))
        return 0;
    // The label is looked up in the local copy, so returning on failure simply drops that copy.
    const int position = CScriptParser::FindLabel(loaded, label);
    if (position < 0) {
        Log(scene_texts::kLabelMissing, std::string(file) + " " + std::string(label));
        return 0;
    }
    Adopt(loaded);
    MoveTo(position);
    return 1;
}

int CSceneScript::Call(std::string_view file, std::string_view label) {
    // The return address is taken before the jump; pushing first lets the stack refuse a call
    // that would overflow it before anything moves.
    if (!CScriptParser::PushCall(state_, position_, FileName())) {
        Log(scene_texts::kCallRefused, std::string(file) + " " + std::string(label));
        return 0;
    }
    if (Jump(file, label))
        return 1;
    // The jump failed, so the entry pushed above is taken off again and the stack is as deep as
    // before the call.
    std::string unused;
    CScriptParser::PopCall(state_, unused);
    return 0;
}

int CSceneScript::Return() {
    std::string file;
    const int position = CScriptParser::PopCall(state_, file);
    if (position < 0)
        return 0;
    // An empty stored name, or the current one, returns within the loaded script and saves a read.
    if (!file.empty() && !platform::EqualsNoCase(file, FileName())) {
        ScriptState loaded;
        if (!Read(file, loaded))
            return 0;
        if (!CScriptParser::IsValidPosition(loaded, position)) {
            Log(scene_texts::kReturnOutside, file);
            return 0;
        }
        Adopt(loaded);
    } else if (!CScriptParser::IsValidPosition(state_, position)) {
        Log(scene_texts::kReturnOutside, FileName());
        return 0;
    }
    MoveTo(position);
    return 1;
}

void CSceneScript::ClearCalls() {
    CScriptParser::ResetCallStack(state_);
}
