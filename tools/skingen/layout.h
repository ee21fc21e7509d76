// The readable sources of the program data: the skin layout and the factory
// profiles and macros.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "raster.h"

namespace skingen {

struct Corner {
    bool cut = false;  // a straight chamfer, else a round corner
    float size = 0;
};

struct WindowShape {
    int width = 0, height = 0;
    std::array<Corner, 4> corners;  // top-left, top-right, bottom-right, bottom-left
    struct Notch {
        bool top = true;
        float x0 = 0, x1 = 0, depth = 0;
    };
    std::vector<Notch> notches;
};

struct Area {
    std::string table;  // main, color, advance, warning, edit, display
    int index = 0;
    int x = 0, y = 0, w = 0, h = 0;
    std::string style, name, caption;
};

struct Panel {
    std::string page;  // main, advanced, lighting, all
    int x = 0, y = 0, w = 0, h = 0;
    int band = 0;  // height of the title band, 0 for none
};

struct Divider {
    std::string page;
    int x = 0, y = 0, w = 0;
};

struct Pattern {
    std::string page;
    int x = 0, y = 0, w = 0, h = 0;
};

struct Track {
    int x = 0, y = 0, w = 0;
};

struct Swatch {
    int x = 0, y = 0, size = 0;
    std::string colour;
};

struct MenuSpec {
    std::string prefix;  // file names are PREFIX + "_normal.jpg" and so on
    int width = 0, rowHeight = 0, rows = 0;
    std::vector<int> groupRows;
};

struct MouseSpec {
    float cx = 0, top = 0, scale = 1;
    std::map<int, Pt> anchors;  // button 1..8 -> offset from (cx, top), unscaled
};

struct Layout {
    std::map<std::string, WindowShape> windows;
    std::map<std::string, Color> colours;
    std::vector<MenuSpec> menus;
    std::vector<Area> areas;
    std::vector<Panel> panels;
    std::vector<Divider> dividers;
    std::vector<Track> tracks;
    std::vector<Pattern> patterns;
    std::vector<Swatch> swatches;
    MouseSpec mouse;
    int logoX = 0, logoY = 0, logoSize = 0;
    std::map<int, std::string> labels;

    Color C(const std::string& name) const;
    const Area* Find(const std::string& table, int index) const;
};

struct ProfileSpec {
    int number = 0;
    std::array<int, 8> keys{};
    int level = 0, wheel = 0, led = 0;
    std::array<int, 4> dpi{}, enabled{};
};

struct MacroEventSpec {
    uint8_t key = 0, action = 0;
    uint16_t delay = 0;
};

struct MacroSpec {
    std::string name;
    int repeatMode = 0, repeatCount = 1;
    std::vector<MacroEventSpec> events;
};

struct Factory {
    int curConfig = 1;
    std::vector<ProfileSpec> profiles;
    std::vector<MacroSpec> macros;
};

// Both throw std::runtime_error naming the file and line of a bad item.
Layout ReadLayout(const std::string& path);
Factory ReadFactory(const std::string& path);

}  // namespace skingen
