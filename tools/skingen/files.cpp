#include "files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "base/program.h"
#include "base/utf8.h"
#include "config/profile_file.h"
#include "macro/macro_model.h"
#include "macro/macro_store.h"
#include "ui/language_file.h"

#include <stb/stb_image_write.h>

namespace skingen {
namespace {

void Put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

std::string Num(int v) { return std::to_string(v); }

std::string ButtonValue(const Area& a, float scale = 1.0f) {
    const int x0 = Snap(a.x, scale), y0 = Snap(a.y, scale);
    const int w = Snap(a.x + a.w, scale) - x0, h = Snap(a.y + a.h, scale) - y0;
    return a.name + "," + Num(x0) + "," + Num(y0) + "," + Num(w) + "," + Num(h) + "," + a.caption + "," + a.style;
}

}  // namespace

Bytes EncodeJpeg(const Canvas& c, int quality) {
    Bytes out;
    const std::vector<uint8_t> rgb = c.Rgb8();
    auto sink = [](void* context, void* data, int size) {
        auto* o = static_cast<Bytes*>(context);
        o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    if (!stbi_write_jpg_to_func(sink, &out, c.Width(), c.Height(), 3, rgb.data(), quality))
        throw std::runtime_error("JPEG encoding failed");
    return out;
}

Bytes EncodeBmp24(const Canvas& c) {
    const int w = c.Width(), h = c.Height();
    const uint32_t stride = (uint32_t(w) * 3 + 3) & ~3u, imageSize = stride * uint32_t(h);
    Bytes b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, 54 + imageSize);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, uint32_t(w));
    Put32(b, uint32_t(h));
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0);
    Put32(b, imageSize);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    const std::vector<uint8_t> rgb = c.Rgb8();
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = (size_t(y) * w + x) * 3;
            b.insert(b.end(), {rgb[i + 2], rgb[i + 1], rgb[i]});
        }
        for (uint32_t pad = uint32_t(w) * 3; pad < stride; ++pad) b.push_back(0);
    }
    return b;
}

Bytes EncodeIco(const std::vector<int>& sizes, const std::vector<std::vector<uint8_t>>& rgba) {
    std::vector<Bytes> images;
    for (size_t n = 0; n < sizes.size(); ++n) {
        const int s = sizes[n];
        const uint32_t maskStride = ((uint32_t(s) + 31) / 32) * 4;
        Bytes img;
        Put32(img, 40);
        Put32(img, uint32_t(s));
        Put32(img, uint32_t(2 * s));  // colour rows and mask rows
        Put16(img, 1);
        Put16(img, 32);
        Put32(img, 0);
        Put32(img, uint32_t(s) * s * 4 + maskStride * s);
        for (int i = 0; i < 4; ++i) Put32(img, 0);
        for (int y = s - 1; y >= 0; --y)
            for (int x = 0; x < s; ++x) {
                const uint8_t* p = &rgba[n][(size_t(y) * s + x) * 4];
                img.insert(img.end(), {p[2], p[1], p[0], p[3]});
            }
        for (int y = s - 1; y >= 0; --y) {
            Bytes row(maskStride, 0);
            for (int x = 0; x < s; ++x)
                if (rgba[n][(size_t(y) * s + x) * 4 + 3] == 0) row[x / 8] |= uint8_t(0x80 >> (x % 8));
            img.insert(img.end(), row.begin(), row.end());
        }
        images.push_back(img);
    }
    Bytes b;
    Put16(b, 0);
    Put16(b, 1);
    Put16(b, uint32_t(sizes.size()));
    uint32_t offset = 6 + 16 * uint32_t(sizes.size());
    for (size_t n = 0; n < sizes.size(); ++n) {
        b.push_back(uint8_t(sizes[n] >= 256 ? 0 : sizes[n]));
        b.push_back(uint8_t(sizes[n] >= 256 ? 0 : sizes[n]));
        b.push_back(0);
        b.push_back(0);
        Put16(b, 1);
        Put16(b, 32);
        Put32(b, uint32_t(images[n].size()));
        Put32(b, offset);
        offset += uint32_t(images[n].size());
    }
    for (const Bytes& img : images) b.insert(b.end(), img.begin(), img.end());
    return b;
}

void IniText::Section(const std::string& name) { text_ += "[" + name + "]\r\n"; }

void IniText::Key(const std::string& key, const std::string& value) { text_ += key + "=" + value + "\r\n"; }

std::vector<std::pair<std::string, std::string>> SkinDescriptions(const Layout& l, float scale) {
    auto buttons = [&](IniText& ini, const std::string& table, int count) {
        ini.Section("BUTTONPOS");
        for (int i = 0; i < count; ++i) ini.Key(Num(i), ButtonValue(*l.Find(table, i), scale));
    };
    IniText main, color, advance, warning;
    buttons(main, "main", 80);
    main.Section("FUN_STRING");
    for (int code = 1; code <= 54; ++code) main.Key(Num(code), l.labels.at(code));
    // The accent the program draws its own marks in (the keyboard's focus ring).
    main.Section("ACCENT");
    const Color accent = l.C("accent");
    const auto byte = [](float v) { return Num(static_cast<int>(v * 255.0f + 0.5f)); };
    main.Key("0", byte(accent.r) + "," + byte(accent.g) + "," + byte(accent.b));
    buttons(color, "color", 12);
    buttons(advance, "advance", 23);
    advance.Section("EDIT");
    for (int i : {3, 4, 5, 6}) advance.Key(Num(i), ButtonValue(*l.Find("edit", i), scale));
    advance.Section("MACRODISPLAY");
    for (int i : {1, 2}) advance.Key(Num(i), ButtonValue(*l.Find("display", i), scale));
    buttons(warning, "warning", 3);
    return {{"skin_main_en.ini", main.Text()},
            {"skin_color_en.ini", color.Text()},
            {"skin_advance_en.ini", advance.Text()},
            {"LBWarning_en.ini", warning.Text()}};
}

std::string InstallerColours(const Layout& l) {
    const auto hex = [](const Color& c) {
        char text[8];
        const auto byte = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
        std::snprintf(text, sizeof text, "%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
        return std::string(text);
    };
    return "; Generated by skingen from the skin's palette.\n"
           "!define KDX_BACKGROUND \"" + hex(l.C("bg_top")) + "\"\n"
           "!define KDX_TEXT \"FFFFFF\"\n";
}

std::string ConfigIni(const Factory& f) {
    IniText ini;
    ini.Section("Init");
    ini.Key("CurConfig", Num(f.curConfig));
    auto profile = [&](const std::string& section, const ProfileSpec& p) {
        ini.Section(section);
        for (int b = 0; b < 8; ++b) ini.Key("K" + Num(b + 1), Num(p.keys[b]));
        ini.Key("DPI_LEVEL", Num(p.level));
        ini.Key("WHEEL_STATUS", Num(p.wheel));
        for (int lv = 0; lv < 4; ++lv) {
            ini.Key("DPI_SET" + Num(lv + 1), Num(p.dpi[lv]));
            ini.Key("DPI_SET_EN" + Num(lv + 1), p.enabled[lv] ? "1" : "0");
        }
        ini.Key("LED_STATUS", Num(p.led));
    };
    for (const ProfileSpec& p : f.profiles) profile("Config" + Num(p.number), p);
    for (const ProfileSpec& p : f.profiles)
        if (p.number >= 2) profile("CfgReset" + Num(p.number), p);
    return ini.Text();
}

void WriteMacroFile(const Factory& f, const std::string& path) {
    // Written by the program's own store, so the files are what it reads.
    kdx::PortableProfileFile files;
    auto program = std::make_unique<kdx::Program>();
    program->ports.files = &files;
    kdx::MacroTable& table = program->macros;
    table.macroCount = int16_t(f.macros.size());
    for (size_t i = 0; i < f.macros.size(); ++i) {
        const MacroSpec& m = f.macros[i];
        kdx::MacroRecord& r = table.macros[i];
        r.SetName(std::wstring(m.name.begin(), m.name.end()));
        r.repeatMode = uint8_t(m.repeatMode);
        r.repeatCount = uint16_t(m.repeatCount);
        r.eventCount = uint8_t(m.events.size());
        for (size_t k = 0; k < m.events.size(); ++k)
            r.events[k] = {m.events[k].key, m.events[k].action, m.events[k].delay};
    }
    // A save leaves keys it does not write; start from nothing.
    std::filesystem::remove(path);
    if (!kdx::SaveMacros(*program, std::wstring(path.begin(), path.end())))
        throw std::runtime_error("cannot write " + path);
}

void CheckComplete(const Layout& l, const Factory& f) {
    auto need = [&](const std::string& table, int from, int to) {
        for (int i = from; i <= to; ++i)
            if (!l.Find(table, i)) throw std::runtime_error("layout has no " + table + " area " + Num(i));
    };
    need("main", 0, 79);
    need("color", 0, 11);
    need("advance", 0, 22);
    need("warning", 0, 2);
    need("edit", 3, 6);
    need("display", 1, 2);
    for (int code = 1; code <= 54; ++code)
        if (l.labels.count(code) == 0 || l.labels.at(code).empty())
            throw std::runtime_error("no label for function code " + Num(code));
    for (const Area& a : l.areas)
        if (ButtonValue(a).size() > 259) throw std::runtime_error("value of " + a.name + " is longer than the reader takes");
    for (int n = 1; n <= 5; ++n) {
        bool found = false;
        for (const ProfileSpec& p : f.profiles) found = found || p.number == n;
        if (!found) throw std::runtime_error("no profile " + Num(n));
    }
    if (f.macros.size() > 12) throw std::runtime_error("more than 12 macros");
    for (const MacroSpec& m : f.macros) {
        if (m.name.empty() || m.name.size() >= size_t(kdx::MACRO_NAME_UNITS)) throw std::runtime_error("macro name of 1..19 characters: " + m.name);
        if (m.events.size() > size_t(kdx::MAX_MACRO_EVENTS)) throw std::runtime_error("too many events in " + m.name);
    }
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

namespace {

std::wstring Wide(const std::string& utf8) {
    const std::optional<std::wstring> text = kdx::FromUtf8(utf8);
    if (!text) throw std::runtime_error("not UTF-8: " + utf8);
    return *text;
}

kdx::Language EnglishOf(const Layout& l) {
    kdx::Language english = kdx::BuiltInEnglish();
    const std::pair<const char*, kdx::CaptionTable> tables[] = {{"main", kdx::CaptionTable::Main},
                                                                {"color", kdx::CaptionTable::Lighting},
                                                                {"advance", kdx::CaptionTable::Macros},
                                                                {"warning", kdx::CaptionTable::Warning}};
    for (const Area& a : l.areas)
        for (const auto& [table, caption] : tables)
            if (a.table == table && !a.caption.empty()) english.captions[{caption, a.index}] = Wide(a.caption);
    for (const auto& [code, label] : l.labels) english.captions[{kdx::CaptionTable::Functions, code}] = Wide(label);
    return english;
}

}  // namespace

std::wstring EnglishLanguageFile(const Layout& l) { return kdx::LanguageFileText(EnglishOf(l)); }

std::wstring PseudoLanguageFile(const Layout& l) { return kdx::LanguageFileText(kdx::PseudoLanguage(EnglishOf(l))); }

std::wstring LanguageSourceText(const std::string& bytes, const std::string& name) {
    const std::optional<std::wstring> text = kdx::FromUtf8(bytes);
    if (!text) throw std::runtime_error(name + " is not UTF-8");
    std::wstring out;
    out.reserve(text->size() + text->size() / 16);
    for (wchar_t c : *text) {
        if (c == L'\r') continue;
        if (c == L'\n') out += L'\r';
        out += c;
    }
    return out;
}

Bytes EncodeUtf16File(const std::wstring& text) {
    const std::string bytes = kdx::ToUtf16LeFile(text);
    return Bytes(bytes.begin(), bytes.end());
}

}  // namespace skingen
