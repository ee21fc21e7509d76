// A macro file as a user may hand it over (Macro.dat, an import): loaded, its
// event lists shown, drawn on the advanced page, played from a button,
// exported as text and imported again unchanged, and saved and loaded again
// unchanged.
#include "device/listener.h"
#include "harness.h"
#include "macro/event_lines.h"
#include "macro/macro_store.h"
#include "macro/macro_text.h"
#include "ui/frame.h"

using namespace kdx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto w = fuzz::MakeWorld();
    Program& program = w->program;
    const std::wstring& file = program.paths.macroPath;
    w->text.Put(file, fuzz::BytesOf(data, size));
    w->Start();

    LoadMacros(program, file);
    const MacroTable& table = program.macros;
    fuzz::Check(table.macroCount >= 0 && table.macroCount <= MAX_MACROS, "macro count within the table");
    for (int i = 0; i < table.macroCount; ++i) {
        EventLineCollector list;
        ShowMacroEvents(program, list, i);
        const int events = table.macros[i].eventCount;
        fuzz::Check(list.LineCount() == (events == 0 ? 0 : 2 * events - 1), "one key line per event, pauses between");
        program.macros.currentMacro = i;
        program.page.page = PAGE_ADVANCED;
        ComposeFrame(TakeFrameSnapshot(program));
    }

    // Every macro from a button, with repeats cut short: the fake clock
    // does not sleep, but thousands of plays would only slow the search.
    const MacroTable loaded = table;
    for (int i = 0; i < table.macroCount; ++i) {
        MacroRecord& r = program.macros.macros[i];
        r.repeatCount = static_cast<uint16_t>(r.repeatCount % 3);
        if (r.repeatMode == REPEAT_UNTIL_STOPPED) r.repeatMode = REPEAT_TIMES;  // it would never end here
        PlayMacro(program, i);
    }
    program.macros = loaded;
    fuzz::Check(w->clock.PreciseDepth() == 0, "precise timing ended after each play");

    // Each exported as text (kdxctl macro export) reads back as the same
    // record, as far as the text keeps it (what a record holds past its
    // name's terminator and past its events reads as zero). A name the
    // text cannot carry is refused when read, never changed: an empty one,
    // and 20 units without a terminator.
    for (int i = 0; i < table.macroCount; ++i) {
        MacroRecord r = table.macros[i];
        bool ended = false;
        for (uint16_t& unit : r.name) unit = (ended = ended || unit == 0) ? 0 : unit;
        for (int k = r.eventCount; k < MAX_MACRO_EVENTS; ++k) r.events[k] = MacroEvent();
        const MacroTextRead back = ParseMacroText(FormatMacroText(r));
        if (r.name[0] == 0 || r.name[MACRO_NAME_UNITS - 1] != 0) {
            fuzz::Check(!back.record, "a name the text cannot carry is refused");
            continue;
        }
        fuzz::Check(back.record && EncodeMacroBytes(*back.record) == EncodeMacroBytes(r) &&
                        back.record->variationMs == r.variationMs,
                    "a macro exported as text imports as the same record");
    }

    const std::wstring copy = L"C:\\KDX\\copy.dat";
    SaveMacros(program, copy);
    auto again = fuzz::MakeWorld();
    again->text.Put(copy, *w->text.Bytes(copy));
    LoadMacros(again->program, copy);
    fuzz::Check(again->program.macros.macroCount == table.macroCount, "the count reads back");
    for (int i = 0; i < table.macroCount; ++i)
        fuzz::Check(EncodeMacroBytes(again->program.macros.macros[i]) == EncodeMacroBytes(table.macros[i]) &&
                        again->program.macros.macros[i].variationMs == table.macros[i].variationMs,
                    "every record and its variation read back");
    return 0;
}
