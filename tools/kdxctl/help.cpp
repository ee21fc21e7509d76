/*
 * Turns the verbs' usage lines and summaries, together with the tables below, into three texts:
 * the terminal help, the manual page in roff and the bash completion. The help and the manual
 * print the same tables, one through Wrap and the other through RoffEscape and RoffUsage. The
 * completion takes another path: ParseUsage breaks each usage line into words, options and
 * arguments, ArgumentKind says what an argument stands for, and BashCompletion writes the result
 * into a shell script. The usage lines are therefore data as well as text, and their brackets and
 * capitals carry meaning. Nothing here writes a file or keeps state between calls.
 */
#include "help.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <sstream>

namespace kdx::ctl {
namespace {

// Counted in bytes and with the indent included. Only Wrap needs it, as roff fills the lines of
// the manual page by itself.
constexpr size_t WIDTH = 79;

const char* const NAME_LINE = "the KORVIX3 gaming mouse and KDX_Lumo's files from a command line";

// One element is one paragraph. The strings inside it are joined because no comma stands between
// them; a comma added there would split the paragraph in both outputs.
const char* const DESCRIPTION[] = {
    "kdxctl reads and writes the files of KDX_Lumo, the companion program of the KORVIX3 eight-button "
    "USB gaming mouse: config.ini with its five profiles (button functions, four DPI levels, wheel, "
    "lighting) and the rules that follow the application in front, and the macro files. It saves a "
    "file as the program does, whole and in one step, so that a crash leaves the old file or the new "
    "one.",
    "It also talks to the mouse itself: on Linux through its hidraw nodes, on Windows through the "
    "system's HID driver. The mouse keeps what it is told, so a profile applied once stays until the "
    "next one. On Linux, kdxctl run carries out the buttons whose functions the mouse leaves to the "
    "computer (DPI steps, shortcuts, programs, macros), as the Windows program's resident driver does.",
};

// A plain pair that also serves where nothing is explained: page and section in SEE_ALSO,
// placeholder and kind in ArgumentKind.
struct Entry {
    const char* term;
    const char* text;
};

// Every option a usage line names is here (a test holds them together).
const Entry OPTIONS[] = {
    {"--config PATH",
     "The config.ini to read or write (default: config.ini in the current folder). Paths may hold any "
     "characters."},
    {"--file MACROFILE", "The macro file of macro export and import (default: Macro.dat in the current folder)."},
    {"--macros PATH",
     "The macro file of run, profile export and import, backup and restore (default: Macro.dat beside "
     "config.ini)."},
    {"--share", "profile export: a share file, the profile with the macros its buttons play."},
    {"--yes", "profile import, restore: the answer to the question a person would be asked."},
    {"--reset", "profile show: the profile's factory settings (its CfgReset section) instead of the profile."},
    {"--help", "run --help: what the agent does, in more words."},
};

const Entry FILES[] = {
    {"config.ini",
     "The profiles ([Init] CurConfig, Config1 to Config5, the factory settings CfgReset2 to CfgReset5), "
     "[AppProfiles] and, for run, [Linux]. KDX_Lumo keeps it beside KDX_Lumo.exe."},
    {"Macro.dat", "Up to 12 macros, section [Macros]. KDX_Lumo keeps it beside config.ini."},
    {"~/.config/KDX_Lumo/config.ini",
     "Where the agent's systemd user unit and autostart entry look for config.ini (and Macro.dat)."},
    {"/dev/hidraw*", "The mouse's nodes (USB 18F8:0F99), one per interface."},
    {"/dev/uinput", "Where run makes its virtual keyboard and mouse."},
    {"/usr/lib/udev/rules.d/70-korvix3.rules",
     "Gives the user at the seat the mouse's hidraw nodes, and no other device's."},
    {"/usr/lib/udev/rules.d/70-kdx-uinput.rules", "Gives the user at the seat /dev/uinput."},
    {"/usr/lib/systemd/user/kdxctl-run.service",
     "The agent as a systemd user unit; enable it with systemctl --user enable --now kdxctl-run.service."},
    {"/etc/xdg/autostart/kdxctl-run.desktop",
     "Starts the agent with the graphical session where the user unit is not enabled."},
};

const Entry EXIT_STATUS[] = {
    {"0", "Done."},
    {"1", "A file could not be read or written, a number is out of range, or the mouse is missing or may "
          "not be opened; the message says what to do."},
    {"2", "An unknown verb or bad arguments; the usage is printed."},
};

const Entry EXAMPLES[] = {
    {"kdxctl profile show --config ~/.config/KDX_Lumo/config.ini 1", "The settings of profile 1."},
    {"kdxctl apply --config ~/.config/KDX_Lumo/config.ini 2", "Profile 2 to the mouse."},
    {"kdxctl macro export --file Macro.dat 'Copy line' >copy-line.txt", "A macro as text, to edit and import."},
    {"systemctl --user enable --now kdxctl-run.service", "The agent from now on, with every graphical session."},
};

const Entry SEE_ALSO[] = {{"udev", "7"}, {"systemctl", "1"}, {"loginctl", "1"}};

// Two separators in a row give an empty part, which the callers that split at spaces skip. A
// separator at the very end gives none, and an empty text gives no parts at all: "a||b|" becomes
// "a", "" and "b".
std::vector<std::string> Split(const std::string& text, char at) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, at)) parts.push_back(part);
    return parts;
}

// Strips spaces only, not tabs. A text of nothing but spaces needs the early return, as there is
// no first character to cut from.
std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Words filled into lines of at most WIDTH columns, each starting with `indent`.
std::string Wrap(const std::string& text, size_t indent) {
    std::string out, line;
    for (const std::string& word : Split(text, ' ')) {
        if (word.empty()) continue;
        // The 1 is the space before the word. With an indent of 6 and 70 characters in the line, a
        // word of two letters still fits (79) and one of three starts a new line (80). An empty
        // line takes any word, so one that is too long stands alone and is not cut.
        if (!line.empty() && indent + line.size() + 1 + word.size() > WIDTH) {
            out += std::string(indent, ' ') + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    // The loop writes a line only when the next word overflows it, so the last one is still
    // waiting here.
    if (!line.empty()) out += std::string(indent, ' ') + line + "\n";
    return out;
}

std::vector<std::string> UsageLines(const Verb& verb) {
    std::vector<std::string> lines;
    for (const std::string& line : Split(verb.usage, '\n'))
        if (!Trim(line).empty()) lines.push_back(Trim(line));
    return lines;
}

// One capital letter from A to Z is enough, so "NAME|INDEX" counts as a whole, while a verb or an
// option has to be written in lower case to be taken for one.
bool IsPlaceholder(const std::string& token) {
    return std::any_of(token.begin(), token.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// A usage line in roff: words and options bold, placeholders in italics.
std::string RoffUsage(const std::string& line) {
    std::string out;
    for (const std::string& token : Split(line, ' ')) {
        if (token.empty()) continue;
        if (!out.empty()) out += ' ';
        // Brackets are taken off first and put back outside the font changes, so they print in the
        // normal font. "[--config" becomes "[" and a bold --config, and the "PATH]" after it an
        // italic PATH and "]".
        std::string core = token;
        std::string open, close;
        while (!core.empty() && core.front() == '[') open += core.front(), core.erase(0, 1);
        while (!core.empty() && core.back() == ']') close += core.back(), core.pop_back();
        out += open;
        // NAME|INDEX: each alternative in italics, the bar as it is.
        const std::vector<std::string> alternatives = Split(core, '|');
        for (size_t i = 0; i < alternatives.size(); ++i) {
            if (i > 0) out += '|';
            out += (IsPlaceholder(alternatives[i]) ? "\\fI" : "\\fB") + RoffEscape(alternatives[i]) + "\\fR";
        }
        out += close;
    }
    return out;
}

// With bold set, the term is styled as a usage line. The file names go without it, since RoffUsage
// would set a path with a capital letter, such as Macro.dat, in italics as if it were a
// placeholder. The section name is written as it is, so one of two words has to bring its own
// quotes.
void RoffEntries(std::string& out, const char* section, const Entry* begin, const Entry* end, bool bold) {
    out += std::string(".SH ") + section + "\n";
    for (const Entry* e = begin; e != end; ++e) {
        // .TP takes the next line as the tag and what follows as the indented text, so the term
        // must stay on a line of its own.
        out += ".TP\n";
        out += bold ? RoffUsage(e->term) : RoffEscape(e->term);
        out += "\n" + RoffEscape(e->text) + "\n";
    }
}

void TextEntries(std::string& out, const char* title, const Entry* begin, const Entry* end) {
    out += std::string("\n") + title + ":\n";
    for (const Entry* e = begin; e != end; ++e) {
        out += std::string("  ") + e->term + "\n";
        out += Wrap(e->text, 6);
    }
}

}  // namespace

// Reads one form from each line that starts with kdxctl. "kdxctl profile show [--config PATH]
// [--reset] [N]" gives the words profile and show, the option --config with the value PATH, the
// option --reset without one, and the argument N. That an argument is optional is not kept.
std::vector<UsageForm> ParseUsage(const std::string& usage) {
    std::vector<UsageForm> forms;
    for (const std::string& raw : Split(usage, '\n')) {
        std::vector<std::string> tokens;
        for (const std::string& t : Split(Trim(raw), ' '))
            if (!t.empty()) tokens.push_back(t);
        // Blank lines and lines that do not begin with the program's name make no form.
        if (tokens.empty() || tokens[0] != "kdxctl") continue;
        UsageForm form;
        for (size_t i = 1; i < tokens.size(); ++i) {
            std::string t = tokens[i];
            const bool optional = t.front() == '[';
            if (optional) t.erase(0, 1);
            // "[--reset]" is complete in one token, while "[--config" is still open and its value
            // follows. A token without a bracket counts as closed, so an option written bare gets
            // no value here and the word after it is read on its own.
            bool closed = !optional || (!t.empty() && t.back() == ']');
            if (optional && closed) t.pop_back();
            if (t.rfind("--", 0) == 0) {
                UsageForm::Option option{t, ""};
                // "[--config PATH]": the value is the group's next token.
                if (!closed && i + 1 < tokens.size()) {
                    // Moving i on consumes the value; otherwise PATH would be counted as an
                    // argument too and shift the positions the completion relies on.
                    std::string v = tokens[++i];
                    if (!v.empty() && v.back() == ']') v.pop_back();
                    option.value = v;
                }
                form.options.push_back(option);
            } else if (IsPlaceholder(t)) {
                form.arguments.push_back(t);
            } else if (form.arguments.empty()) {
                // Fixed words are taken only up to the first argument, because the completion
                // compares them with the first words typed. A lower-case word after an argument is
                // dropped.
                form.words.push_back(t);
            }
        }
        forms.push_back(form);
    }
    return forms;
}

// The whole placeholder has to match, so "NAME|INDEX" has no kind. The kinds returned here are the
// labels in the case statement of the completion script: a new one needs a branch there as well.
std::string ArgumentKind(const std::string& placeholder) {
    static const Entry kinds[] = {
        {"N", "profile"},    {"FROM", "profile"}, {"TO", "profile"},      {"LEVEL", "level"},
        {"PATH", "file"},    {"FILE", "file"},    {"MACROFILE", "file"},  {"TEXTFILE", "file"},
        {"FROMFILE", "file"}, {"TOFILE", "file"},   {"VERB", "verb"},
    };
    for (const Entry& k : kinds)
        if (placeholder == k.term) return k.text;
    return "";
}

std::string VerbHelpText(const Verb& verb) {
    std::string out;
    for (const std::string& line : UsageLines(verb)) out += "  " + line + "\n";
    // A verb may come without a summary; then its usage lines stand alone.
    if (verb.summary != nullptr) out += Wrap(verb.summary, 6);
    return out;
}

std::string HelpText(const std::vector<Verb>& verbs, const std::string& version) {
    std::string out = "kdxctl " + version + ": " + NAME_LINE + "\n\n";
    for (const char* paragraph : DESCRIPTION) out += Wrap(paragraph, 0) + "\n";
    out += "Verbs:\n";
    for (const Verb& v : verbs) out += VerbHelpText(v);
    TextEntries(out, "Options", std::begin(OPTIONS), std::end(OPTIONS));
    TextEntries(out, "Files", std::begin(FILES), std::end(FILES));
    TextEntries(out, "Exit status", std::begin(EXIT_STATUS), std::end(EXIT_STATUS));
    TextEntries(out, "Examples", std::begin(EXAMPLES), std::end(EXAMPLES));
    return out;
}

// Makes plain text print as it is written: "--config" becomes "\-\-config", so that the dashes
// stay real minus signs which can be copied into a shell. Use it on text only, as it would also
// turn the backslash of a font change into a printed one.
std::string RoffEscape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // roff takes a line that begins with a dot or an apostrophe for a request and would
        // swallow it. The "\&" put before it prints nothing but moves the character away from the
        // start.
        const bool lineStart = i == 0 || text[i - 1] == '\n';
        if (lineStart && (c == '.' || c == '\'')) out += "\\&";
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    return out;
}

// Quoted, so that an empty date still takes its place as the third argument of .TH and the version
// does not slip into it.
std::string ManPage(const std::vector<Verb>& verbs, const std::string& version, const std::string& date) {
    std::string out = ".TH KDXCTL 1 \"" + date + "\" \"kdxctl " + version + "\" \"User Commands\"\n";
    out += ".\\\" Generated from kdxctl's help text; edit that, not this.\n";
    out += ".SH NAME\nkdxctl \\- " + RoffEscape(NAME_LINE) + "\n";
    // Between .nf and .fi roff keeps the line breaks; without them the usage lines would run
    // together into one paragraph.
    out += ".SH SYNOPSIS\n.nf\n";
    for (const Verb& v : verbs)
        for (const std::string& line : UsageLines(v)) out += RoffUsage(line) + "\n";
    out += ".fi\n.SH DESCRIPTION\n";
    for (const char* paragraph : DESCRIPTION) out += ".PP\n" + RoffEscape(paragraph) + "\n";
    out += ".SH VERBS\n";
    for (const Verb& v : verbs) {
        out += ".PP\n.nf\n";
        for (const std::string& line : UsageLines(v)) out += RoffUsage(line) + "\n";
        out += ".fi\n";
        // .RS and .RE come as a pair, so the indent of one summary does not carry over to the next
        // verb.
        if (v.summary != nullptr) out += ".RS\n" + RoffEscape(v.summary) + "\n.RE\n";
    }
    RoffEntries(out, "OPTIONS", std::begin(OPTIONS), std::end(OPTIONS), true);
    RoffEntries(out, "FILES", std::begin(FILES), std::end(FILES), false);
    RoffEntries(out, "\"EXIT STATUS\"", std::begin(EXIT_STATUS), std::end(EXIT_STATUS), false);
    out += ".SH EXAMPLES\n";
    // In this table the term is the command and the text explains it, so the text goes first and
    // the command follows in an indented block of its own.
    for (const Entry& e : EXAMPLES) out += ".PP\n" + RoffEscape(e.text) + "\n.PP\n.RS\n.nf\n" + RoffEscape(e.term) + "\n.fi\n.RE\n";
    out += ".SH \"SEE ALSO\"\n";
    for (size_t i = 0; i < std::size(SEE_ALSO); ++i)
        out += std::string("\\fB") + SEE_ALSO[i].term + "\\fR(" + SEE_ALSO[i].text + ")" +
               (i + 1 < std::size(SEE_ALSO) ? ",\n" : "\n");
    return out;
}

std::string BashCompletion(const std::vector<Verb>& verbs) {
    // Each form: its words, its options (a trailing = takes a value) and what
    // its arguments take, separated by colons.
    std::string forms;
    // Gathered over all verbs: an option that takes a value in one form is treated so in every
    // form. The set keeps each name once and in a fixed order.
    std::set<std::string> valued;
    for (const Verb& v : verbs) {
        for (const UsageForm& f : ParseUsage(v.usage)) {
            std::string words, options, arguments;
            for (const std::string& w : f.words) words += (words.empty() ? "" : " ") + w;
            for (const UsageForm::Option& o : f.options) {
                options += (options.empty() ? "" : " ") + o.name + (o.value.empty() ? "" : "=");
                if (!o.value.empty()) valued.insert(o.name);
            }
            for (const std::string& a : f.arguments) {
                const std::string kind = ArgumentKind(a);
                // A dash holds the place of an argument that cannot be completed. The script
                // splits this list at spaces, so an empty entry would vanish and the next would
                // move up: NAME and then FILE must give "- file", not "file".
                arguments += (arguments.empty() ? "" : " ") + (kind.empty() ? std::string("-") : kind);
            }
            // One line of the script's array, such as 'profile show:--config= --reset:profile'.
            // The colons and single quotes are the format itself, so no usage word may contain
            // either.
            forms += "        '" + words + ":" + options + ":" + arguments + "'\n";
        }
    }
    // Offered only where a form takes a VERB argument; the first word after kdxctl is completed
    // from the words of the forms.
    std::string names;
    for (const Verb& v : verbs) names += (names.empty() ? "" : " ") + std::string(v.name);
    // A space on both sides of each name lets the script look for " --file " and so match whole
    // options only, not the beginning of a longer one.
    std::string valuedList = " ";
    for (const std::string& o : valued) valuedList += o + " ";

    // In the script, the words typed so far, without options and their values, are compared with
    // each form. After "kdxctl profile copy 1" and a space, a form 'profile copy::profile profile'
    // has two words and three are typed, so args[3 - 2] is its second argument and 1 to 5 are
    // offered. A word like -1 counts as typed in spite of its dash. Past the last argument the
    // kind is empty and adds nothing. Several forms may match, so their offers are pooled and seen
    // drops the repeats.
    return "# bash completion for kdxctl: verbs, options, profile numbers and files.\n"
           "# Generated from kdxctl's help text; edit that, not this.\n"
           "_kdxctl()\n"
           "{\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           "    local forms=(\n" +
           forms +
           "    )\n"
           "    local valued='" + valuedList + "'\n"
           "    COMPREPLY=()\n"
           "    if [[ $valued == *\" $prev \"* ]]; then\n"
           "        compopt -o filenames 2>/dev/null\n"
           "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    # The words typed before this one, without options and their values.\n"
           "    local typed=() i w\n"
           "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
           "        w=${COMP_WORDS[i]}\n"
           "        if [[ $valued == *\" $w \"* ]]; then\n"
           "            ((i++))\n"
           "        elif [[ $w != -* || $w == -[0-9]* ]]; then\n"
           "            typed+=(\"$w\")\n"
           "        fi\n"
           "    done\n"
           "    local form fwords fopts fargs words args offer=() files=0 k match kind\n"
           "    for form in \"${forms[@]}\"; do\n"
           "        IFS=: read -r fwords fopts fargs <<<\"$form\"\n"
           "        read -ra words <<<\"$fwords\"\n"
           "        read -ra args <<<\"$fargs\"\n"
           "        match=1\n"
           "        for ((k = 0; k < ${#typed[@]} && k < ${#words[@]}; k++)); do\n"
           "            [[ ${typed[k]} == \"${words[k]}\" ]] || match=0\n"
           "        done\n"
           "        ((match)) || continue\n"
           "        if ((${#typed[@]} < ${#words[@]})); then\n"
           "            offer+=(\"${words[${#typed[@]}]}\")\n"
           "        elif [[ $cur == -* ]]; then\n"
           "            for w in $fopts; do offer+=(\"${w%=}\"); done\n"
           "        else\n"
           "            kind=${args[${#typed[@]} - ${#words[@]}]}\n"
           "            case $kind in\n"
           "                profile) offer+=(1 2 3 4 5) ;;\n"
           "                level) offer+=(1 2 3 4) ;;\n"
           "                file) files=1 ;;\n"
           "                verb) offer+=(" + names + ") ;;\n"
           "            esac\n"
           "        fi\n"
           "    done\n"
           "    local -A seen\n"
           "    for w in \"${offer[@]}\"; do\n"
           "        [[ -n ${seen[$w]} || $w != \"$cur\"* ]] && continue\n"
           "        seen[$w]=1\n"
           "        COMPREPLY+=(\"$w\")\n"
           "    done\n"
           "    if ((files)); then\n"
           "        compopt -o filenames 2>/dev/null\n"
           "        COMPREPLY+=($(compgen -f -- \"$cur\"))\n"
           "    fi\n"
           "}\n"
           "complete -F _kdxctl kdxctl\n";
}

}  // namespace kdx::ctl
