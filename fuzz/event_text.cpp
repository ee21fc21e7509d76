// The macro event list as the user edits it: right-clicks on lines, the
// context menu's commands, and whatever text is typed into a delay line's
// in-place editor before it closes. The list always shows the table.
#include <fuzzer/FuzzedDataProvider.h>

#include <optional>

#include "harness.h"
#include "fakes/macro_editor_fake.h"
#include "macro/event_editing.h"
#include "macro/key_names.h"

using namespace kdx;

namespace {

void CheckListShowsTable(Program& program, fakes::MacroEditorFake& view, int macro) {
    if (macro < 0 || macro >= MAX_MACROS) return;
    const MacroRecord& r = program.macros.macros[macro];
    const int events = r.eventCount;
    fuzz::Check(view.LineCount() == (events == 0 ? 0 : 2 * events - 1), "one key line per event, pauses between");
    for (int k = 0; k < events; ++k) {
        fuzz::Check(view.lines[KeyLineOfEvent(k)] == FormatEventLine(r.events[k].virtualKey, r.events[k].action),
                    "key line");
        if (k + 1 < events)
            fuzz::Check(view.lines[KeyLineOfEvent(k) + 1] == DelayLineText(r.events[k].delayMs), "delay line");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    auto w = fuzz::MakeWorld();
    Program& program = w->program;
    program.page.page = PAGE_ADVANCED;
    program.macros.macroCount = MAX_MACROS;
    const int macro = in.ConsumeIntegralInRange(0, MAX_MACROS - 1);
    MacroBytes bytes{};
    const std::vector<uint8_t> start = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, bytes.size()));
    std::copy(start.begin(), start.end(), bytes.begin());
    program.macros.macros[macro] = DecodeMacroBytes(bytes);

    fakes::MacroEditorFake view;
    for (int i = 0; i < MAX_MACROS; ++i) view.macroLines.push_back(L"m" + std::to_wstring(i));
    view.macroSelection = macro;
    program.editing.editMacroIndex = macro;
    ShowMacroEvents(program, view, macro);
    CheckListShowsTable(program, view, macro);

    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:  // a right-click somewhere over the list
            view.topIndex = in.ConsumeIntegralInRange(0, 600);
            view.cursorX = view.listRect.left + in.ConsumeIntegralInRange(-20, 220);
            view.cursorY = view.listRect.top + in.ConsumeIntegralInRange(-20, 220);
            OpenEventMenu(program, view);
            break;
        case 1: {  // a command of the menu
            const int commands[] = {CMD_MODIFY_DELAY,           CMD_DELETE_EVENT,       CMD_ADD_FORWARD_FIRST,
                                    CMD_ADD_FORWARD_FIRST + 5,  CMD_ADD_BACKWARD_FIRST, CMD_ADD_BACKWARD_FIRST + 3,
                                    in.ConsumeIntegral<int>()};
            RunEventMenuCommand(program, view, commands[in.ConsumeIntegralInRange(0, 6)]);
            break;
        }
        case 2: {  // the in-place editor closes with what was typed on its line
            const int line = program.editing.currentEventLine;
            std::wstring typed;
            // A plain number of milliseconds as a user types it, or any text.
            std::optional<uint16_t> plain;
            if (in.ConsumeBool()) {
                plain = in.ConsumeIntegral<uint16_t>();
                typed = std::to_wstring(*plain) + (in.ConsumeBool() ? L"ms" : L"");
            } else {
                const std::vector<uint8_t> units = in.ConsumeBytes<uint8_t>(2 * in.ConsumeIntegralInRange(0, 40));
                for (size_t i = 0; i + 1 < units.size(); i += 2)
                    typed.push_back(static_cast<wchar_t>(units[i] | units[i + 1] << 8));
            }
            const bool onDelayLine = line >= 0 && line < view.LineCount() && IsDelayLine(line);
            const int event = program.editing.editEventIndex;
            if (line >= 0 && line < view.LineCount()) view.lines[line] = typed;
            CommitDelayEdit(program, view);
            // The pause after the edited line's event is what was typed, and
            // the rebuilt list shows it there.
            if (onDelayLine && plain && event == EventIndexOfLine(line) && program.editing.editMacroIndex == macro) {
                fuzz::Check(program.macros.macros[macro].events[event].delayMs == *plain, "typed pause stored");
                fuzz::Check(view.lines[line] == DelayLineText(*plain), "typed pause shown");
            }
            break;
        }
        default:  // many presses at once: a full macro
            for (int k = in.ConsumeIntegralInRange(0, 300); k > 0; --k)
                InsertMacroEvent(program, macro, 0, VK_MOUSE_LEFT, ACTION_DOWN);
            ShowMacroEvents(program, view, macro);
            break;
        }
        fuzz::Check(program.macros.macros[macro].eventCount <= INSERT_EVENT_LIMIT ||
                        DecodeMacroBytes(bytes).eventCount > INSERT_EVENT_LIMIT,
                    "insertion stops at the limit");
        CheckListShowsTable(program, view, macro);
    }
    return 0;
}
