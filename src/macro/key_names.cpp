/*
 * Builds the texts of the event list from key codes, actions and pauses. KeyNameOf tries the code
 * ranges first, then the table of fixed words, and falls back to TEXT_KEY_NOT_AVAILABLE;
 * FormatEventLine puts the direction marker in front of that name. DelayLineText writes the format
 * that ParseDelayText in event_editing.cpp reads back, so the two have to change together.
 */
#include "macro/key_names.h"

#include <array>

#include "macro/macro_model.h"

namespace kdx {
namespace {

struct NamedKey {
    uint8_t code;
    const wchar_t* text;
};

// Codes whose name is a fixed word; letters, digits, the numeric pad and the
// function keys are built from their code instead.
constexpr NamedKey NAMED_KEYS[] = {
    {0x08, L"BACK"},       {0x09, L"TAB"},        {0x0C, L"CLEAR"},     {0x0D, L"RETURN"},
    {0x10, L"SHIFT"},      {0x11, L"CONTROL"},    {0x12, L"MENU"},      {0x13, L"PAUSE"},
    {0x14, L"CAPITAL"},    {0x15, L"KANA"},       {0x17, L"JUNJA"},     {0x18, L"FINAL"},
    {0x19, L"HANJA"},      {0x1B, L"ESCAPE"},     {0x1C, L"CONVERT"},   {0x1D, L"NONCONVERT"},
    {0x1E, L"ACCEPT"},     {0x1F, L"MODECHANGE"}, {0x20, L"SPACE"},     {0x21, L"PRIOR"},
    {0x22, L"NEXT"},       {0x23, L"END"},        {0x24, L"HOME"},      {0x25, L"LEFT"},
    {0x26, L"UP"},         {0x27, L"RIGHT"},      {0x28, L"DOWN"},      {0x29, L"SELECT"},
    {0x2A, L"PRINT"},      {0x2B, L"EXECUTE"},    {0x2C, L"SNAPSHOT"},  {0x2D, L"INSERT"},
    {0x2E, L"DELETE"},     {0x2F, L"HELP"},       {0x5B, L"LWIN"},      {0x5C, L"RWIN"},
    {0x5D, L"APPS"},       {0x5F, L"SLEEP"},      {0x6A, L"MULTIPLY"},  {0x6B, L"ADD"},
    {0x6C, L"SEPARATOR"},  {0x6D, L"SUBTRACT"},   {0x6E, L"DECIMAL"},   {0x6F, L"DIVIDE"},
    {0x90, L"NUMLOCK"},    {0x91, L"SCROLL"},     {0xA0, L"LSHIFT"},    {0xA1, L"RSHIFT"},
    {0xA2, L"LCONTROL"},   {0xA3, L"RCONTROL"},   {0xA4, L"LMENU"},     {0xA5, L"RMENU"},
    {0xBA, L";:"},         {0xBB, L"+"},          {0xBC, L","},         {0xBD, L"-"},
    {0xBE, L"."},          {0xBF, L"/?"},         {0xC0, L"`~"},        {0xDB, L"[{"},
    {0xDC, L"\\|"},        {0xDD, L"]}"},         {0xDE, L" ' "},       {0xF0, L"Left_Key"},
    {0xF1, L"Right_Key"},  {0xF2, L"Middle_Key"},
};

// One lookup slot per code so that a name costs no search; filled once.
const std::array<const wchar_t*, 256>& NamedKeyTable() {
    // Built on the first call and constant afterwards; the language makes this initialization safe
    // when several threads arrive at once.
    static const std::array<const wchar_t*, 256> table = [] {
        // The braces set every slot to null, which KeyNameOf takes as having no fixed word.
        std::array<const wchar_t*, 256> t{};
        for (const NamedKey& k : NAMED_KEYS) t[k.code] = k.text;
        return t;
    }();
    return table;
}

}  // namespace

std::wstring KeyNameOf(uint8_t virtualKey) {
    // For capital letters and digits the key code equals the character, so it is its own name.
    if (virtualKey >= 'A' && virtualKey <= 'Z') return std::wstring(1, static_cast<wchar_t>(virtualKey));
    if (virtualKey >= '0' && virtualKey <= '9') return std::wstring(1, static_cast<wchar_t>(virtualKey));
    if (virtualKey >= 0x60 && virtualKey <= 0x69) return L"NUMPAD" + std::to_wstring(virtualKey - 0x60);
    // Subtracting 0x6F makes the count start at one: 0x70 is F1 and 0x87 is F24. The pad above
    // starts at zero, so 0x65 is NUMPAD5.
    if (virtualKey >= 0x70 && virtualKey <= 0x87) return L"F" + std::to_wstring(virtualKey - 0x6F);
    // A uint8_t cannot exceed 255, so the 256 slots need no range check.
    if (const wchar_t* text = NamedKeyTable()[virtualKey]) return text;
    return TEXT_KEY_NOT_AVAILABLE;
}

std::wstring FormatEventLine(uint8_t virtualKey, uint8_t action) {
    switch (action) {
        case ACTION_DOWN: return DOWN_MARKER + KeyNameOf(virtualKey);
        case ACTION_UP: return UP_MARKER + KeyNameOf(virtualKey);
        // Any other action gets the bare name without a marker, and AppendEventLines counts it as
        // neither down nor up.
        default: return KeyNameOf(virtualKey);
    }
}

// A pause of 30 gives "    30ms". The leading blanks are skipped when the number is read back.
std::wstring DelayLineText(uint16_t delayMs) { return L"    " + std::to_wstring(delayMs) + L"ms"; }

}  // namespace kdx
