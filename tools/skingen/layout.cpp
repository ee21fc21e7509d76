/*
 * Parses the two line-based text sources, the skin layout and the factory data, into the plain
 * structs of layout.h. Each line is cut into words; the first word names the kind of item, and a
 * handler in ReadLayout or ReadFactory pulls the rest through a Reader in a fixed order. Parse
 * errors are thrown as exceptions and leave with the file path and line number in front. Order in
 * the file matters where one item builds on another: a window's corners and notches follow its
 * window line, a macro's events follow their macro line.
 */
#include "layout.h"

#include <cctype>
#include <fstream>
#include <stdexcept>

namespace skingen {
namespace {

// One line split into blank-separated words; "quoted text" is one word.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        // A '#' starts a comment only where a word would begin: a#b stays one word, and a '#'
        // inside quotes is kept.
        if (i >= line.size() || line[i] == '#') break;
        if (line[i] == '"') {
            const size_t end = line.find('"', i + 1);
            if (end == std::string::npos) throw std::runtime_error("unterminated quote");
            // The quotes are dropped and the text between them is taken as it stands, with no
            // escapes, so "" gives an empty word.
            words.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            const size_t start = i;
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            words.push_back(line.substr(start, i - start));
        }
    }
    return words;
}

// Cursor over the words of one line. Handlers take values strictly left to right, and a missing,
// malformed or surplus word throws.
class Reader {
public:
    explicit Reader(const std::vector<std::string>& words) : words_(words) {}
    size_t Left() const { return words_.size() - next_; }
    // The reference points into the line's word list, so it is valid only while that line is being
    // handled; copy it to keep it.
    const std::string& Word() {
        if (next_ >= words_.size()) throw std::runtime_error("missing value after '" + words_[0] + "'");
        return words_[next_++];
    }
    int Int() {
        const std::string& w = Word();
        size_t used = 0;
        // Base 0 lets the prefix choose the base: 0x10 is 16, 010 is 8 and 10 is ten.
        const int v = std::stoi(w, &used, 0);
        // stoi stops at the first character it can't use, so 12px would pass as 12; comparing the
        // used length with the word's length rejects it.
        if (used != w.size()) throw std::runtime_error("not a number: " + w);
        return v;
    }
    float Float() {
        const std::string& w = Word();
        size_t used = 0;
        const float v = std::stof(w, &used);
        if (used != w.size()) throw std::runtime_error("not a number: " + w);
        return v;
    }
    void Expect(const char* keyword) {
        if (Word() != keyword) throw std::runtime_error(std::string("expected '") + keyword + "'");
    }
    void End() {
        if (Left()) throw std::runtime_error("unexpected '" + words_[next_] + "'");
    }

private:
    // Held by reference: the vector must outlive the Reader and must not be empty, since Word's
    // error message reads its first entry. ForEachLine sees to both.
    const std::vector<std::string>& words_;
    // Starts at 1 because word 0 is the item's kind, which the handler receives separately.
    size_t next_ = 1;
};

// Calls handle(kind, reader) for each line that has words. Blank and comment lines are skipped but
// still counted, so reported numbers match an editor's, starting at 1.
template <typename Handler>
void ForEachLine(const std::string& path, Handler&& handle) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        try {
            const std::vector<std::string> words = Split(line);
            if (words.empty()) continue;
            Reader r(words);
            handle(words[0], r);
            // Runs after the handler, so a line with more words than its kind takes is an error
            // and not silently ignored.
            r.End();
        } catch (const std::exception& e) {
            // Also catches what the standard library throws, such as stoi on a word that isn't a
            // number or map::at on an unknown window, and adds the place to it.
            throw std::runtime_error(path + ":" + std::to_string(number) + ": " + e.what());
        }
    }
}

// The letter picks the shape and the rest is the size: c12 is a chamfer of 12, r8 a round corner
// of 8.
Corner ParseCorner(const std::string& w) {
    if (w.size() < 2 || (w[0] != 'c' && w[0] != 'r')) throw std::runtime_error("corner is cN or rN: " + w);
    return {w[0] == 'c', std::stof(w.substr(1))};
}

uint8_t ParseKey(const std::string& w) {
    static const std::map<std::string, uint8_t> names = {
        {"lbutton", 0xF0}, {"rbutton", 0xF1}, {"mbutton", 0xF2}, {"backspace", 0x08}, {"tab", 0x09},
        {"enter", 0x0D},   {"shift", 0x10},   {"ctrl", 0x11},    {"alt", 0x12},       {"esc", 0x1B},
        {"space", 0x20},   {"left", 0x25},    {"up", 0x26},      {"right", 0x27},     {"down", 0x28},
    };
    if (auto it = names.find(w); it != names.end()) return it->second;
    // Capital letters and digits stand for their own ASCII code, A being 0x41. A lower-case letter
    // on its own is refused.
    if (w.size() == 1 && (std::isupper(static_cast<unsigned char>(w[0])) || std::isdigit(static_cast<unsigned char>(w[0]))))
        return static_cast<uint8_t>(w[0]);
    if (w.rfind("0x", 0) == 0) return static_cast<uint8_t>(std::stoi(w, nullptr, 16));
    throw std::runtime_error("unknown key " + w);
}

}  // namespace

Color Layout::C(const std::string& name) const {
    auto it = colours.find(name);
    if (it == colours.end()) throw std::runtime_error("no colour " + name);
    return it->second;
}

// Returns a pointer into the areas vector, or null when there is no match; adding an area can
// invalidate it.
const Area* Layout::Find(const std::string& table, int index) const {
    for (const Area& a : areas)
        if (a.table == table && a.index == index) return &a;
    return nullptr;
}

Layout ReadLayout(const std::string& path) {
    Layout l;
    ForEachLine(path, [&](const std::string& kind, Reader& r) {
        if (kind == "window") {
            WindowShape& w = l.windows[r.Word()];
            w.width = r.Int();
            w.height = r.Int();
        } else if (kind == "corners") {
            // at() doesn't create an entry, so corners or a notch for a window not yet declared
            // stops the run.
            WindowShape& w = l.windows.at(r.Word());
            for (Corner& c : w.corners) c = ParseCorner(r.Word());
        } else if (kind == "notch") {
            WindowShape& w = l.windows.at(r.Word());
            WindowShape::Notch n;
            n.top = r.Word() == "top";
            n.x0 = r.Float();
            n.x1 = r.Float();
            n.depth = r.Float();
            w.notches.push_back(n);
        } else if (kind == "colour") {
            const std::string name = r.Word();
            // The digits are hexadecimal and written without a leading '#', which Split would take
            // as the start of a comment.
            l.colours[name] = Hex(static_cast<uint32_t>(std::stoul(r.Word(), nullptr, 16)));
        } else if (kind == "menu") {
            MenuSpec m;
            m.prefix = r.Word();
            m.width = r.Int();
            m.rowHeight = r.Int();
            m.rows = r.Int();
            // The group rows are optional and run to the end of the line, so nothing can follow
            // them.
            if (r.Left()) {
                r.Expect("groups");
                while (r.Left()) m.groupRows.push_back(r.Int());
            }
            l.menus.push_back(m);
        } else if (kind == "area" || kind == "edit" || kind == "display") {
            Area a;
            // The kinds edit and display are their own table name and take no table word: "edit 3
            // ..." fills the same table as "area edit 3 ...".
            a.table = kind == "area" ? r.Word() : kind;
            a.index = r.Int();
            a.x = r.Int();
            a.y = r.Int();
            a.w = r.Int();
            a.h = r.Int();
            a.style = r.Word();
            a.name = r.Word();
            if (r.Left()) a.caption = r.Word();
            if (a.caption.find(',') != std::string::npos) throw std::runtime_error("a caption holds no comma");
            // Keeps each pair of table and index unique, so Find's first match is the only one.
            if (l.Find(a.table, a.index)) throw std::runtime_error("area defined twice");
            l.areas.push_back(a);
        } else if (kind == "panel") {
            Panel p;
            p.page = r.Word();
            p.x = r.Int();
            p.y = r.Int();
            p.w = r.Int();
            p.h = r.Int();
            if (r.Left()) p.band = r.Int();
            l.panels.push_back(p);
        } else if (kind == "divider") {
            Divider d;
            d.page = r.Word();
            d.x = r.Int();
            d.y = r.Int();
            d.w = r.Int();
            l.dividers.push_back(d);
        } else if (kind == "pattern") {
            Pattern p;
            p.page = r.Word();
            p.x = r.Int();
            p.y = r.Int();
            p.w = r.Int();
            p.h = r.Int();
            l.patterns.push_back(p);
        } else if (kind == "track") {
            Track t;
            t.x = r.Int();
            t.y = r.Int();
            t.w = r.Int();
            l.tracks.push_back(t);
        } else if (kind == "mouse") {
            l.mouse.cx = r.Float();
            l.mouse.top = r.Float();
            l.mouse.scale = r.Float();
        } else if (kind == "anchor") {
            const int button = r.Int();
            Pt p;
            p.x = r.Float();
            p.y = r.Float();
            l.mouse.anchors[button] = p;
        } else if (kind == "swatch") {
            Swatch s;
            s.x = r.Int();
            s.y = r.Int();
            s.size = r.Int();
            s.colour = r.Word();
            l.swatches.push_back(s);
        } else if (kind == "logo") {
            l.logoX = r.Int();
            l.logoY = r.Int();
            l.logoSize = r.Int();
        } else if (kind == "label") {
            const int code = r.Int();
            const std::string text = r.Word();
            if (text.find(',') != std::string::npos) throw std::runtime_error("a function name holds no comma");
            // Unlike an area, a repeated code is accepted and the later text replaces the earlier.
            l.labels[code] = text;
        } else {
            throw std::runtime_error("unknown item '" + kind + "'");
        }
    });
    return l;
}

Factory ReadFactory(const std::string& path) {
    Factory f;
    ForEachLine(path, [&](const std::string& kind, Reader& r) {
        if (kind == "curconfig") {
            f.curConfig = r.Int();
        } else if (kind == "profile") {
            ProfileSpec p;
            p.number = r.Int();
            // The keywords between the groups catch a wrong count: with nine keys, the ninth
            // stands where "level" is expected and the line is refused.
            r.Expect("keys");
            for (int& k : p.keys) k = r.Int();
            r.Expect("level");
            p.level = r.Int();
            r.Expect("wheel");
            p.wheel = r.Int();
            r.Expect("dpi");
            for (int& d : p.dpi) d = r.Int();
            r.Expect("enabled");
            for (int& e : p.enabled) e = r.Int();
            r.Expect("led");
            p.led = r.Int();
            f.profiles.push_back(p);
        } else if (kind == "macro") {
            MacroSpec m;
            m.name = r.Word();
            r.Expect("repeat");
            m.repeatMode = r.Int();
            m.repeatCount = r.Int();
            f.macros.push_back(m);
        } else if (kind == "event") {
            // An event names no macro; it joins the last one declared, in file order.
            if (f.macros.empty()) throw std::runtime_error("event before any macro");
            MacroEventSpec e;
            e.key = ParseKey(r.Word());
            const std::string action = r.Word();
            if (action != "down" && action != "up") throw std::runtime_error("action is down or up");
            e.action = action == "down" ? 1 : 2;
            e.delay = static_cast<uint16_t>(r.Int());
            f.macros.back().events.push_back(e);
        } else {
            throw std::runtime_error("unknown item '" + kind + "'");
        }
    });
    return f;
}

}  // namespace skingen
