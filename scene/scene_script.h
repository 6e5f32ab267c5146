#pragma once
// The scene's place in the scenario: the loaded script, the byte position of its next unit and
// the call stack, with the read flags kept in step at every load, jump, call and return.
//
// A jump into another file reads that file and finds the label before anything changes: when
// either fails, the current script and position stay as they were and the failure is logged,
// so a broken jump never leaves a position that points into the wrong text.

#include <string_view>

#include "game/file_source.h"
#include "game/script_parser.h"

class CKidoku;
class CViewerNumList;
class CViewerScript;

class CSceneScript {
public:
    // `readScript` reads a file of the script archive; `readFlags` (may be null) follows the
    // position; `log` takes script errors.
    void Attach(game::ArchiveReader readScript, CKidoku* readFlags, game::ErrorLog log);
    // The debug script viewer (may be null) is given the text of every script the scene takes,
    // by a load, a jump or a return into another file.
    void SetViewer(CViewerScript* viewer) { viewer_ = viewer; }
    // The debug variable viewer (may be null) is told each of those scripts by name and label
    // count, as the loader's log would frame it.
    void SetLogViewer(CViewerNumList* viewer) { logViewer_ = viewer; }

    // Frees the text and the labels, clears the name, the call stack and the position.
    void Clear();

    // Makes `name` the current script from its start of text (the position is left to the
    // caller). An empty name or the current one changes nothing. A name that does not fit the
    // 32-byte name field is refused; a file that cannot be read leaves no script (the scene has
    // no text). 1 when `name` is the current script afterwards.
    int Load(std::string_view name);
    // Moves to a label of the current script; 0, logged, when it has none of that name.
    int JumpLabel(std::string_view label);
    // To `label` of `file`. An empty label takes `file` as a label of the current script; an
    // empty file or the current one jumps within it. 1 when the position moved.
    int Jump(std::string_view file, std::string_view label);
    // Jump, remembering the current file and position as the return address. Refused (and the
    // position kept) when the call stack is full.
    int Call(std::string_view file, std::string_view label);
    // Back to the last return address; 0 and nothing changes on an empty stack.
    int Return();
    void ClearCalls();

    ScriptState& State() { return state_; }
    const ScriptState& State() const { return state_; }
    std::string_view Text() const { return state_.text; }
    std::string_view FileName() const;
    int Position() const { return position_; }
    void SetPosition(int position) { position_ = position; }
    // The script has no unit left at the position.
    bool AtEnd() const { return position_ < 0 || static_cast<size_t>(position_) >= Text().size(); }

    CKidoku* ReadFlags() const { return readFlags_; }
    // A line in the game's error log about the script.
    void Log(std::string_view message, std::string_view detail) const;

private:
    // Reads `name` into `state` (text, labels, name); 0 and a line in the log on failure.
    int Read(std::string_view name, ScriptState& state) const;
    // Takes the text, labels and name of `loaded`, keeping the call stack.
    void Adopt(ScriptState& loaded);
    void MoveTo(int position);

    CScriptParser parser_;
    CKidoku* readFlags_ = nullptr;
    CViewerScript* viewer_ = nullptr;
    CViewerNumList* logViewer_ = nullptr;
    game::ErrorLog log_;
    ScriptState state_;
    int position_ = 0;
};
