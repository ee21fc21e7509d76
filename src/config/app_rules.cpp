#include "config/app_rules.h"

#include <optional>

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

// Rule keys one after the other from a first one, read a chunk at a time,
// each chunk from one reading of the file. A read that fails ends the walk:
// a rule list read from a file that could not be read must not be saved.
class RuleWalk {
public:
    RuleWalk(ProfileFilePort& files, const std::wstring& file, int first, size_t chars)
        : files_(files), file_(file), next_(first), chars_(chars) {}
    // The next key's value; nothing when the read failed.
    std::optional<std::wstring> Next() {
        if (at_ == values_.size()) {
            constexpr int CHUNK = 16;
            std::vector<ProfileRead> reads;
            for (int k = 0; k < CHUNK; ++k) reads.push_back({APP_PROFILES_SECTION, RuleKey(next_ + k), chars_});
            std::optional<std::vector<std::wstring>> values = files_.TryReadMany(file_, reads);
            if (!values) return std::nullopt;
            values_ = std::move(*values);
            next_ += CHUNK;
            at_ = 0;
        }
        return values_[at_++];
    }

private:
    ProfileFilePort& files_;
    const std::wstring& file_;
    int next_;
    size_t chars_;
    std::vector<std::wstring> values_;
    size_t at_ = 0;
};

// Rule keys with a value, from Rule1 up to the first empty one.
std::optional<int> CountRules(ProfileFilePort& files, const std::wstring& file) {
    RuleWalk walk(files, file, 1, 2);
    for (int n = 0;; ++n) {
        const std::optional<std::wstring> value = walk.Next();
        if (!value) return std::nullopt;
        if (value->empty()) return n;
    }
}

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

std::optional<AppProfileSettings> TryLoadAppProfiles(ProfileFilePort& files, const std::wstring& file) {
    SettleSealed(files, file);
    const std::optional<std::vector<std::wstring>> head = files.TryReadMany(
        file, {{APP_PROFILES_SECTION, L"Enabled", NUMBER_CHARS + 1}, {APP_PROFILES_SECTION, L"Default", NUMBER_CHARS + 1}});
    if (!head) return std::nullopt;
    AppProfileSettings s;
    s.enabled = ReadDecimalPrefix((*head)[0]) != 0;
    s.defaultProfile = ReadDecimalPrefix((*head)[1]);
    if (s.defaultProfile < 0 || s.defaultProfile > 5) s.defaultProfile = 0;
    RuleWalk walk(files, file, 1, RULE_CHARS);
    for (;;) {
        const std::optional<std::wstring> value = walk.Next();
        if (!value) return std::nullopt;
        if (value->empty()) return s;
        AppRule rule;
        if (ParseAppRule(*value, rule)) s.rules.push_back(rule);
    }
}

AppProfileSettings LoadAppProfiles(ProfileFilePort& files, const std::wstring& file) {
    return TryLoadAppProfiles(files, file).value_or(AppProfileSettings{});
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

int CountRuleKeys(ProfileFilePort& files, const std::wstring& file) { return CountRules(files, file).value_or(0); }

bool AddAppProfiles(ProfileTransaction& save, ProfileFilePort& files, const std::wstring& file,
                    const AppProfileSettings& settings) {
    SettleSealed(files, file);
    const std::optional<int> held = CountRules(files, file);
    if (!held) return false;
    for (const AppProfileEntry& e : AppProfileEntries(settings, *held)) save.Set(APP_PROFILES_SECTION, e.key, e.value);
    // A rule past a gap is unreachable until the gap is filled: blank the
    // ones that follow closely, so that none comes back.
    constexpr int LOOKAHEAD = 8;
    const int first = static_cast<int>(settings.rules.size()) + 1;
    RuleWalk walk(files, file, first, 2);
    int empties = 0;
    for (int k = first; empties < LOOKAHEAD; ++k) {
        const std::optional<std::wstring> value = walk.Next();
        if (!value) return false;
        if (value->empty()) {
            ++empties;
        } else {
            empties = 0;
            save.Set(APP_PROFILES_SECTION, RuleKey(k), L"");
        }
    }
    return true;
}

bool SaveAppProfiles(ProfileFilePort& files, const std::wstring& file, const AppProfileSettings& settings) {
    // One transaction: the section lands whole or not at all.
    ProfileTransaction save(files, file);
    return AddAppProfiles(save, files, file, settings) && save.Commit() != SaveOutcome::Refused;
}

bool ReadOsdEnabled(ProfileFilePort& files, const std::wstring& file) {
    SettleSealed(files, file);
    const std::wstring value = files.Read(file, L"Options", L"Osd", NUMBER_CHARS + 1);
    return Trim(value).empty() || ReadDecimalPrefix(value) != 0;
}

bool WriteOsdEnabled(ProfileFilePort& files, const std::wstring& file, bool enabled) {
    return files.Write(file, L"Options", L"Osd", enabled ? L"1" : L"0");
}

void AddOsdEnabled(ProfileTransaction& save, bool enabled) { save.Set(L"Options", L"Osd", enabled ? L"1" : L"0"); }

}  // namespace kdx
