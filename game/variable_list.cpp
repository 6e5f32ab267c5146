/*
 * Holds the script variables in two lists, integers and strings, built from a comma-separated
 * table and searched from the front by name. Load fetches the table and LoadFromText rebuilds both
 * lists; afterwards only values change, through SetValue and SetString, which tell the viewer on
 * request. Declared and requested names go through the same cut, so overlong ones still meet. A
 * load empties the lists, so pointers from FindNum and FindStr must not be kept across it.
 */
#include "game/variable_list.h"

#include <cstring>
#include <string>

#include "game/csv_reader.h"
#include "game/debug_viewers.h"
#include "platform/text.h"

namespace {

// Names fill their 32 bytes without a terminator when they must; lookups cut the given name the
// same way, so a name of 32 bytes or more finds the variable declared with it.
std::string_view NameKey(std::string_view name) {
    // The cut does not split a character, so a long name may keep fewer than 32 bytes.
    return name.substr(0, platform::CutAtCharBoundary(name, CVariableList::kNameSize));
}

// The whole field is cleared first because all 32 bytes go into the settings file and a shorter
// name needs its zero. NameKey keeps the copy within the field.
void StoreName(std::array<char, 32>& field, std::string_view name) {
    field.fill('\0');
    const std::string_view key = NameKey(name);
    std::memcpy(field.data(), key.data(), key.size());
}

// One search for the const and the mutable list.
template <typename List>
auto Find(List& list, std::string_view name) -> decltype(list.data()) {
    const std::string_view key = NameKey(name);
    // A table line may have an empty name; without this test an empty key would find that
    // variable.
    if (key.empty())
        return nullptr;
    // The first match wins: a second declaration of the same name stays in the list but is not
    // reached by name.
    for (auto& v : list) {
        if (platform::EqualsNoCase(platform::FieldText(v.name), key))
            return &v;
    }
    return nullptr;
}

}  // namespace

int CVariableList::Load(const game::ArchiveReader& readData, std::string_view fileName) {
    Release();
    std::vector<uint8_t> bytes;
    if (!readData || !readData(fileName, bytes))
        return 0;
    return LoadFromText(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

int CVariableList::LoadFromText(std::string_view table) {
    // Needed here too, since this method can be called without Load.
    Release();
    if (viewer_)
        viewer_->ClearItems();
    CCsvReader csv;
    std::array<char, 1024> line;
    std::array<char, 1024> field;
    // Counts lines of both kinds together: a string, an integer and a string get rows 0, 1 and 2,
    // although they lie in two lists.
    int row = 0;
    for (size_t pos = csv.SkipLine(table, 0); pos < table.size(); ++row) {
        pos = csv.ReadLine(table, pos, line);
        const std::string_view text = platform::FieldText(line);
        if (text.empty())
            break;
        // Cleared before each column, so that whatever GetField leaves unwritten reads as empty
        // and not as the previous column.
        field.fill('\0');
        csv.GetField(text, field, ',', 0);
        const bool isString = platform::EqualsNoCase(platform::FieldText(field), "STR");
        field.fill('\0');
        csv.GetField(text, field, ',', 1);
        const std::string_view name = platform::FieldText(field);
        if (isString) {
            StrVariable v;
            v.row = row;
            // The name is a view into the field buffer and must be stored before the next fill
            // wipes it.
            StoreName(v.name, name);
            field.fill('\0');
            csv.GetField(text, field, ',', 2);
            platform::CopyBounded(v.value, platform::FieldText(field));
            strs_.push_back(v);
            if (viewer_)
                viewer_->AddItem(row, 0, platform::FieldText(v.name), platform::FieldText(v.value),
                                 0, 0);
        } else {
            NumVariable v;
            v.row = row;
            StoreName(v.name, name);
            // The initial value stays as declared, even outside the range, until the first
            // assignment.
            csv.GetFieldInt(text, v.value, ',', 2);
            csv.GetFieldInt(text, v.min, ',', 3);
            csv.GetFieldInt(text, v.max, ',', 4);
            nums_.push_back(v);
            if (viewer_)
                viewer_->AddItem(row, 1, platform::FieldText(v.name), std::to_string(v.value),
                                 v.min, v.max);
        }
    }
    return 1;
}

void CVariableList::Release() {
    nums_.clear();
    strs_.clear();
}

const NumVariable* CVariableList::FindNum(std::string_view name) const {
    return Find(nums_, name);
}
const StrVariable* CVariableList::FindStr(std::string_view name) const {
    return Find(strs_, name);
}

int CVariableList::GetValue(std::string_view name) const {
    const NumVariable* v = FindNum(name);
    return v ? v->value : 0;
}

int CVariableList::SetValue(std::string_view name, int value, int notify) {
    NumVariable* v = Find(nums_, name);
    if (!v)
        return 0;
    // Two steps in this order, so a range with min > max ends at max.
    v->value = value;
    if (v->min > v->value)
        v->value = v->min;
    // With minimum 10 and maximum 5, a 7 is first raised to 10 and then lowered to 5. A range of 0
    // to 0 turns every assigned value into 0.
    if (v->max <= v->value)
        v->value = v->max;
    // The viewer gets the clamped value, not the argument.
    if (notify == 1 && viewer_)
        viewer_->SetItemText(platform::FieldText(v->name), std::to_string(v->value));
    return 1;
}

int CVariableList::GetString(std::string_view name, std::span<char> buffer) const {
    const StrVariable* v = FindStr(name);
    // Cleared even when the name is unknown, so the caller finds empty text. The search comes
    // first, so a name lying in this same buffer is still read intact.
    if (!buffer.empty())
        std::fill(buffer.begin(), buffer.end(), '\0');
    if (!v)
        return 0;
    // An empty buffer still gives 1 for a known name.
    if (!buffer.empty()) {
        platform::CopyBounded(buffer.data(), buffer.size(), platform::FieldText(v->value));
    }
    return 1;
}

int CVariableList::SetString(std::string_view name, std::string_view text, int notify) {
    StrVariable* v = Find(strs_, name);
    if (!v)
        return 0;
    // A text that had to be cut still counts as success; only an unknown name gives 0.
    platform::CopyBounded(v->value, text);
    if (notify == 1 && viewer_)
        viewer_->SetItemText(platform::FieldText(v->name), platform::FieldText(v->value));
    return 1;
}

int CVariableList::EvalInt(std::string_view text) const {
    // A variable goes before a number: if one is named "10", the text "10" gives its value. A
    // misspelt name quietly becomes 0.
    const NumVariable* v = FindNum(text);
    return v ? v->value : ParseDecimal(text);
}

bool CVariableList::IsGlobalName(std::string_view name) {
    // "g_flag" and a bare "G_" are global, "G" is not.
    return name.size() >= 2 && platform::EqualsNoCase(name.substr(0, 2), "G_");
}
