// The Linux agent's output: virtual keys as Linux key codes, and the uinput
// device that writes them.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "fakes/fake_uinput.h"
#include "macro/key_names.h"
#include "platform/held_input.h"
#include "platform/linux_key_codes.h"
#include "platform/uinput_output.h"

namespace {
// Before the kernel's header, which makes KEY_UP the up-arrow key.
constexpr uint32_t RELEASE = kdx::InputPort::KEY_UP;
// Combined with RELEASE in one case below, to show that the flag has no effect on the events
// written.
constexpr uint32_t EXTENDED = kdx::InputPort::KEY_EXTENDED;
}  // namespace

#include <linux/input.h>

namespace kdx {
namespace {

using fakes::FakeUinput;
using fakes::KeyStep;

// The table spells the numbers out; here they are the kernel's names.
const std::map<uint8_t, uint16_t> kByName = {
    {0x08, KEY_BACKSPACE}, {0x09, KEY_TAB}, {0x0C, KEY_CLEAR}, {0x0D, KEY_ENTER}, {0x10, KEY_LEFTSHIFT},
    {0x11, KEY_LEFTCTRL}, {0x12, KEY_LEFTALT}, {0x13, KEY_PAUSE}, {0x14, KEY_CAPSLOCK},
    {0x15, KEY_KATAKANAHIRAGANA}, {0x19, KEY_HANJA}, {0x1B, KEY_ESC}, {0x1C, KEY_HENKAN}, {0x1D, KEY_MUHENKAN},
    {0x20, KEY_SPACE}, {0x21, KEY_PAGEUP}, {0x22, KEY_PAGEDOWN}, {0x23, KEY_END}, {0x24, KEY_HOME},
    {0x25, KEY_LEFT}, {0x26, KEY_UP}, {0x27, KEY_RIGHT}, {0x28, KEY_DOWN}, {0x29, KEY_SELECT}, {0x2A, KEY_PRINT},
    {0x2C, KEY_SYSRQ}, {0x2D, KEY_INSERT}, {0x2E, KEY_DELETE}, {0x2F, KEY_HELP},
    {'0', KEY_0}, {'1', KEY_1}, {'2', KEY_2}, {'3', KEY_3}, {'4', KEY_4}, {'5', KEY_5}, {'6', KEY_6},
    {'7', KEY_7}, {'8', KEY_8}, {'9', KEY_9},
    {'A', KEY_A}, {'B', KEY_B}, {'C', KEY_C}, {'D', KEY_D}, {'E', KEY_E}, {'F', KEY_F}, {'G', KEY_G},
    {'H', KEY_H}, {'I', KEY_I}, {'J', KEY_J}, {'K', KEY_K}, {'L', KEY_L}, {'M', KEY_M}, {'N', KEY_N},
    {'O', KEY_O}, {'P', KEY_P}, {'Q', KEY_Q}, {'R', KEY_R}, {'S', KEY_S}, {'T', KEY_T}, {'U', KEY_U},
    {'V', KEY_V}, {'W', KEY_W}, {'X', KEY_X}, {'Y', KEY_Y}, {'Z', KEY_Z},
    {0x5B, KEY_LEFTMETA}, {0x5C, KEY_RIGHTMETA}, {0x5D, KEY_COMPOSE}, {0x5F, KEY_SLEEP},
    {0x60, KEY_KP0}, {0x61, KEY_KP1}, {0x62, KEY_KP2}, {0x63, KEY_KP3}, {0x64, KEY_KP4}, {0x65, KEY_KP5},
    {0x66, KEY_KP6}, {0x67, KEY_KP7}, {0x68, KEY_KP8}, {0x69, KEY_KP9}, {0x6A, KEY_KPASTERISK},
    {0x6B, KEY_KPPLUS}, {0x6C, KEY_KPCOMMA}, {0x6D, KEY_KPMINUS}, {0x6E, KEY_KPDOT}, {0x6F, KEY_KPSLASH},
    {0x70, KEY_F1}, {0x71, KEY_F2}, {0x72, KEY_F3}, {0x73, KEY_F4}, {0x74, KEY_F5}, {0x75, KEY_F6},
    {0x76, KEY_F7}, {0x77, KEY_F8}, {0x78, KEY_F9}, {0x79, KEY_F10}, {0x7A, KEY_F11}, {0x7B, KEY_F12},
    {0x7C, KEY_F13}, {0x7D, KEY_F14}, {0x7E, KEY_F15}, {0x7F, KEY_F16}, {0x80, KEY_F17}, {0x81, KEY_F18},
    {0x82, KEY_F19}, {0x83, KEY_F20}, {0x84, KEY_F21}, {0x85, KEY_F22}, {0x86, KEY_F23}, {0x87, KEY_F24},
    {0x90, KEY_NUMLOCK}, {0x91, KEY_SCROLLLOCK}, {0xA0, KEY_LEFTSHIFT}, {0xA1, KEY_RIGHTSHIFT},
    {0xA2, KEY_LEFTCTRL}, {0xA3, KEY_RIGHTCTRL}, {0xA4, KEY_LEFTALT}, {0xA5, KEY_RIGHTALT},
    {0xAD, KEY_MUTE}, {0xAE, KEY_VOLUMEDOWN}, {0xAF, KEY_VOLUMEUP}, {0xB0, KEY_NEXTSONG},
    {0xB1, KEY_PREVIOUSSONG}, {0xB2, KEY_STOPCD}, {0xB3, KEY_PLAYPAUSE},
    {0xBA, KEY_SEMICOLON}, {0xBB, KEY_EQUAL}, {0xBC, KEY_COMMA}, {0xBD, KEY_MINUS}, {0xBE, KEY_DOT},
    {0xBF, KEY_SLASH}, {0xC0, KEY_GRAVE}, {0xDB, KEY_LEFTBRACE}, {0xDC, KEY_BACKSLASH}, {0xDD, KEY_RIGHTBRACE},
    {0xDE, KEY_APOSTROPHE}, {0xF0, BTN_LEFT}, {0xF1, BTN_RIGHT}, {0xF2, BTN_MIDDLE}};

// Named keys that Linux has no key for.
const std::set<uint8_t> kWithoutLinuxKey = {0x17 /*JUNJA*/, 0x18 /*FINAL*/, 0x1E /*ACCEPT*/,
                                            0x1F /*MODECHANGE*/, 0x2B /*EXECUTE*/};

// Goes through all 256 values, so a key that the table should not have is found as well as a wrong
// or absent one. A virtual key without an entry must give 0.
TEST(LinuxKeyTableTest, EveryVirtualKeyGivesTheKernelsCode) {
    // The counter is an int because a uint8_t would wrap from 0xFF to 0 and the loop would never
    // end.
    for (int vk = 0; vk <= 0xFF; ++vk) {
        SCOPED_TRACE(::testing::Message() << "virtual key 0x" << std::hex << vk);
        const auto named = kByName.find(static_cast<uint8_t>(vk));
        EXPECT_EQ(LinuxKeyCodeOf(static_cast<uint8_t>(vk)), named == kByName.end() ? 0 : named->second);
    }
    // A lookup gives one code per key and cannot show a second row for the same key. With every
    // lookup right, a row count equal to the map's size leaves no room for a duplicate.
    size_t count = 0;
    LinuxKeyTable(count);
    EXPECT_EQ(count, kByName.size()) << "no virtual key twice in the table";
}

TEST(LinuxKeyTableTest, EveryKeyWithANameHasALinuxKeyUnlessLinuxHasNone) {
    for (int vk = 0; vk <= 0xFF; ++vk) {
        const uint8_t key = static_cast<uint8_t>(vk);
        if (KeyNameOf(key) == TEXT_KEY_NOT_AVAILABLE) continue;
        SCOPED_TRACE(::testing::Message() << "virtual key 0x" << std::hex << vk);
        // Compares two yes-or-no answers, so it fails both ways: when a named key has no code and
        // is not listed as an exception, and when a listed exception has gained a code.
        EXPECT_EQ(LinuxKeyCodeOf(key) == 0, kWithoutLinuxKey.count(key) == 1);
    }
}

TEST(LinuxKeyTableTest, OnlyTheGenericModifiersShareACode) {
    // SHIFT, CONTROL and MENU are their left keys; any other shared code is a
    // slip that types the wrong key.
    const std::set<std::pair<uint8_t, uint8_t>> kSame = {{0x10, 0xA0}, {0x11, 0xA2}, {0x12, 0xA4}};
    // Maps each Linux code to the first virtual key that the table gives for it.
    std::map<uint16_t, uint8_t> first;
    size_t count = 0;
    const LinuxKeyMapping* table = LinuxKeyTable(count);
    for (size_t i = 0; i < count; ++i) {
        // emplace leaves an existing entry alone and returns it, so on a repeated code the
        // iterator points to the earlier key. The pair is built as earlier key, later key: the
        // table must therefore list 0x10 before 0xA0, and likewise for the other two, or this
        // check fails although the codes are right.
        const auto [it, inserted] = first.emplace(table[i].code, table[i].virtualKey);
        if (!inserted) {
            EXPECT_EQ(kSame.count({it->second, table[i].virtualKey}), 1u) << int(table[i].virtualKey);
        }
    }
}

TEST(UinputOutputTest, DeclaresOnlyWhatItMaySendAndCreatesTheDevice) {
    FakeUinput nodes;
    UinputOutput output(nodes);
    ASSERT_EQ(output.Create(), 0);
    EXPECT_EQ(nodes.Opened(), std::vector<std::string>{"/dev/uinput"});
    // A set, because two virtual keys may share a code: 0x10 and 0xA0 both add KEY_LEFTSHIFT,
    // which is declared once.
    std::set<uint16_t> expected;
    for (const auto& entry : kByName) expected.insert(entry.second);
    EXPECT_EQ(nodes.KeyBits(), expected);
    // The device declares the two relative axes although none of the calls tested here writes a
    // movement.
    EXPECT_EQ(nodes.EventBits(), (std::set<uint16_t>{EV_KEY, EV_REL}));
    EXPECT_EQ(nodes.RelBits(), (std::set<uint16_t>{REL_X, REL_Y}));
    EXPECT_EQ(nodes.Identity().name, "KDX_Lumo virtual input");
    EXPECT_EQ(nodes.Identity().bustype, BUS_VIRTUAL);
    EXPECT_TRUE(nodes.Created());

    // The second call must do nothing: the log shows one removal and the node is closed once. A
    // key sent afterwards has no device to go to and must not reach the node.
    output.Destroy();
    output.Destroy();
    output.Key('A', 0, 0);
    EXPECT_EQ(nodes.Log(), (std::vector<std::string>{"create", "destroy"})) << "input after the removal is dropped";
    EXPECT_EQ(nodes.Closes(), 1);
}

// Create can fail at opening the node or at creating the device, and its result must be the errno
// of the step that failed.
TEST(UinputOutputTest, AFailedStepGivesItsErrnoAndLeavesNothingOpen) {
    struct Case {
        const char* name;
        int openError, createError;
    };
    for (const Case& c : {Case{"no node", ENOENT, 0}, Case{"no access", EACCES, 0}, Case{"create refused", 0, EINVAL}}) {
        SCOPED_TRACE(c.name);
        FakeUinput nodes;
        nodes.openError = c.openError;
        nodes.createError = c.createError;
        UinputOutput output(nodes);
        EXPECT_EQ(output.Create(), c.openError ? c.openError : c.createError);
        EXPECT_FALSE(output.Created());
        // When opening fails there is no descriptor to close. When the device is refused the node
        // is already open, and Create itself must close it, exactly once.
        EXPECT_EQ(nodes.Closes(), c.openError ? 0 : 1);
        // Callers may go on sending input after a failed Create; it is dropped without a write.
        output.Key('A', 0, 0);
        EXPECT_TRUE(nodes.Writes().empty());
    }
}

// A reader of the device acts on events once the SYN arrives, so a call must end with one. Putting
// everything into a single write keeps the events of one call together.
TEST(UinputOutputTest, EachCallIsItsEventsThenOneSyn) {
    struct Case {
        const char* name;
        std::function<void(InputPort&)> call;
        // The complete content of the one write, closing SYN included. A value of 1 is a press and
        // 0 a release.
        std::vector<UinputEvent> events;
    };
    const UinputEvent syn{EV_SYN, SYN_REPORT, 0};
    // The Linux code follows from the virtual key alone: 0xAD is sent with scan code 0 and still
    // gives KEY_MUTE. Mouse flags may be combined, and then both buttons share one SYN. The middle
    // button can come as a mouse flag or as the pseudo key 0xF2, with the same BTN_MIDDLE code
    // either way.
    const std::vector<Case> cases = {
        {"key down", [](InputPort& p) { p.Key('A', 0x1E, 0); }, {{EV_KEY, KEY_A, 1}, syn}},
        {"key up", [](InputPort& p) { p.Key('A', 0x1E, RELEASE); }, {{EV_KEY, KEY_A, 0}, syn}},
        {"extended flag changes nothing",
         [](InputPort& p) { p.Key(0xA3, 0, EXTENDED | RELEASE); },
         {{EV_KEY, KEY_RIGHTCTRL, 0}, syn}},
        {"mute", [](InputPort& p) { p.Key(0xAD, 0, 0); }, {{EV_KEY, KEY_MUTE, 1}, syn}},
        {"left down", [](InputPort& p) { p.Mouse(InputPort::MOUSE_LEFT_DOWN); }, {{EV_KEY, BTN_LEFT, 1}, syn}},
        {"right up", [](InputPort& p) { p.Mouse(InputPort::MOUSE_RIGHT_UP); }, {{EV_KEY, BTN_RIGHT, 0}, syn}},
        {"middle down", [](InputPort& p) { p.Mouse(InputPort::MOUSE_MIDDLE_DOWN); }, {{EV_KEY, BTN_MIDDLE, 1}, syn}},
        {"middle pseudo key", [](InputPort& p) { p.Key(0xF2, 0, RELEASE); }, {{EV_KEY, BTN_MIDDLE, 0}, syn}},
        {"two buttons in one call",
         [](InputPort& p) { p.Mouse(InputPort::MOUSE_LEFT_UP | InputPort::MOUSE_RIGHT_DOWN); },
         {{EV_KEY, BTN_LEFT, 0}, {EV_KEY, BTN_RIGHT, 1}, syn}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeUinput nodes;
        UinputOutput output(nodes);
        ASSERT_EQ(output.Create(), 0);
        c.call(output);
        // The count is asserted before the first element is used. A second write would mean that a
        // call was split, and no write that it was lost.
        const auto writes = nodes.Writes();
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].events, c.events);
    }
}

TEST(UinputOutputTest, AKeyWithoutLinuxCodeIsSkippedAndToldOnce) {
    FakeUinput nodes;
    std::vector<uint8_t> told;
    UinputOutput output(nodes, [&told](uint8_t vk) { told.push_back(vk); });
    ASSERT_EQ(output.Create(), 0);
    // The keys go through HeldInput, as it must cope with keys that the output behind it skips.
    HeldInput held(&output);
    held.Key(0x17, 0, 0);  // JUNJA
    held.Key(0x17, 0, RELEASE);
    held.Key(0x2B, 0, 0);  // EXECUTE
    held.Key('Z', 0, 0);
    // Z and 0x2B were pressed and not released. Z must get its release here, while 0x2B, which has
    // no Linux code, must neither write an event nor be told a second time.
    held.ReleaseAll();
    // 0x17 is sent twice, down and up, but told once; each further key without a code is told for
    // itself.
    EXPECT_EQ(told, (std::vector<uint8_t>{0x17, 0x2B}));
    EXPECT_EQ(nodes.Steps(), (std::vector<KeyStep>{{0, KEY_Z, 1}, {0, KEY_Z, 0}}));
    EXPECT_TRUE(nodes.KeysDown().empty());
}

}  // namespace
}  // namespace kdx
