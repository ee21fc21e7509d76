#include "config/app_rules.h"

#include "base/text_case.h"
#include "config/decimal.h"
#include "config/profile_transaction.h"
#include "platform/ports.h"

namespace kdx {

namespace {

constexpr size_t NUMBER_CHARS = 4;
// Long enough for any path the system gives (32767 characters) and the profile.
constexpr size_t RULE_CHARS = 32800;

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f'; }

std::wstring_view Trim(std::wstring_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// As Windows compares file names: case by the Unicode uppercase mapping, and
// either slash.
wchar_t Fold(wchar_t c) { return c == L'/' ? L'\\' : UpcaseChar(c); }

bool HasFolder(std::wstring_view program) { return program.find_first_of(L"\\/") != std::wstring_view::npos; }

std::wstring RuleKey(int n) { return L"Rule" + std::to_wstring(n); }

}  // namespace

bool ParseAppRule(std::wstring_view value, AppRule& rule) {
    const size_t comma = value.find(L',');
    if (comma == std::wstring_view::npos) return false;
    const std::wstring_view number = Trim(value.substr(0, comma));
    if (number.empty() || number.size() > 2) return false;
    for (wchar_t c : number)
        if (c < L'0' || c > L'9') return false;
    const int profile = ReadDecimalPrefix(number);
    const std::wstring_view program = Trim(value.substr(comma + 1));
    if (profile < 1 || profile > 5 || program.empty()) return false;
    rule.profile = profile;
    rule.program.assign(program);
    return true;
}

std::wstring FormatAppRule(const AppRule& rule) { return std::to_wstring(rule.profile) + L"," + rule.program; }

std::wstring_view FileNameOf(std::wstring_view path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring_view::npos ? path : path.substr(slash + 1);
}

bool SameProgramText(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

bool RuleMatches(const AppRule& rule, std::wstring_view executablePath) {
    if (executablePath.empty() || rule.program.empty()) return false;
    if (HasFolder(rule.program)) return SameProgramText(rule.program, executablePath);
    return SameProgramText(rule.program, FileNameOf(executablePath));
}

int MatchAppRule(const std::vector<AppRule>& rules, std::wstring_view executablePath) {
    for (size_t i = 0; i < rules.size(); ++i)
        if (RuleMatches(rules[i], executablePath)) return static_cast<int>(i);
    return -1;
}

int ProfileForProgram(const AppProfileSettings& settings, std::wstring_view executablePath) {
    const int i = MatchAppRule(settings.rules, executablePath);
    if (i >= 0) return settings.rules[static_cast<size_t>(i)].profile;
    return settings.defaultProfile >= 1 && settings.defaultProfile <= 5 ? settings.defaultProfile : 0;
}

int FindRuleFor(const std::vector<AppRule>& rules, std::wstring_view program) {
    for (size_t i = 0; i < rules.size(); ++i)
        if (SameProgramText(rules[i].program, Trim(program))) return static_cast<int>(i);
    return -1;
}

AppProfileSettings LoadAppProfiles(ProfileFilePort& files, const std::wstring& file) {
    AppProfileSettings s;
    s.enabled = ReadIniNumber(files, file, APP_PROFILES_SECTION, L"Enabled", NUMBER_CHARS) != 0;
    s.defaultProfile = ReadIniNumber(files, file, APP_PROFILES_SECTION, L"Default", NUMBER_CHARS);
    if (s.defaultProfile < 0 || s.defaultProfile > 5) s.defaultProfile = 0;
    for (int n = 1;; ++n) {
        const std::wstring value = files.Read(file, APP_PROFILES_SECTION, RuleKey(n), RULE_CHARS);
        if (value.empty()) break;
        AppRule rule;
        if (ParseAppRule(value, rule)) s.rules.push_back(rule);
    }
    return s;
}

std::vector<AppProfileEntry> AppProfileEntries(const AppProfileSettings& settings, int staleRules) {
    std::vector<AppProfileEntry> entries;
    entries.push_back({L"Enabled", settings.enabled ? L"1" : L"0"});
    entries.push_back({L"Default", std::to_wstring(settings.defaultProfile)});
    int n = 0;
    for (const AppRule& rule : settings.rules) entries.push_back({RuleKey(++n), FormatAppRule(rule)});
    for (int k = n + 1; k <= staleRules; ++k) entries.push_back({RuleKey(k), L""});
    return entries;
}

int CountRuleKeys(ProfileFilePort& files, const std::wstring& file) {
    int n = 0;
    while (!files.Read(file, APP_PROFILES_SECTION, RuleKey(n + 1), 2).empty()) ++n;
    return n;
}

bool SaveAppProfiles(ProfileFilePort& files, const std::wstring& file, const AppProfileSettings& settings) {
    // One transaction: the section lands whole or not at all.
    ProfileTransaction save(files, file);
    for (const AppProfileEntry& e : AppProfileEntries(settings, CountRuleKeys(files, file)))
        save.Set(APP_PROFILES_SECTION, e.key, e.value);
    // A rule past a gap is unreachable until the gap is filled: blank the
    // ones that follow closely, so that none comes back.
    constexpr int LOOKAHEAD = 8;
    int empties = 0;
    for (int k = static_cast<int>(settings.rules.size()) + 1; empties < LOOKAHEAD; ++k) {
        if (files.Read(file, APP_PROFILES_SECTION, RuleKey(k), 2).empty()) {
            ++empties;
        } else {
            empties = 0;
            save.Set(APP_PROFILES_SECTION, RuleKey(k), L"");
        }
    }
    return save.Commit();
}

bool ReadOsdEnabled(ProfileFilePort& files, const std::wstring& file) {
    const std::wstring value = files.Read(file, L"Options", L"Osd", NUMBER_CHARS + 1);
    return Trim(value).empty() || ReadDecimalPrefix(value) != 0;
}

bool WriteOsdEnabled(ProfileFilePort& files, const std::wstring& file, bool enabled) {
    return files.Write(file, L"Options", L"Osd", enabled ? L"1" : L"0");
}

}  // namespace kdx
