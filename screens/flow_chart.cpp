/*
 * Shows a chart of five pages whose nodes appear as the game's variables unlock them, with tabs to
 * switch pages. Fixed tables tie the layout's row numbers to variables, to nodes and to each
 * page's pictures, so the tables and the layout file have to change together. Update finds the row
 * under the mouse, and Run acts on it while stepping through fade in, run, closing and finish.
 * m_page picks both the pictures and the rows drawn, so it is set before either is used.
 */
#include "screens/flow_chart.h"

#include <array>
#include <cstdio>
#include <string>

#include "engine/draw.h"
#include "game/game_app.h"
#include "game/system_data.h"
#include "game/variable_list.h"
#include "scene/game_main.h"

namespace {

// Rows `first` to `last` stand for the variables prefix + number, prefix + number + 1, ...
// written with `digits` digits; `second`, when set, must not be 0 either. Rows no span covers
// always show; a span with no prefix never does.
struct VisibilitySpan {
    int first;
    int last;
    const char* prefix;
    // The number for row `first`; each later row adds one, so {18, 27, "g_zap", 1} gives row 20
    // the variable g_zap003.
    int number;
    const char* second = nullptr;
    // Numbers are padded with zeros to this width, so 1 becomes 001; the tabs use one digit, as in
    // g_flow_menu_1.
    int digits = 3;
};

constexpr const char* kNever = nullptr;

// clang-format off
constexpr VisibilitySpan kVisibility[] = {
    {1, 5, "g_flow_menu_", 1, nullptr, 1},
    {8, 17, "g_root", 1}, {18, 27, "g_zap", 1}, {28, 28, "g_root", 11},
    {29, 35, "g_root", 1}, {36, 38, "g_root", 9}, {39, 39, "g_root", 8}, {40, 49, "g_zap", 1},
    {52, 55, "g_root", 101}, {56, 56, "g_zap", 101}, {57, 57, "g_bad", 101},
    {58, 60, "g_zap", 102}, {61, 61, "g_bad", 102}, {62, 62, "g_root", 105},
    {63, 66, "g_root", 101}, {67, 67, "g_bad", 102}, {68, 68, "g_root", 105},
    {69, 69, "g_zap", 101}, {70, 70, "g_bad", 101}, {71, 73, "g_zap", 102},
    {76, 76, "g_root", 201}, {77, 77, "g_bad", 201}, {78, 80, "g_zap", 201},
    {81, 83, "g_bad", 202}, {84, 84, "g_root", 202}, {85, 86, "g_root", 201},
    {87, 90, "g_bad", 201}, {91, 93, "g_zap", 201},
    {96, 96, "g_root", 302}, {97, 100, kNever, 0}, {101, 101, "g_root", 303},
    {102, 102, "g_zap", 303}, {103, 105, "g_zap", 306}, {106, 106, "g_root", 304},
    {107, 108, "g_bad", 301}, {109, 109, "g_zap", 309}, {110, 111, "g_bad", 303},
    {112, 112, "g_bad", 309}, {113, 113, "g_zap", 304}, {114, 116, "g_zap", 310},
    {117, 117, "g_root", 305}, {118, 119, "g_bad", 305}, {120, 120, "g_zap", 313},
    {121, 121, "g_bad", 307}, {122, 122, "g_bad", 310}, {123, 123, "g_zap", 305},
    {124, 126, "g_zap", 314}, {127, 127, "g_root", 306}, {128, 128, "g_bad", 308},
    {129, 129, "g_bad", 311}, {130, 135, kNever, 0}, {136, 139, "g_zap", 303},
    {140, 140, "g_zap", 310}, {141, 141, "g_zap", 314}, {142, 143, "g_zap", 307},
    {144, 144, "g_root", 304, "g_zap307"}, {145, 145, "g_root", 304, "g_zap308"},
    {146, 147, "g_bad", 301}, {148, 148, "g_zap", 309}, {149, 149, "g_bad", 304},
    {150, 150, "g_bad", 303}, {151, 151, "g_bad", 309}, {152, 153, "g_zap", 311},
    {154, 154, "g_root", 305, "g_zap311"}, {155, 155, "g_root", 305, "g_zap312"},
    {156, 157, "g_bad", 305}, {158, 158, "g_zap", 313}, {159, 159, "g_bad", 307},
    {160, 160, kNever, 0}, {161, 161, "g_bad", 310}, {162, 163, "g_zap", 315},
    {164, 164, "g_root", 306, "g_zap315"}, {165, 165, "g_root", 306, "g_zap316"},
    {166, 166, "g_bad", 308}, {167, 167, "g_bad", 311}, {168, 168, "g_root", 301},
    {169, 170, "g_zap", 301}, {171, 171, "g_root", 303}, {172, 172, "g_root", 301},
    {173, 174, "g_zap", 301}, {175, 175, "g_root", 302},
    {178, 181, "g_root", 401}, {182, 182, "g_zap", 401}, {183, 186, "g_te", 401},
    {187, 189, "g_zap", 402}, {190, 191, "g_root", 405}, {192, 192, "g_root", 409},
    {193, 193, "g_root", 411}, {194, 196, "g_te", 405}, {197, 197, "g_root", 407},
    {198, 198, "g_root", 410}, {199, 199, "g_root", 412}, {200, 200, "g_root", 408},
    {201, 201, "g_bad", 401}, {202, 205, "g_root", 401}, {206, 206, "g_zap", 401},
    {207, 210, "g_te", 401}, {211, 213, "g_zap", 402}, {214, 216, "g_zap", 402, "g_root405"},
    {217, 220, "g_root", 406}, {221, 221, "g_root", 411}, {222, 223, "g_te", 405},
    {224, 224, "g_root", 410}, {225, 225, "g_root", 412}, {226, 226, "g_te", 407},
    {227, 227, "g_bad", 401},
};

// Rows `first` to `last` stand for the nodes (page, number), (page, number + 1), ...
struct NodeSpan {
    int first;
    int last;
    // Counted from 1 like "flow_page", while m_page counts from 0.
    int page;
    int number;
};

// {78, 80, 3, 6} makes row 79 node 7 of page 3. Numbers need not rise with the rows: rows 81 to 83
// go back to nodes 3 to 5.
constexpr NodeSpan kNodes[] = {
    {8, 27, 1, 1}, {52, 61, 2, 1},
    {76, 77, 3, 1}, {78, 80, 3, 6}, {81, 83, 3, 3},
    {96, 96, 4, 1}, {102, 102, 4, 8}, {103, 103, 4, 2}, {104, 105, 4, 9}, {106, 106, 4, 3},
    {107, 108, 4, 19}, {109, 109, 4, 11}, {110, 112, 4, 21}, {113, 113, 4, 12},
    {114, 114, 4, 4}, {115, 116, 4, 13}, {117, 117, 4, 5}, {118, 119, 4, 24},
    {120, 120, 4, 15}, {121, 122, 4, 26}, {123, 123, 4, 16}, {124, 124, 4, 6},
    {125, 126, 4, 17}, {127, 127, 4, 7}, {128, 129, 4, 28}, {172, 174, 4, 30},
    {178, 181, 5, 1}, {182, 182, 5, 13}, {183, 186, 5, 17}, {187, 189, 5, 14},
    {190, 193, 5, 5}, {194, 196, 5, 22}, {197, 200, 5, 9}, {201, 201, 5, 21},
};
// clang-format on

struct PagePictures {
    const char* background;
    const char* lines;
    // The first row of each range, such as 7 or 51, lies in no visibility span and so shows
    // whatever the variables hold.
    int firstRow;
    int lastRow;
};

constexpr std::array<PagePictures, CFlow::kPages> kPagePictures = {{
    {"Flow_BGa.bmp", "Flow_prologue_line.bmp", 7, 49},
    {"Flow_BGb.bmp", "Flow_camp_line.bmp", 51, 73},
    {"Flow_BGc.bmp", "Flow_Escape_line.bmp", 75, 93},
    {"Flow_BGd.bmp", "Flow_Survival01_line.bmp", 95, 175},
    {"Flow_BGe.bmp", "Flow_Survival02_line.bmp", 177, 227},
}};

constexpr char kIconSheet[] = "Flow_icon.bmp";
constexpr char kButtonSheet[] = "Flow_button.bmp";
constexpr char kLayoutFile[] = "system7-1.lib";
constexpr char kPageVariable[] = "flow_page";
constexpr char kNumberVariable[] = "flow_no";
constexpr int kLinesSheet = 2;
constexpr int kButtonsSheet = 3;

// The prefix must not be null, so IsNodeVisible rules out kNever spans before calling this.
std::string VariableName(const VisibilitySpan& span, int row) {
    char number[16];
    std::snprintf(number, sizeof number, "%0*d", span.digits, span.number + row - span.first);
    return std::string(span.prefix) + number;
}

// Rows 1 to 5 are the tabs of pages 0 to 4.
bool IsPageTab(int row) {
    return row >= 1 && row <= CFlow::kPages;
}

}  // namespace

CFlow::CFlow() {
    SetClassNames("CFlow", game_texts::kLabelFlow);
    SetHandler(0, &CFlow::Update);
    SetHandler(1, &CFlow::Run);
}

int CFlow::Open(CTask* owner, EndCallback callback, int fromStart) {
    if (!OpenWith(owner, callback, kOpenPriority))
        return 0;
    m_page = 0;
    // A "flow_page" the chart has no page for shows the first one: no tab could be lit and no
    // node drawn on a page that does not exist.
    if (!fromStart && g_pGameApp) {
        // The variable counts pages from 1: a value of 3 gives page 2, and 0 gives -1, which fails
        // the range test.
        const int page = g_pGameApp->GetVariables().GetValue(kPageVariable) - 1;
        if (page >= 0 && page < kPages)
            m_page = page;
    }
    m_pageBackground.Create(CGameApp::kScreenWidth, CGameApp::kScreenHeight, kSystemMemory);
    LoadPageImages();
    m_layout.Load(kLayoutFile);
    return 1;
}

// The first span holding the row decides. Its variable has to be exactly 1, whereas the second
// passes on any value but 0: row 145 needs g_root304 at 1 and g_zap308 not 0.
bool CFlow::IsNodeVisible(int row, const CVariableList& variables) {
    for (const VisibilitySpan& span : kVisibility) {
        if (row < span.first || row > span.last)
            continue;
        if (!span.prefix)
            return false;
        if (variables.GetValue(VariableName(span, row)) != 1)
            return false;
        return !span.second || variables.GetValue(span.second) != 0;
    }
    return row >= 1 && row <= kRows;
}

// Rows outside kNodes get an empty FlowNode, whose page 0 IsCurrentNode takes as no node.
FlowNode CFlow::NodeOf(int row) {
    for (const NodeSpan& span : kNodes) {
        if (row >= span.first && row <= span.last)
            return {span.page, span.number + row - span.first};
    }
    return {};
}

bool CFlow::IsCurrentNode(int row) const {
    // Without the scene as owner no node is marked, even if the variables still name one.
    if (!IsOwnedByScene())
        return false;
    const FlowNode node = NodeOf(row);
    const CVariableList& variables = g_pGameApp->GetVariables();
    // The test for page 0 keeps a row without a node from matching when both variables are 0.
    return node.page != 0 && variables.GetValue(kPageVariable) == node.page &&
           variables.GetValue(kNumberVariable) == node.number;
}

std::pair<int, int> CFlow::NodeRowsOf(int page) {
    // An empty range, so that a loop from first to last draws nothing.
    if (page < 0 || page >= kPages)
        return {1, 0};
    const PagePictures& pictures = kPagePictures[static_cast<size_t>(page)];
    return {pictures.firstRow, pictures.lastRow};
}

void CFlow::LoadPageImages() {
    if (!g_pGameApp)
        return;
    g_pGameApp->LoadSurface(kIconSheet, m_icons, nullptr);
    g_pGameApp->LoadSurface(kButtonSheet, m_buttons, nullptr);
    // m_page must be a valid index here; Open and Run set it from 0 to kPages - 1.
    const PagePictures& pictures = kPagePictures[static_cast<size_t>(m_page)];
    g_pGameApp->LoadSurface(pictures.background, m_pageBackground, nullptr);
    g_pGameApp->LoadSurface(pictures.lines, m_lines, nullptr);
}

CDirectDrawSurface& CFlow::SheetOf(const LayoutRow& row) {
    switch (row.sheet) {
        case kLinesSheet:
            return m_lines;
        case kButtonsSheet:
            return m_buttons;
        default:
            return m_icons;
    }
}

// The background covers the whole target first, so nothing of the last frame remains under the
// rows. Run tests g_pGameApp before it leads here.
void CFlow::Draw(CDirectDrawSurface& target) {
    target.BitBlt(0, 0, CGameApp::kScreenWidth, CGameApp::kScreenHeight, m_pageBackground, 0, 0, 0);
    const CVariableList& variables = g_pGameApp->GetVariables();
    const auto draw = [&](int row, LayoutLookIndex look) {
        const LayoutRow& layout = m_layout[row];
        CDirectDrawSurface& sheet = SheetOf(layout);
        // Sheets drawn without an alpha plane are copied as they stand.
        DrawLayoutLook(target, sheet, layout, look, sheet.HasAlpha() ? 2 : 0);
    };
    for (int row = 1; row <= kCloseRow; ++row) {
        if (!IsNodeVisible(row, variables))
            continue;
        // On page 2, row 3 keeps the hover look wherever the mouse is. A hidden tab is left out
        // even while its page is shown.
        const bool shownTab = row == m_page + 1;
        draw(row, shownTab ? kLookHover : LookOf(true, row == m_hover, m_held != 0));
    }
    const auto [first, last] = NodeRowsOf(m_page);
    for (int row = first; row <= last; ++row) {
        // Here the pressed look marks the current node; nodes do not react to the mouse.
        if (IsNodeVisible(row, variables))
            draw(row, IsCurrentNode(row) ? kLookPressed : kLookNormal);
    }
}

// Draws the complete page into the work page first, so the fade has a finished picture to move
// towards.
void CFlow::FadeToPage() {
    CDirectDrawSurface& page = g_pGameApp->GetWorkPage();
    Draw(page);
    FadeInOverScene(page);
}

void CFlow::Update() {
    if (AnswerTitleQuestion())
        return;
    // Cleared before the dialog test, so while a dialog is up a click in Run matches neither a tab
    // nor the close button.
    m_hover = 0;
    if (IsDialogShown() || !g_pGameApp)
        return;
    const auto [x, y] = MousePos();
    const CVariableList& variables = g_pGameApp->GetVariables();
    // Rows are tested one by one so that a hidden tab cannot catch the mouse. Where two visible
    // rows overlap, the higher number wins.
    for (int row = 1; row <= kCloseRow; ++row) {
        if (IsNodeVisible(row, variables) && m_layout.HoverRow(row, row, x, y) == row)
            m_hover = row;
    }
}

void CFlow::Run() {
    if (!g_pGameApp)
        return;
    CDirectDrawSurface& back = *g_pGameApp->GetDraw().GetSecondarySurface();
    switch (m_state) {
        case kStateFadeIn:
            // Set before the fade, so the next run draws the chart instead of starting the fade
            // again.
            m_state = kStateRun;
            FadeToPage();
            break;
        case kStateRun:
            // A click on row 4 opens page 3. The page changes before the load and the fade, since
            // both read it. The tab already shown reloads and fades as well.
            if (m_clicked && IsPageTab(m_hover)) {
                m_clicked = 0;
                m_page = m_hover - 1;
                LoadPageImages();
                FadeToPage();
                break;
            }
            // This frame is still drawn; the closing state acts on the next run.
            if (m_clicked && m_hover == kCloseRow)
                m_state = kStateClosing;
            // A click that hit nothing is dropped, so it cannot take effect later when the mouse
            // has moved onto a button.
            m_clicked = 0;
            Draw(back);
            break;
        case kStateClosing:
            m_state = kStateFinish;
            FadeBackToScene();
            break;
        case kStateFinish:
            g_pGameApp->GetScene().WriteSystemData(CSystemData::kFileName);
            Finish();
            break;
        default:
            break;
    }
}

// Open fills all four surfaces again, so the chart can be reopened after this.
void CFlow::ReleaseSurfaces() {
    m_pageBackground.Release();
    m_icons.Release();
    m_lines.Release();
    m_buttons.Release();
}
