#include "ui/access_tree.h"


#include <algorithm>
#include <iterator>
#include <string_view>
#include <tuple>
#include <cstdlib>
#include <mutex>

#include "base/program.h"
#include "ui/frame.h"
#include "ui/function_menu.h"
#include "ui/interaction.h"
#include "ui/warning.h"

namespace kdx {
namespace {

constexpr int AREA_SAVE = 0, AREA_STATUS = 1, AREA_DISCARD = 2, AREA_APPLY = 3;
constexpr int AREA_PROFILE_FIRST = 4;
constexpr int AREA_TAB_FIRST = 9;
constexpr int AREA_MINIMISE = 12, AREA_HIDE = 13, AREA_IMPORT = 14, AREA_EXPORT = 15, AREA_RESET = 16;
constexpr int AREA_SLOT_FIRST = 17;
constexpr int AREA_DPI_SWITCH_FIRST = 27;
constexpr int AREA_WHEEL_0 = 32;
constexpr int AREA_DPI_SELECT_FIRST = 41;
constexpr int AREA_SLIDER_FIRST = 45;
constexpr int LIGHTING_MODES = 4;
constexpr int ADVANCED_RECORD = 4, ADVANCED_REPEAT = 6;

AreaRef Main(int i) { return {AreaTable::Main, i}; }

// Save, import and export act on the main page only (elsewhere a press on
// them does nothing): they are stops there alone.
void StripTail(std::vector<AreaRef>& order, uint8_t page) {
    const bool main = page == PAGE_MAIN;
    for (int i : {AREA_SAVE, AREA_DISCARD, AREA_APPLY, AREA_IMPORT, AREA_EXPORT, AREA_RESET, AREA_MINIMISE, AREA_HIDE}) {
        const bool mainOnly = i == AREA_SAVE || i == AREA_IMPORT || i == AREA_EXPORT;
        if (main || !mainOnly) order.push_back(Main(i));
    }
}

Rect Union(Rect a, const Rect& b) {
    if (a.right <= a.left || a.bottom <= a.top) return b;
    if (b.right <= b.left || b.bottom <= b.top) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

std::wstring Caption(const SkinButton& b, const std::wstring& otherwise) {
    return b.caption.empty() ? otherwise : b.caption;
}

std::wstring Number(int n) { return std::to_wstring(n); }

std::wstring DpiText(const Language& t, int code) {
    const std::string_view label = DpiCodeLabel(code);
    return t.Format(TextId::AccDpiValue, {std::wstring(label.begin(), label.end())});
}

std::wstring FunctionLabel(const Program& program, int32_t code) {
    if (code >= FN_MACRO_BASE) {
        const int64_t macro = static_cast<int64_t>(code) - FN_MACRO_BASE;
        if (macro < program.macros.macroCount && macro < MAX_MACROS) return program.macros.macros[macro].Name();
    }
    if (code < 0 || code >= FUNCTION_LABEL_COUNT) return std::wstring();
    return program.skin.functionNames[static_cast<size_t>(code)];
}

AccNode MainNode(Program& program, const Language& t, int i) {
    const SkinTables& skin = program.skin;
    const ProfileSettings& s = program.config.settings;
    const SkinButton& b = skin.mainButtons[static_cast<size_t>(i)];
    AccNode n;
    n.area = Main(i);
    n.location = b.AsRect();
    n.state = ACC_FOCUSABLE;
    n.defaultAction = t[TextId::ActPress];
    if (i >= AREA_PROFILE_FIRST && i < AREA_PROFILE_FIRST + PROFILE_COUNT) {
        const int profile = i - AREA_PROFILE_FIRST + 1;
        n.name = Caption(b, t.Format(TextId::ProfileNumber, {Number(profile)}));
        n.role = AccRole::RadioButton;
        if (program.config.currentProfile == profile) n.state |= ACC_CHECKED;
        n.defaultAction = t[TextId::ActCheck];
    } else if (i >= AREA_TAB_FIRST && i < AREA_TAB_FIRST + 3) {
        static const TextId names[] = {TextId::AccTabButtons, TextId::AccTabMacros, TextId::AccTabLighting};
        n.name = Caption(b, t[names[i - AREA_TAB_FIRST]]);
        n.role = AccRole::PageTab;
        if (program.page.page == i - AREA_TAB_FIRST) n.state |= ACC_SELECTED;
        n.defaultAction = t[TextId::ActSwitch];
    } else if (i >= AREA_SLOT_FIRST && i < AREA_SLOT_FIRST + BUTTON_COUNT) {
        const int button = i - AREA_SLOT_FIRST + 1;
        n.name = t.Format(TextId::AccButtonSlot, {Number(button), FunctionLabel(program, s.keyFunction[button - 1])});
        n.state |= ACC_HAS_POPUP;
        n.defaultAction = t[TextId::ActOpen];
    } else if (i >= AREA_DPI_SWITCH_FIRST && i < AREA_DPI_SWITCH_FIRST + DPI_LEVEL_COUNT) {
        const int level = i - AREA_DPI_SWITCH_FIRST;
        n.name = Caption(b, t.Format(TextId::AccDpiLevel, {Number(level + 1)}));
        n.role = AccRole::CheckBox;
        if (s.dpiSetEnabled[level]) n.state |= ACC_CHECKED;
        n.defaultAction = t[s.dpiSetEnabled[level] ? TextId::ActUncheck : TextId::ActCheck];
    } else if (i >= AREA_DPI_SELECT_FIRST && i < AREA_DPI_SELECT_FIRST + DPI_LEVEL_COUNT) {
        const int level = i - AREA_DPI_SELECT_FIRST;
        n.name = Caption(b, t.Format(TextId::AccDpiLevelActive, {Number(level + 1)}));
        n.role = AccRole::RadioButton;
        if (s.dpiLevel == level) n.state |= ACC_CHECKED;
        if (!s.dpiSetEnabled[level]) n.state |= ACC_UNAVAILABLE;
        n.defaultAction = t[TextId::ActCheck];
    } else if (i == AREA_WHEEL_0 || i == AREA_WHEEL_0 + 1) {
        n.name = Caption(b, t[i == AREA_WHEEL_0 ? TextId::AccWheelNormal : TextId::AccWheelReversed]);
        n.role = AccRole::RadioButton;
        if (s.wheelStatus == i - AREA_WHEEL_0) n.state |= ACC_CHECKED;
        n.defaultAction = t[TextId::ActCheck];
    } else {
        // The strip's areas by number; none: no name of its own.
        static const struct {
            int area;
            TextId name;
        } strip[] = {{AREA_SAVE, TextId::AccSave},         {AREA_DISCARD, TextId::AccDiscard},
                     {AREA_APPLY, TextId::AccApply},       {AREA_MINIMISE, TextId::AccMinimise},
                     {AREA_HIDE, TextId::AccHide},         {AREA_IMPORT, TextId::AccImportProfile},
                     {AREA_EXPORT, TextId::AccExportProfile}, {AREA_RESET, TextId::AccFactoryReset}};
        std::wstring otherwise;
        for (const auto& e : strip)
            if (e.area == i) otherwise = t[e.name];
        n.name = Caption(b, otherwise);
    }
    return n;
}

AccNode SliderNode(Program& program, const Language& t, int level) {
    const ProfileSettings& s = program.config.settings;
    AccNode n;
    n.area = {AreaTable::Slider, level};
    n.name = t.Format(TextId::AccDpiSlider, {Number(level + 1)});
    n.role = AccRole::Slider;
    n.state = ACC_FOCUSABLE;
    if (!s.dpiSetEnabled[level]) n.state |= ACC_UNAVAILABLE;
    n.value = DpiText(t, s.dpiSet[level]);
    n.location = AreaLocation(program.skin, n.area);
    return n;
}

AccNode ColorNode(Program& program, const Language& t, int i) {
    const SkinButton& b = program.skin.colorButtons[static_cast<size_t>(i)];
    static const TextId modes[] = {TextId::AccColourCycle, TextId::AccFastCycle, TextId::AccSteady,
                                   TextId::AccLightOff};
    AccNode n;
    n.area = {AreaTable::Color, i};
    n.name = Caption(b, t[modes[i % LIGHTING_MODES]]);
    n.role = AccRole::RadioButton;
    n.state = ACC_FOCUSABLE;
    if (program.config.settings.ledStatus == i) n.state |= ACC_CHECKED;
    n.location = b.AsRect();
    n.defaultAction = t[TextId::ActCheck];
    return n;
}

AccNode AdvancedNode(Program& program, const Language& t, int i) {
    const SkinButton& b = program.skin.advancedButtons[static_cast<size_t>(i)];
    // Names of the page's areas by number, for a picture without a caption.
    static const struct {
        int area;
        TextId name;
    } names[] = {{0, TextId::AccImportMacros},      {1, TextId::AccExportMacros},
                 {2, TextId::AccAddMacro},          {3, TextId::AccDeleteMacro},
                 {ADVANCED_RECORD, TextId::Record}, {5, TextId::AccSetRepeatCount},
                 {ADVANCED_REPEAT, TextId::AccRepeat}, {ADVANCED_UNTIL_STOPPED, TextId::AccRepeatUntilStopped},
                 {ADVANCED_DELAYS_FIRST, TextId::AccDelaysRecorded}, {ADVANCED_DELAYS_FIRST + 1, TextId::AccDelaysFixed},
                 {ADVANCED_DELAYS_LAST, TextId::AccDelaysNone}};
    std::wstring otherwise;
    for (const auto& e : names)
        if (e.area == i) otherwise = t[e.name];
    AccNode n;
    n.area = {AreaTable::Advanced, i};
    n.name = Caption(b, otherwise);
    n.state = ACC_FOCUSABLE;
    n.location = b.AsRect();
    n.defaultAction = t[TextId::ActPress];
    if (i == ADVANCED_RECORD) {
        const bool recording = program.editing.isRecording != 0;
        n.name = t[recording ? TextId::Stop : TextId::Record];
        if (recording) n.state |= ACC_PRESSED;
    } else if (i == ADVANCED_REPEAT || i == ADVANCED_UNTIL_STOPPED) {
        n.role = AccRole::CheckBox;
        const int current = program.macros.currentMacro;
        const uint8_t mode = i == ADVANCED_REPEAT ? REPEAT_TIMES : REPEAT_UNTIL_STOPPED;
        if (current >= 0 && current < MAX_MACROS && program.macros.macros[current].repeatMode == mode)
            n.state |= ACC_CHECKED;
        n.defaultAction = t[TextId::ActToggle];
    } else if (i >= ADVANCED_DELAYS_FIRST && i <= ADVANCED_DELAYS_LAST) {
        n.role = AccRole::RadioButton;
        if (program.editing.recordDelayMode == i - ADVANCED_DELAYS_FIRST) n.state |= ACC_CHECKED;
        n.defaultAction = t[TextId::ActCheck];
    } else if (i == ADVANCED_INJECTED) {
        n.name = Caption(b, t[TextId::AccIncludeInjected]);
        n.role = AccRole::CheckBox;
        if (program.editing.recordInjected != 0) n.state |= ACC_CHECKED;
        n.defaultAction = t[TextId::ActToggle];
    }
    return n;
}

AccNode ControlNode(Program& program, const Language& t, int i) {
    static const TextId names[] = {TextId::AccMacroName,   TextId::AccMacroList,   TextId::AccMacroEvents,
                                   TextId::AccRepeatCount, TextId::AccFixedDelay, TextId::AccVariation};
    AccNode n;
    n.area = {AreaTable::Control, i};
    n.name = t[names[i]];
    n.role = (i == CONTROL_MACRO_LIST || i == CONTROL_EVENT_LIST) ? AccRole::List : AccRole::EditText;
    n.state = ACC_FOCUSABLE;
    n.location = AreaLocation(program.skin, n.area);
    n.defaultAction = t[TextId::ActFocus];
    return n;
}

AccNode NodeOf(Program& program, const Language& t, AreaRef a) {
    switch (a.table) {
        case AreaTable::Main: return MainNode(program, t, a.index);
        case AreaTable::Color: return ColorNode(program, t, a.index);
        case AreaTable::Advanced: return AdvancedNode(program, t, a.index);
        case AreaTable::Slider: return SliderNode(program, t, a.index);
        case AreaTable::Control: return ControlNode(program, t, a.index);
        case AreaTable::None: break;
    }
    return AccNode{};
}

Rect RowRect(int32_t row, int32_t itemWidth, int32_t itemHeight) {
    return {0, (row - 1) * itemHeight, itemWidth, row * itemHeight};
}

}  // namespace

std::vector<AreaRef> FocusOrder(uint8_t page) {
    std::vector<AreaRef> order;
    for (int p = 0; p < PROFILE_COUNT; ++p) order.push_back(Main(AREA_PROFILE_FIRST + p));
    for (int t = 0; t < 3; ++t) order.push_back(Main(AREA_TAB_FIRST + t));
    if (page == PAGE_MAIN) {
        for (int b = 0; b < BUTTON_COUNT; ++b) order.push_back(Main(AREA_SLOT_FIRST + b));
        for (int level = 0; level < DPI_LEVEL_COUNT; ++level) {
            order.push_back(Main(AREA_DPI_SWITCH_FIRST + level));
            order.push_back(Main(AREA_DPI_SELECT_FIRST + level));
            order.push_back({AreaTable::Slider, level});
        }
        order.push_back(Main(AREA_WHEEL_0));
        order.push_back(Main(AREA_WHEEL_0 + 1));
    } else if (page == PAGE_LIGHTING) {
        for (int m = 0; m < LIGHTING_MODES; ++m) order.push_back({AreaTable::Color, m});
    } else if (page == PAGE_ADVANCED) {
        // The macro column, then the event column. A control added to the
        // page takes its place in this table.
        static const AreaRef column[] = {{AreaTable::Control, CONTROL_NAME_BOX}, {AreaTable::Advanced, 2},
                                  {AreaTable::Control, CONTROL_MACRO_LIST}, {AreaTable::Advanced, 3},
                                  {AreaTable::Advanced, 0},               {AreaTable::Advanced, 1},
                                  {AreaTable::Control, CONTROL_EVENT_LIST}, {AreaTable::Advanced, ADVANCED_RECORD},
                                  {AreaTable::Advanced, ADVANCED_DELAYS_FIRST},
                                  {AreaTable::Advanced, ADVANCED_DELAYS_FIRST + 1},
                                  {AreaTable::Advanced, ADVANCED_DELAYS_LAST},
                                  {AreaTable::Control, CONTROL_FIXED_DELAY_BOX},
                                  {AreaTable::Advanced, ADVANCED_INJECTED},
                                  {AreaTable::Advanced, ADVANCED_REPEAT},  {AreaTable::Advanced, ADVANCED_UNTIL_STOPPED},
                                  {AreaTable::Control, CONTROL_COUNT_BOX}, {AreaTable::Control, CONTROL_VARIATION_BOX},
                                  {AreaTable::Advanced, 5}};
        order.insert(order.end(), std::begin(column), std::end(column));
    }
    StripTail(order, page);
    return order;
}

Rect AreaLocation(const SkinTables& skin, AreaRef area) {
    const auto in = [](int i, size_t n) { return i >= 0 && static_cast<size_t>(i) < n; };
    switch (area.table) {
        case AreaTable::Main:
            return in(area.index, skin.mainButtons.size()) ? skin.mainButtons[area.index].AsRect() : Rect{};
        case AreaTable::Color:
            return in(area.index, skin.colorButtons.size()) ? skin.colorButtons[area.index].AsRect() : Rect{};
        case AreaTable::Advanced:
            return in(area.index, skin.advancedButtons.size()) ? skin.advancedButtons[area.index].AsRect() : Rect{};
        case AreaTable::Slider: {
            Rect r{};
            if (!in(area.index, DPI_LEVEL_COUNT)) return r;
            for (int v = 0; v < DPI_CODE_COUNT; ++v)
                r = Union(r, skin.mainButtons[AREA_SLIDER_FIRST + DPI_CODE_COUNT * area.index + v].AsRect());
            return r;
        }
        case AreaTable::Control:
            switch (area.index) {
                case CONTROL_NAME_BOX: return skin.nameEditRect;
                case CONTROL_MACRO_LIST: return skin.macroListRect;
                case CONTROL_EVENT_LIST: return skin.eventListRect;
                case CONTROL_COUNT_BOX: return skin.countEditRect;
                case CONTROL_FIXED_DELAY_BOX: return skin.fixedDelayEditRect;
                case CONTROL_VARIATION_BOX: return skin.variationEditRect;
                default: return Rect{};
            }
        case AreaTable::None: break;
    }
    return Rect{};
}

std::vector<int32_t> SliderStopsInOrder(const SkinTables& skin, int level) {
    std::vector<int32_t> stops;
    if (level < 0 || level >= DPI_LEVEL_COUNT) return stops;
    for (int v = 0; v < DPI_CODE_COUNT; ++v) stops.push_back(AREA_SLIDER_FIRST + DPI_CODE_COUNT * level + v);
    std::stable_sort(stops.begin(), stops.end(), [&](int32_t a, int32_t b) {
        const SkinButton& x = skin.mainButtons[a];
        const SkinButton& y = skin.mainButtons[b];
        return x.x != y.x ? x.x < y.x : x.y < y.y;
    });
    return stops;
}

std::wstring StatusLineForReaders(Program& program) {
    const std::shared_ptr<const Language> language = program.language.Get();
    if (program.device.devicePresent.load() == 0) return (*language)[TextId::StatusNotConnected];
    const DriverActivation& a = program.config.activation;
    if (program.editing.isRecording.load() && program.editing.recorderNote.load() == RECORDER_NOTE_HOOK_PUT_BACK)
        return (*language)[TextId::StatusHookPutBack];
    return StatusLineText(a.driverActive != 0, a.activationButton, true, *language);
}

std::vector<AccNode> MainWindowTree(Program& program) {
    std::vector<AccNode> tree;
    const AreaRef focus = program.keyboard.focus;
    const std::shared_ptr<const Language> language = program.language.Get();
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        for (const AreaRef& a : FocusOrder(program.page.page)) {
            AccNode n = NodeOf(program, *language, a);
            if (a == focus) n.state |= ACC_FOCUSED;
            tree.push_back(std::move(n));
        }
    }
    AccNode status;
    status.name = StatusLineForReaders(program);
    status.role = AccRole::StaticText;
    status.location = program.skin.mainButtons[AREA_STATUS].AsRect();
    tree.push_back(std::move(status));
    return tree;
}

int FocusedNode(const std::vector<AccNode>& tree) {
    for (size_t i = 0; i < tree.size(); ++i)
        if (tree[i].state & ACC_FOCUSED) return static_cast<int>(i);
    return -1;
}

std::vector<AccNode> FirstLevelMenuTree(Program& program, int32_t itemWidth, int32_t itemHeight, bool hasKeyboard) {
    std::vector<AccNode> tree;
    const std::shared_ptr<const Language> language = program.language.Get();
    const int32_t hover = program.menu.menuHover;
    for (int32_t row = 1; row <= FIRST_LEVEL_IMAGE_ROWS; ++row) {
        AccNode n;
        n.area = {AreaTable::None, row};
        n.name = program.skin.functionNames[static_cast<size_t>(row)];
        n.role = AccRole::MenuItem;
        n.state = ACC_FOCUSABLE;
        if (IsGroupRow(row)) n.state |= ACC_HAS_POPUP;
        if (row == hover) n.state |= hasKeyboard ? ACC_HOT | ACC_FOCUSED : ACC_HOT;
        n.location = RowRect(row, itemWidth, itemHeight);
        n.defaultAction = (*language)[IsGroupRow(row) ? TextId::ActOpen : TextId::ActExecute];
        tree.push_back(std::move(n));
    }
    return tree;
}

std::vector<AccNode> SecondLevelMenuTree(Program& program, int32_t group, int32_t rows, int32_t hover,
                                         int32_t itemWidth, int32_t itemHeight, bool hasKeyboard) {
    std::vector<AccNode> tree;
    const std::shared_ptr<const Language> language = program.language.Get();
    const std::vector<std::wstring> labels = SecondLevelLabels(program, group, rows);
    for (int32_t row = 1; row <= rows; ++row) {
        AccNode n;
        n.area = {AreaTable::None, row};
        n.name = static_cast<size_t>(row) <= labels.size() ? labels[static_cast<size_t>(row - 1)] : std::wstring();
        n.role = AccRole::MenuItem;
        n.state = ACC_FOCUSABLE;
        if (row == hover) n.state |= hasKeyboard ? ACC_HOT | ACC_FOCUSED : ACC_HOT;
        n.location = RowRect(row, itemWidth, itemHeight);
        n.defaultAction = (*language)[TextId::ActExecute];
        tree.push_back(std::move(n));
    }
    return tree;
}

namespace {

bool HasPlace(const Rect& r) { return r.right > r.left && r.bottom > r.top; }

// Distance from `a` to `b` when `b` lies wholly beyond a's edge in the
// direction, -1 otherwise; `across` gets the gap between their spans across
// the direction (0 when they overlap, as in one row or one column).
int32_t Beyond(const Rect& a, const Rect& b, NavDirection direction, int32_t* across) {
    const auto gap = [](int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2) {
        return std::max<int32_t>(0, std::max(lo1, lo2) - std::min(hi1, hi2));
    };
    switch (direction) {
        case NavDirection::Down:
            *across = gap(a.left, a.right, b.left, b.right);
            return b.top >= a.bottom ? b.top - a.bottom : -1;
        case NavDirection::Up:
            *across = gap(a.left, a.right, b.left, b.right);
            return b.bottom <= a.top ? a.top - b.bottom : -1;
        case NavDirection::Right:
            *across = gap(a.top, a.bottom, b.top, b.bottom);
            return b.left >= a.right ? b.left - a.right : -1;
        case NavDirection::Left:
            *across = gap(a.top, a.bottom, b.top, b.bottom);
            return b.right <= a.left ? a.left - b.right : -1;
    }
    return -1;
}

}  // namespace

int NodeByPlace(const std::vector<AccNode>& nodes, int from, NavDirection direction) {
    if (from < 0 || static_cast<size_t>(from) >= nodes.size()) return -1;
    const Rect& a = nodes[static_cast<size_t>(from)].location;
    if (!HasPlace(a)) return -1;
    const bool vertical = direction == NavDirection::Up || direction == NavDirection::Down;
    const int32_t centre = vertical ? a.left + a.right : a.top + a.bottom;  // doubled
    int best = -1;
    std::tuple<int, int64_t, int64_t> bestKey{};
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Rect& b = nodes[i].location;
        if (static_cast<int>(i) == from || !HasPlace(b)) continue;
        int32_t across = 0;
        const int32_t along = Beyond(a, b, direction, &across);
        if (along < 0) continue;
        // In the same row or column first; then by distance, an offset
        // across counted double; then the nearer centre.
        const int64_t offset = std::abs(static_cast<int64_t>(vertical ? b.left + b.right : b.top + b.bottom) - centre);
        const std::tuple<int, int64_t, int64_t> key{across > 0 ? 1 : 0, int64_t{along} + 2 * int64_t{across}, offset};
        if (best < 0 || key < bestKey) {
            best = static_cast<int>(i);
            bestKey = key;
        }
    }
    return best;
}

std::vector<AccNode> WarningTree(const SkinTables& skin, int32_t warningHover, const Language& t) {
    std::vector<AccNode> tree;
    AccNode message;
    message.name = skin.warningButtons[WARNING_MESSAGE_AREA].caption;
    message.role = AccRole::StaticText;
    message.location = skin.warningButtons[WARNING_MESSAGE_AREA].AsRect();
    tree.push_back(message);
    const int areas[] = {WARNING_OK_AREA, WARNING_CANCEL_AREA};
    const TextId fallback[] = {TextId::Ok, TextId::Cancel};
    for (int k = 0; k < 2; ++k) {
        const SkinButton& b = skin.warningButtons[static_cast<size_t>(areas[k])];
        AccNode n;
        n.area = {AreaTable::None, k == 0 ? WARNING_OK : WARNING_CANCEL};
        n.name = Caption(b, t[fallback[k]]);
        n.state = ACC_FOCUSABLE;
        if (warningHover == n.area.index) n.state |= ACC_FOCUSED | ACC_HOT;
        n.location = b.AsRect();
        n.defaultAction = t[TextId::ActPress];
        tree.push_back(std::move(n));
    }
    return tree;
}

}  // namespace kdx
