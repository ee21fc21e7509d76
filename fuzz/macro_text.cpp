// A macro's text as a user may write it by hand (kdxctl macro import): read,
// and when it is a macro, written and read again to the same record, its
// text the same too.
#include "harness.h"
#include "macro/macro_text.h"

using namespace kdx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const MacroTextRead read = ParseMacroText(fuzz::BytesOf(data, size));
    if (!read.record) {
        fuzz::Check(read.error.line >= 1 && !read.error.message.empty(), "a refusal names its line and why");
        return 0;
    }
    const MacroRecord& r = *read.record;
    fuzz::Check(!r.Name().empty(), "a macro has a name");
    const std::string text = FormatMacroText(r);
    const MacroTextRead again = ParseMacroText(text);
    fuzz::Check(again.record.has_value(), "the written text reads");
    fuzz::Check(EncodeMacroBytes(*again.record) == EncodeMacroBytes(r) && again.record->variationMs == r.variationMs,
                "the record comes back byte for byte");
    fuzz::Check(FormatMacroText(*again.record) == text, "and is written the same");
    return 0;
}
