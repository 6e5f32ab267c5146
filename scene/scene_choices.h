#pragma once
// The decisions the script offers: the choice list of up to five rows drawn over row pictures
// (optionally under a 3- or 5-second countdown), the mask choice over a hit-map picture whose
// colours tell its regions apart, and the six tarot cards the tarot screen deals. The choice
// commands fill the records; the scene picks, blinks, jumps and pushes the list to the backlog.
//
// Rows are the active records in order. The cursor, the hit test and the pick all answer record
// numbers, so a list with a gap (rows 0 and 2 active) still marks, hits and takes the same
// record.

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/dib.h"
#include "engine/direct_draw_surface.h"

struct ChoiceRecord {
    int32_t active = 0;
    int32_t read = 0;      // taken in an earlier play
    int32_t readFlag = 0;  // the choice's number in the file's read flags
    std::array<char, 64> text{};
    std::array<char, 32> file{};
    std::array<char, 64> label{};
};

struct MaskChoiceEntry {
    std::array<char, 32> hover{};  // picture shown while the mouse is over the region
    int32_t hoverX = 0;
    int32_t hoverY = 0;
    std::array<uint8_t, 3> color{};  // the region's colour in the hit map
    std::array<char, 32> file{};
    std::array<char, 64> label{};
};

struct TarotCard {
    int32_t value = 0;
    std::array<char, 32> picture{};
    std::array<char, 32> file{};
    std::array<char, 64> label{};
    int32_t kind = 0;
};

struct ChoiceCountdown {
    int32_t active = 0;
    uint32_t deadline = 0;  // clock, ms
    std::array<char, 32> file{};
    std::array<char, 64> label{};
};

class CSceneChoices {
public:
    static constexpr int kRowCount = 5;
    static constexpr int kMaskEntries = 10;
    static constexpr int kTarotCards = 6;
    static constexpr int kTarotKindLast = 6;  // dealt into the last record
    static constexpr int kRowX = 103;
    static constexpr int kRowPictureTop = 12;  // the row picture stands this far above its text

    // Loads a picture of the picture archives: 1 when it loaded.
    using SurfaceLoader = std::function<int(std::string_view name, CDirectDrawSurface& surface)>;
    using PictureLoader = std::function<int(std::string_view name, CDIB& picture)>;

    void Attach(SurfaceLoader loadSurface, PictureLoader loadPicture);

    // A new play: every record, the mask and tarot blocks, the countdown and the selection empty.
    void Clear();
    // The row pictures of a play; released at its end.
    void CreateSurfaces();
    void ReleaseSurfaces();

    // A choice list or a mask choice waits for the player.
    bool IsOpen() const { return listActive != 0 || maskActive != 0; }
    int ActiveCount() const;
    // The countdown picture (0 holds "カウントダウン1.bmp") for `remainingMs`: picture k shows the
    // last part of second k + 1, so a 3- or 5-second countdown opens on its own number and never
    // reads past the fifth picture.
    static int CountdownPicture(uint32_t remainingMs);
    static constexpr int kCountdownPictures = 5;

    // Where the text of row `row` stands (its picture is kRowPictureTop higher). A fifth row
    // stands one step below the fourth.
    static int RowTextY(int row);

    // The arrow keys move the cursor over the active records, wrapping: up (3) to the previous,
    // from record 0 when none is marked; down (4) to the next, from the top.
    void MoveCursor(int arrowKey);
    // The record whose row holds the point, -1 for none; where rows overlap the later one wins.
    int HitChoice(int x, int y) const;
    // With a record marked, the pick starts: the list closes and the row blinks before the jump.
    // False when none is marked.
    bool StartSelection(uint32_t now);
    // Back to no selection.
    void ResetBlink();

    // --- Drawing ---
    // The rows (the cursor's, or the chosen one on blink counts 2 and 4, selected) and the
    // choice texts over them.
    void DrawRows(CDirectDrawSurface& target, int highlighted);
    CDirectDrawSurface& TextSurface() { return text_; }

    // --- Mask choice ---
    int AddMaskChoice(int n, std::string_view text1, std::string_view text2, int red, int green,
                      int blue);
    int SetMaskChoicePicture(int n, std::string_view picture, int x, int y);
    // -1 clears all ten.
    void ClearMaskChoice(int n);
    const MaskChoiceEntry* GetMaskChoice(int n) const;
    void SetHitMap(std::string_view picture);
    std::array<uint8_t, 3> ReadHitMap(int x, int y) const;
    // The first entry with a label whose colour is the hit map's at the point; -1 for none.
    int HitMaskChoice(int x, int y) const;
    // The hover picture of the entry under the point; 0 while no mask choice is active.
    int DrawMaskChoiceHover(CDirectDrawSurface& target, int x, int y);

    // --- Tarot ---
    // Kind 6 goes to record 5, kinds 0..5 to their own; 0 for any other kind.
    int AddTarotCard(int kind, std::string_view text1, std::string_view text2,
                     std::string_view picture, int value);
    // -1 clears all six.
    void ClearTarotCard(int n);
    const TarotCard* GetTarotCard(int n) const;

    std::array<ChoiceRecord, kRowCount> records{};
    int listActive = 0;
    int cursor = -1;  // the marked record, -1 none

    std::array<char, 32> hitMapName{};
    std::array<MaskChoiceEntry, kMaskEntries> mask{};
    int maskActive = 0;

    std::array<TarotCard, kTarotCards> tarot{};
    int lastTarot = 0;  // the card taken last: record + 1, 1 for the last-kind card

    ChoiceCountdown countdown{};

    int selecting = 0;   // a chosen row blinks before the jump
    int chosenRow = -1;  // the chosen record, -1 none
    uint32_t lastBlink = 0;
    int blink = 0;       // 1..5 while selecting
    int resumeSkip = 0;  // skip was on when the list showed and comes back after the pick

private:
    // The rectangle of row `row` for a picture of that size.
    bool RowContains(int row, const CDirectDrawSurface& picture, int x, int y) const;

    SurfaceLoader loadSurface_;
    PictureLoader loadPicture_;
    CDirectDrawSurface rowNormal_;
    CDirectDrawSurface rowSelected_;
    CDirectDrawSurface text_;
    CDIB hitMap_;
    std::array<CDirectDrawSurface, kMaskEntries> hover_;
};
