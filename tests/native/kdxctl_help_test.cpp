// kdxctl's help text and what the package makes of it: the manual page and
// the bash completion say what the verbs' usage says, and the completion,
// run by bash, offers what a user expects at each word.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "help.h"
#include "kdx_version.h"
#include "kdxctl_runner.h"

namespace kdx {
namespace {

namespace fs = std::filesystem;
using ctl::SortedVerbs;
using testing_ctl::RunCtl;

// The separator goes in once out holds text, so {"profile", "show"} gives "profile show" and an
// empty list gives an empty string. An empty last word leaves a trailing space, as in the labels
// of the completion cases.
std::string Join(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
    return out;
}

TEST(KdxctlUsage, FormsSplitIntoWordsOptionsAndArguments) {
    // Each line of a usage text becomes one form. The program's name is dropped, the lower-case
    // words make up the verb, and the brackets mark a part as optional without ending up in its
    // text.
    const auto forms = ctl::ParseUsage(
        "  kdxctl profile show [--config PATH] [--reset] N\n  kdxctl run --help\n  kdxctl apply [--config PATH] [N]");
    ASSERT_EQ(forms.size(), 3u);
    EXPECT_EQ(Join(forms[0].words), "profile show");
    ASSERT_EQ(forms[0].options.size(), 2u);
    EXPECT_EQ(forms[0].options[0].name + "=" + forms[0].options[0].value, "--config=PATH");
    // Name and value are joined with "=" so that one comparison covers both; an option that takes
    // no value has an empty one and ends in a bare "=".
    EXPECT_EQ(forms[0].options[1].name + "=" + forms[0].options[1].value, "--reset=");
    EXPECT_EQ(Join(forms[0].arguments), "N");
    EXPECT_EQ(Join(forms[1].words), "run");
    ASSERT_EQ(forms[1].options.size(), 1u);
    // An option that stands without brackets is still filed under options, so the form's words
    // stay just "run".
    EXPECT_EQ(forms[1].options[0].name, "--help");
    EXPECT_EQ(Join(forms[2].arguments), "N");  // optional, still an argument
}

TEST(KdxctlHelp, RoffEscapesWhatRoffWouldTakeAsMarkup) {
    // A period or an apostrophe is a control character to roff at the start of a line, so there it
    // gets the zero-width \& in front; the apostrophe inside "it's" stays as it is. The last row
    // shows that the rule holds after every newline, not just at the start of the text.
    const struct {
        const char* text;
        const char* roff;
    } cases[] = {
        {".config is read", "\\&.config is read"},
        {"'quoted' first", "\\&'quoted' first"},
        {"it's --config", "it's \\-\\-config"},
        {"C:\\Users", "C:\\eUsers"},
        {"one\n.two", "one\n\\&.two"},
    };
    for (const auto& c : cases) EXPECT_EQ(ctl::RoffEscape(c.text), c.roff) << c.text;
}

// Every verb and every option its usage names is described in all three
// texts: a verb or option added without its words shows here.
TEST(KdxctlHelp, HelpManualAndCompletionCoverEveryVerbAndOption) {
    // All three texts are generated from this one list, so the loop below asks each of them about
    // the same verbs.
    const std::vector<ctl::Verb> verbs = SortedVerbs();
    const std::string help = ctl::HelpText(verbs, KDX_VERSION_TEXT);
    const std::string man = ctl::ManPage(verbs, KDX_VERSION_TEXT, "1 Jan 2030");
    const std::string completion = ctl::BashCompletion(verbs);
    // Both headings must be found before the cut: with npos in either place the substr below would
    // throw or take the wrong length.
    const size_t optionsAt = man.find(".SH OPTIONS\n"), filesAt = man.find(".SH FILES\n");
    ASSERT_NE(optionsAt, std::string::npos);
    ASSERT_NE(filesAt, std::string::npos);
    // The options are looked up in this part alone, because the synopsis also names them and would
    // hide a missing description.
    const std::string optionSection = man.substr(optionsAt, filesAt - optionsAt);
    for (const char* section : {".SH NAME", ".SH SYNOPSIS", ".SH DESCRIPTION", ".SH VERBS", ".SH \"EXIT STATUS\"",
                                ".SH EXAMPLES"})
        EXPECT_NE(man.find(section), std::string::npos) << section;
    for (const ctl::Verb& v : verbs) {
        SCOPED_TRACE(v.name);
        EXPECT_NE(v.summary, nullptr) << "a verb without a summary is a bare line in the manual";
        if (v.summary) {
            EXPECT_NE(man.find(ctl::RoffEscape(v.summary)), std::string::npos);
        }
        EXPECT_NE(help.find(v.usage), std::string::npos);
        for (const ctl::UsageForm& f : ctl::ParseUsage(v.usage)) {
            // The opening quote and the colon pin the whole verb: 'profile show: is not satisfied
            // by a longer or shorter form that shares some of its words.
            EXPECT_NE(completion.find("'" + Join(f.words) + ":"), std::string::npos) << Join(f.words);
            EXPECT_NE(man.find("\\fB" + ctl::RoffEscape(f.words[0]) + "\\fR"), std::string::npos);
            for (const auto& o : f.options) {
                // The term is the option's bold name and, if it takes a value, the value in
                // italics. For --config PATH this is \fB\-\-config\fR \fIPATH\fR, and the newline
                // at its end keeps a longer value from matching.
                const std::string term = "\\fB" + ctl::RoffEscape(o.name) + "\\fR" +
                                         (o.value.empty() ? "\n" : " \\fI" + o.value + "\\fR\n");
                EXPECT_NE(optionSection.find(".TP\n" + term), std::string::npos) << o.name << " " << o.value;
                // In the help text an option has a line of its own, indented by two spaces; the
                // newlines on both sides keep an option mentioned inside a sentence from counting.
                EXPECT_NE(help.find("\n  " + o.name + (o.value.empty() ? "\n" : " " + o.value + "\n")),
                          std::string::npos)
                    << o.name;
            }
        }
    }
}

TEST(KdxctlHelp, HelpVerbPrintsTheTextAndOneVerbsPart) {
    const std::string all = ctl::HelpText(SortedVerbs(), KDX_VERSION_TEXT);
    for (const char* spelling : {"help", "--help", "-h"}) {
        const auto r = RunCtl({spelling});
        EXPECT_EQ(r.code, 0) << spelling;
        EXPECT_EQ(r.out, all) << spelling;
    }
    const auto apply = RunCtl({"help", "apply"});
    EXPECT_EQ(apply.code, 0);
    // rfind with position 0 can match at the very start only, so this asks whether the output
    // begins with the verb's usage line, with no heading before it.
    EXPECT_EQ(apply.out.rfind("  kdxctl apply [--config PATH] [N]\n", 0), 0u) << apply.out;
    EXPECT_EQ(apply.out.find("kdxctl dpi"), std::string::npos);
    // An unknown verb and a second verb are both usage errors with exit code 2, not a fallback to
    // the full text.
    EXPECT_EQ(RunCtl({"help", "nosuch"}).code, 2);
    EXPECT_EQ(RunCtl({"help", "apply", "dpi"}).code, 2);
}

// The generated completion, sourced by bash, at the words a user types.
class KdxctlCompletion : public ::testing::Test {
protected:
    // The process id in the folder's name keeps test processes that run at the same time apart.
    // What is put in here is also what file completion will offer, so a new file changes the
    // expected sets of the test below.
    void SetUp() override {
        const char* base = std::getenv("KDX_TEST_TMP");
        folder = fs::path(base ? base : fs::temp_directory_path().string()) / ("completion_" + std::to_string(getpid()));
        fs::create_directories(folder / "profiles");
        // The stream is a temporary that closes at the end of the statement, so the script is
        // complete on disk before bash reads it.
        std::ofstream(folder / "kdxctl.bash") << ctl::BashCompletion(SortedVerbs());
        std::ofstream(folder / "game.ini") << "";
    }
    void TearDown() override { fs::remove_all(folder); }

    // What bash offers with the cursor at the end of the last word.
    std::set<std::string> Offered(const std::vector<std::string>& words) {
        std::string array;
        // Each word is put in single quotes so that an empty one stays an element of the array:
        // {"kdxctl", ""} becomes 'kdxctl' ''. A word with a single quote in it would break the
        // script.
        for (const std::string& w : words) array += " '" + w + "'";
        // The script does by hand what bash does on Tab: it fills COMP_WORDS and COMP_CWORD, calls
        // the function and prints COMPREPLY one entry per line. The cd makes file names relative
        // to the test folder. The words must not be empty, as the index of the last one is size()
        // - 1.
        const std::string script = "cd '" + folder.string() + "' && source ./kdxctl.bash && COMP_WORDS=(" + array +
                                   ") && COMP_CWORD=" + std::to_string(words.size() - 1) +
                                   " && _kdxctl && printf '%s\\n' \"${COMPREPLY[@]}\"";
        std::ofstream(folder / "run.sh") << script;
        // The user's startup files are kept out, and stderr is read along with the output, so a
        // message from bash lands in the set and fails the comparison.
        FILE* pipe = popen(("bash --norc --noprofile '" + (folder / "run.sh").string() + "' 2>&1").c_str(), "r");
        std::set<std::string> offered;
        if (pipe == nullptr) return offered;
        char line[512];
        while (std::fgets(line, sizeof line, pipe)) {
            std::string s(line);
            if (!s.empty() && s.back() == '\n') s.pop_back();
            // printf prints one blank line for an empty COMPREPLY; dropping it turns "nothing
            // offered" into an empty set.
            if (!s.empty()) offered.insert(s);
        }
        pclose(pipe);
        return offered;
    }
    fs::path folder;
};

TEST_F(KdxctlCompletion, OffersVerbsOptionsProfilesAndFiles) {
    std::set<std::string> verbs;
    for (const ctl::Verb& v : SortedVerbs()) verbs.insert(v.name);
    const std::set<std::string> profiles = {"1", "2", "3", "4", "5"};
    // run.sh is among the files because Offered writes it before bash starts.
    const std::set<std::string> files = {"game.ini", "kdxctl.bash", "profiles", "run.sh"};
    // The last word is the one being completed. Options and their values do not count as
    // arguments: after "profile show --config game.ini --reset" the next word is still the profile
    // number.
    const struct {
        std::vector<std::string> words;
        std::set<std::string> offered;
    } cases[] = {
        {{"kdxctl", ""}, verbs},
        {{"kdxctl", "ma"}, {"macro"}},
        {{"kdxctl", "profile", ""}, {"show", "copy", "export", "import"}},
        {{"kdxctl", "profile", "show", ""}, profiles},
        {{"kdxctl", "profile", "show", "--config", "game.ini", "--reset", ""}, profiles},
        {{"kdxctl", "profile", "show", "-"}, {"--config", "--reset"}},
        {{"kdxctl", "profile", "export", "-"}, {"--share", "--config", "--macros"}},
        {{"kdxctl", "restore", "-"}, {"--yes", "--config", "--macros"}},
        {{"kdxctl", "profile", "copy", "2", ""}, profiles},
        {{"kdxctl", "apply", "--config", "ga"}, {"game.ini"}},
        {{"kdxctl", "apply", "--config", ""}, files},
        {{"kdxctl", "apply", ""}, profiles},
        {{"kdxctl", "dpi", ""}, {"1", "2", "3", "4"}},
        {{"kdxctl", "app", "add", ""}, {}},
        {{"kdxctl", "app", "add", "game.exe", "3"}, {"3"}},
        {{"kdxctl", "app", "default", "--config", "game.ini", ""}, profiles},
        {{"kdxctl", "macro", "show", ""}, files},
        {{"kdxctl", "macro", "export", "--file", "x.dat", ""}, {}},
        {{"kdxctl", "run", "--"}, {"--config", "--macros", "--help"}},
        {{"kdxctl", "help", "wa"}, {"watch"}},
        {{"kdxctl", "version", ""}, {}},
        {{"kdxctl", "nosuch", ""}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Offered(c.words), c.offered) << Join(c.words);
}

}  // namespace
}  // namespace kdx
