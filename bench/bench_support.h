// What the benchmarks share: a user interface that shows nothing, and the
// largest macro table the files can hold.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "macro/macro_model.h"
#include "platform/ports.h"

namespace kdx::bench {

class QuietUi : public UiPort {
public:
    void MessageBox(const std::wstring&) override {}
    void RequestRepaint() override {}
    std::optional<std::wstring> AskOpenFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::wstring> AskSaveFile(const FileDialogRequest&) override { return std::nullopt; }
};

// 12 macros of 255 events, the same pseudo-random content every run.
inline void FillFullTable(MacroTable& table) {
    std::mt19937 random(7);
    table.macroCount = MAX_MACROS;
    for (int i = 0; i < MAX_MACROS; ++i) {
        MacroRecord& r = table.macros[i];
        r.SetName(L"macro " + std::to_wstring(i));
        r.repeatMode = 1;
        r.repeatCount = static_cast<uint16_t>(i + 1);
        r.eventCount = MAX_MACRO_EVENTS;
        for (MacroEvent& e : r.events)
            e = {static_cast<uint8_t>(random()), static_cast<uint8_t>(1 + random() % 2),
                 static_cast<uint16_t>(random())};
    }
}

}  // namespace kdx::bench
