/*
 * Keeps the choice list, the mask choice and the tarot cards as fixed arrays of records, and
 * answers cursor moves, hit tests and drawing from them. Pictures come through the two loaders
 * handed to Attach, so Attach has to precede CreateSurfaces, SetMaskChoicePicture and SetHitMap,
 * which otherwise load none. ReleaseSurfaces frees surfaces alone and leaves the records standing,
 * while Clear empties the records but keeps the row pictures.
 */
#include "scene/scene_choices.h"

#include <algorithm>

#include "engine/alpha_plane.h"
#include "platform/text.h"
#include "velmora_scene/scene_texts.h"

namespace {

// Text rows of the list; the fifth stands one step below the fourth.
constexpr int kRowTextY[CSceneChoices::kRowCount] = {134, 198, 261, 322, 383};
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// The file and label of a decision: with two names the first is the file; with one, the label.
// Names that do not fit their fields are refused: a cut one would jump to the wrong place.
bool TargetFits(std::string_view text1, std::string_view text2) {
    // Strictly below the field size, which leaves a byte for the closing zero: a lone label may
    // have 63 bytes, a file name 31.
    if (text2.empty())
        return text1.size() < 64;
    return text1.size() < 32 && text2.size() < 64;
}

// Expects names that TargetFits has passed and a freshly reset record: with one name the file
// field is not written, so an old file name would survive.
template <class Record>
void TakeTarget(Record& record, std::string_view text1, std::string_view text2) {
    if (text2.empty()) {
        platform::CopyBounded(record.label, text1);
    } else {
        platform::CopyBounded(record.file, text1);
        platform::CopyBounded(record.label, text2);
    }
}

}  // namespace

void CSceneChoices::Attach(SurfaceLoader loadSurface, PictureLoader loadPicture) {
    loadSurface_ = std::move(loadSurface);
    loadPicture_ = std::move(loadPicture);
}

void CSceneChoices::Clear() {
    records = {};
    listActive = 0;
    cursor = -1;
    ClearMaskChoice(-1);
    hitMapName = {};
    hitMap_.Destroy();
    maskActive = 0;
    tarot = {};
    lastTarot = 0;
    countdown = {};
    ResetBlink();
    resumeSkip = 0;
    // The text surface may not have been created yet. Pixels and alpha plane are both blanked,
    // since DrawRows lays this surface over the rows of the next list.
    if (text_.GetDDSurface()) {
        text_.Fill(0, 0, 0);
        text_.GetAlphaPlane()->Fill(0);
    }
}

// Loads only what is missing, so a repeated call keeps the existing surfaces and the text already
// drawn.
void CSceneChoices::CreateSurfaces() {
    if (loadSurface_) {
        if (!rowNormal_.GetDDSurface())
            loadSurface_(scene_texts::kChoiceRow, rowNormal_);
        if (!rowSelected_.GetDDSurface())
            loadSurface_(scene_texts::kChoiceRowSelected, rowSelected_);
    }
    if (!text_.GetDDSurface())
        text_.Create(kScreenWidth, kScreenHeight, kSystemMemory);
}

void CSceneChoices::ReleaseSurfaces() {
    rowNormal_.Release();
    rowSelected_.Release();
    text_.Release();
    for (CDirectDrawSurface& surface : hover_)
        surface.Release();
}

int CSceneChoices::ActiveCount() const {
    return static_cast<int>(std::count_if(records.begin(), records.end(),
                                          [](const ChoiceRecord& r) { return r.active; }));
}

int CSceneChoices::CountdownPicture(uint32_t remainingMs) {
    // Taking 1 off first puts whole seconds in the lower picture: 3000 gives 2999 / 1000 = 2, the
    // third picture, while 3001 gives 3. The max keeps 0 from wrapping to a huge unsigned value.
    const uint32_t second = (std::max(remainingMs, 1u) - 1) / 1000;
    return static_cast<int>(std::min<uint32_t>(second, kCountdownPictures - 1));
}

int CSceneChoices::RowTextY(int row) {
    return kRowTextY[std::clamp(row, 0, kRowCount - 1)];
}

void CSceneChoices::MoveCursor(int arrowKey) {
    if ((arrowKey != 3 && arrowKey != 4) || ActiveCount() == 0)
        return;
    // Up is a step of 4, which is -1 modulo 5. With nothing marked, up starts from 0 and tries
    // record 4 first; down starts from -1 and tries record 0. From a marked record the fifth try
    // is that record itself, so a single active one stays marked.
    const int step = arrowKey == 3 ? kRowCount - 1 : 1;
    int record = cursor >= 0 ? cursor : (arrowKey == 3 ? 0 : -1);
    for (int tries = 0; tries < kRowCount; ++tries) {
        record = (record + step + kRowCount) % kRowCount;
        if (records[record].active) {
            cursor = record;
            return;
        }
    }
}

bool CSceneChoices::RowContains(int row, const CDirectDrawSurface& picture, int x, int y) const {
    const int top = RowTextY(row) - kRowPictureTop;
    return x >= kRowX && x <= kRowX + picture.GetWidth() && y >= top &&
           y <= top + picture.GetHeight();
}

int CSceneChoices::HitChoice(int x, int y) const {
    int hit = -1;
    int row = 0;
    for (int record = 0; record < kRowCount; ++record) {
        if (!records[record].active)
            continue;
        const CDirectDrawSurface& picture = record == chosenRow ? rowSelected_ : rowNormal_;
        if (RowContains(row, picture, x, y))
            hit = record;
        // Only active records use up a row: with records 0 and 2 active, record 2 is tested at row
        // 1, whose top is 198 - 12 = 186. DrawRows counts the same way, and the two must agree.
        ++row;
    }
    return hit;
}

// The records stay filled, so the chosen one can still be read through chosenRow after the list
// closes. ResetBlink ends the selection without reopening the list.
bool CSceneChoices::StartSelection(uint32_t now) {
    if (cursor < 0 || cursor >= kRowCount || !records[cursor].active)
        return false;
    listActive = 0;
    selecting = 1;
    chosenRow = cursor;
    blink = 1;
    lastBlink = now;
    return true;
}

void CSceneChoices::ResetBlink() {
    selecting = 0;
    lastBlink = 0;
    blink = 0;
    chosenRow = -1;
}

void CSceneChoices::DrawRows(CDirectDrawSurface& target, int highlighted) {
    int row = 0;
    for (int record = 0; record < kRowCount; ++record) {
        if (!records[record].active)
            continue;
        CDirectDrawSurface& picture = record == highlighted ? rowSelected_ : rowNormal_;
        if (picture.GetDDSurface()) {
            target.BitBlt(kRowX, RowTextY(row) - kRowPictureTop, picture.GetWidth(),
                          picture.GetHeight(), picture, 0, 0, 0);
        }
        // A row without a picture still counts, so the rows below keep their places under the
        // texts.
        ++row;
    }
    if (text_.GetDDSurface())
        target.BitBlt(0, 0, kScreenWidth, kScreenHeight, text_, 0, 0, 2);
}

int CSceneChoices::AddMaskChoice(int n, std::string_view text1, std::string_view text2, int red,
                                 int green, int blue) {
    if (n < 0 || n >= kMaskEntries || !TargetFits(text1, text2))
        return 0;
    MaskChoiceEntry& entry = mask[n];
    const std::array<char, 32> hover = entry.hover;
    const int x = entry.hoverX, y = entry.hoverY;
    entry = MaskChoiceEntry{};
    // The hover picture belongs to its surface, which the entry keeps.
    entry.hover = hover;
    entry.hoverX = x;
    entry.hoverY = y;
    entry.color = {static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                   static_cast<uint8_t>(blue)};
    TakeTarget(entry, text1, text2);
    return 1;
}

int CSceneChoices::SetMaskChoicePicture(int n, std::string_view picture, int x, int y) {
    if (n < 0 || n >= kMaskEntries)
        return 0;
    MaskChoiceEntry& entry = mask[n];
    // The old picture goes first and the name is stored only after a successful load, so a failed
    // one leaves the name empty. The position is still taken and 1 returned.
    hover_[n].Release();
    entry.hover = {};
    if (!picture.empty() && loadSurface_ && loadSurface_(picture, hover_[n]))
        platform::CopyBounded(entry.hover, picture);
    entry.hoverX = x;
    entry.hoverY = y;
    return 1;
}

void CSceneChoices::ClearMaskChoice(int n) {
    for (int i = 0; i < kMaskEntries; ++i) {
        if (n == -1 || n == i) {
            hover_[i].Release();
            mask[i] = MaskChoiceEntry{};
        }
    }
}

const MaskChoiceEntry* CSceneChoices::GetMaskChoice(int n) const {
    return n >= 0 && n < kMaskEntries ? &mask[n] : nullptr;
}

void CSceneChoices::SetHitMap(std::string_view picture) {
    hitMapName = {};
    hitMap_.Destroy();
    if (!picture.empty() && loadPicture_ && loadPicture_(picture, hitMap_))
        platform::CopyBounded(hitMapName, picture);
}

std::array<uint8_t, 3> CSceneChoices::ReadHitMap(int x, int y) const {
    if (x < 0 || y < 0 || x >= hitMap_.GetWidth() || y >= hitMap_.GetHeight())
        return {0, 0, 0};
    const uint8_t* bgr = const_cast<CDIB&>(hitMap_).GetPixel(x, y);
    if (!bgr)
        return {0, 0, 0};
    // The pixel holds blue first. It is turned round because HitMaskChoice compares the whole
    // triple with the red, green, blue order that AddMaskChoice stores.
    return {bgr[2], bgr[1], bgr[0]};
}

int CSceneChoices::HitMaskChoice(int x, int y) const {
    const std::array<uint8_t, 3> colour = ReadHitMap(x, y);
    for (int i = 0; i < kMaskEntries; ++i) {
        // A cleared entry answers no click, whatever colour its region has.
        if (!platform::FieldText(mask[i].label).empty() && mask[i].color == colour)
            return i;
    }
    return -1;
}

int CSceneChoices::DrawMaskChoiceHover(CDirectDrawSurface& target, int x, int y) {
    if (!maskActive)
        return 0;
    const int n = HitMaskChoice(x, y);
    if (n >= 0 && hover_[n].GetDDSurface()) {
        target.BitBlt(mask[n].hoverX, mask[n].hoverY, hover_[n].GetWidth(), hover_[n].GetHeight(),
                      hover_[n], 0, 0, 2);
    }
    // Tells that a mask choice is active, even when no picture was drawn.
    return 1;
}

int CSceneChoices::AddTarotCard(int kind, std::string_view text1, std::string_view text2,
                                std::string_view picture, int value) {
    int n = kind;
    if (kind == kTarotKindLast)
        n = kTarotCards - 1;
    else if (kind < 0 || kind >= kTarotCards)
        return 0;
    // Checked before the record is touched, so a refused card leaves the earlier one in place.
    if (!TargetFits(text1, text2))
        return 0;
    TarotCard& card = tarot[n];
    card = TarotCard{};
    TakeTarget(card, text1, text2);
    card.value = value;
    // The kind as given, not the record number: kinds 5 and 6 share record 5, where the later card
    // replaces the earlier, and this field tells which of them it holds.
    card.kind = kind;
    platform::CopyBounded(card.picture, picture);
    return 1;
}

void CSceneChoices::ClearTarotCard(int n) {
    for (int i = 0; i < kTarotCards; ++i) {
        if (n == -1 || n == i)
            tarot[i] = TarotCard{};
    }
}

const TarotCard* CSceneChoices::GetTarotCard(int n) const {
    return n >= 0 && n < kTarotCards ? &tarot[n] : nullptr;
}
