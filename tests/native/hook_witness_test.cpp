// The witness beside the recorder's keyboard hook: what a raw key means while
// the hook is alive or gone, bursts, keys handed over, the end of a recording.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macro/hook_witness.h"
#include "macro/recorder.h"

namespace kdx {
namespace {

// The calls a test can make on the witness. Decisions turns each one into a single method call.
enum class Op { Hook, Raw, Due, Stop, Reinstalled };

// One struct serves every op, so what a field means depends on op, and fields an op doesn't need
// keep their zero defaults.
struct Input {
    Op op;
    char key = 0;        // 'A'.. ; with up below
    bool up = false;
    uint32_t timeMs = 0;  // the key's own time; for Due the moment; for Reinstalled 1 = ok
    uint32_t seenMs = 0;  // when the window saw a raw key (0: at its own time)
    uint16_t scan = 0;
};

Input Hook(char key, bool up, uint32_t t, uint16_t scan = 0) { return {Op::Hook, key, up, t, 0, scan}; }
// With seen left at 0 the window sees the key at the key's own time; a later value models a raw
// key that reached the window late.
Input Raw(char key, bool up, uint32_t t, uint32_t seen = 0, uint16_t scan = 0) { return {Op::Raw, key, up, t, seen, scan}; }
Input Due(uint32_t t) { return {Op::Due, 0, false, t}; }
Input Stop() { return {Op::Stop}; }
// The outcome travels in timeMs, as 1 or 0, because Input has no field of its own for it.
Input Reinstalled(bool ok) { return {Op::Reinstalled, 0, false, ok ? 1u : 0u}; }

// The key code is printed as a character, so the lists stick to letter keys. An up message gives
// "A^" and any other kind gives "Av".
std::string Name(const WitnessKey& k) {
    return std::string(1, static_cast<char>(k.virtualKey)) + (k.kind == KEY_MSG_UP ? "^" : "v");
}

// What the witness decided, as a line per decision.
std::vector<std::string> Decisions(const std::vector<Input>& inputs) {
    // Each list of inputs gets its own started witness, so no burst or waiting key carries over
    // from one case to the next.
    HookWitness w;
    w.Start();
    std::vector<std::string> log;
    for (const Input& in : inputs) {
        WitnessKey k;
        k.kind = in.up ? KEY_MSG_UP : KEY_MSG_DOWN;
        k.virtualKey = static_cast<uint8_t>(in.key);
        k.scanCode = in.scan;
        k.timeMs = in.timeMs;
        switch (in.op) {
            case Op::Hook:
                // A false result means the recorder must not take this hook key, because it was
                // already handed over from the raw side. Accepted keys leave no line, which is why
                // a list with only healthy hook calls expects an empty log.
                if (!w.OnHookKey(k)) log.push_back("dropped " + Name(k));
                break;
            case Op::Raw: w.OnRawKey(k, in.seenMs ? in.seenMs : in.timeMs); break;
            case Op::Due: {
                // The verdict is written in a fixed order: the reinstall, the one-time notice,
                // then the missed keys in the order the witness returned them. The expected logs
                // rely on that order.
                const WitnessVerdict v = w.OnDue(in.timeMs);
                if (v.reinstall) log.push_back("reinstall");
                if (v.firstRemoval) log.push_back("tell");
                for (const WitnessKey& m : v.missed) log.push_back("missed " + Name(m));
                break;
            }
            case Op::Stop:
                // Stop returns the raw keys still waiting for their hook call. They get a
                // different prefix so a case can tell them from keys handed over by OnDue.
                for (const WitnessKey& m : w.Stop()) log.push_back("missed at stop " + Name(m));
                break;
            case Op::Reinstalled:
                // A true result asks the caller to take out the hook that was just put back, which
                // happens when the recording ended while the reinstall was under way.
                if (w.Reinstalled(in.timeMs != 0)) log.push_back("remove");
                break;
        }
    }
    return log;
}

using Log = std::vector<std::string>;

// The times fit a window of 200 ms. A raw key seen at 100 is left alone at Due(250) and reported
// at Due(300). A hook call 200 ms from the raw key's time still matches, one 201 ms away does not.
// A raw key 900 ms after the last one stays in the burst, one 1200 ms after it brings a second
// reinstall. In the wrap case 0x10 lies only 32 ms after 0xFFFFFFF0, so differences have to be
// taken in unsigned 32-bit arithmetic.
TEST(HookWitnessTest, DecidesFromTheRawKeysAndTheHookCalls) {
    const struct {
        const char* name;
        std::vector<Input> inputs;
        Log log;
    } cases[] = {
        {"hook first, then raw", {Hook('A', false, 100), Raw('A', false, 100, 105), Due(400)}, {}},
        {"raw first, then hook", {Raw('A', false, 100, 101), Hook('A', false, 100), Due(400)}, {}},
        {"a hook call up to the window away by time still counts",
         {Raw('A', false, 100), Hook('A', false, 300), Raw('B', false, 500), Hook('B', false, 300), Due(900)},
         {}},
        {"a hook call further away does not", {Hook('A', false, 100), Raw('A', false, 301), Due(600)},
         {"reinstall", "tell", "missed Av"}},
        {"not judged before the window has passed since it was seen",
         {Raw('A', false, 100, 400), Due(599)}, {}},
        {"no hook call: gone, the key handed over", {Raw('A', false, 100), Due(250), Due(300)},
         {"reinstall", "tell", "missed Av"}},
        {"the other direction is another key", {Hook('A', true, 100), Raw('A', false, 100), Due(300)},
         {"reinstall", "tell", "missed Av"}},
        {"another key code with the same scan code is the same key",
         {Hook('S', false, 100, 0x2A), Raw('L', false, 100, 0, 0x2A), Due(300)}, {}},
        {"one burst, one reinstall, every key handed over in order",
         {Raw('A', false, 100), Raw('A', true, 150), Raw('B', false, 400), Due(300), Due(600)},
         {"reinstall", "tell", "missed Av", "missed A^", "missed Bv"}},
        {"the keys still waiting go with the overdue one, before anything a new hook sees",
         {Raw('A', false, 100), Raw('B', false, 290), Due(300)}, {"reinstall", "tell", "missed Av", "missed Bv"}},
        {"a late hook call for a key handed over is dropped",
         {Raw('A', false, 100), Raw('B', false, 290), Due(300), Hook('B', false, 290), Hook('C', false, 320)},
         {"reinstall", "tell", "missed Av", "missed Bv", "dropped Bv"}},
        {"the hook seen again ends the burst; the user is told once",
         {Raw('A', false, 100), Due(300), Hook('B', false, 400), Raw('B', false, 400), Raw('C', false, 800), Due(1000)},
         {"reinstall", "tell", "missed Av", "reinstall", "missed Cv"}},
        {"a quiet second ends the burst",
         {Raw('A', false, 100), Due(300), Raw('B', false, 1300), Due(1500)},
         {"reinstall", "tell", "missed Av", "reinstall", "missed Bv"}},
        {"keys closer than that are one burst",
         {Raw('A', false, 100), Due(300), Raw('B', false, 1000), Due(1200)},
         {"reinstall", "tell", "missed Av", "missed Bv"}},
        {"across the tick's wrap", {Hook('A', false, 0xFFFFFFF0u), Raw('A', false, 0x10, 0x20), Due(0x400)}, {}},
        {"raw keys waiting at the stop were missed", {Hook('A', false, 100), Raw('A', false, 100), Raw('B', false, 150), Stop()},
         {"missed at stop Bv"}},
        {"stop during a reinstall: the hook put back is removed again",
         {Raw('A', false, 100), Due(300), Stop(), Reinstalled(true)}, {"reinstall", "tell", "missed Av", "remove"}},
        {"a reinstall while recording is kept", {Raw('A', false, 100), Due(300), Reinstalled(true)},
         {"reinstall", "tell", "missed Av"}},
        {"a failed one leaves nothing to remove", {Raw('A', false, 100), Due(300), Stop(), Reinstalled(false)},
         {"reinstall", "tell", "missed Av"}},
        {"after the stop nothing is watched", {Stop(), Raw('A', false, 100), Due(300), Stop()}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decisions(c.inputs), c.log);
    }
}

// The deadline runs from the moment the window saw the key, not from the key's own time, so a key
// delivered late still gets a whole window for its hook call.
TEST(HookWitnessTest, NextDueIsAWindowAfterTheOldestWaitingKeyWasSeen) {
    HookWitness w;
    w.Start();
    // With nothing waiting there is no deadline at all, rather than a deadline of zero.
    EXPECT_EQ(w.NextDue(), std::nullopt);
    WitnessKey a{KEY_MSG_DOWN, 'A', 0, false, 100};
    // The key's time is 100 but it was seen at 130, so the two possible starting points give
    // different deadlines.
    w.OnRawKey(a, 130);
    w.OnRawKey(WitnessKey{KEY_MSG_DOWN, 'B', 0, false, 140}, 150);
    EXPECT_EQ(w.NextDue(), 130 + WITNESS_WINDOW_MS);
    // The hook call settles A only. B becomes the oldest waiting key, and the deadline moves from
    // 130 to 150 plus the window.
    w.OnHookKey(a);
    EXPECT_EQ(w.NextDue(), 150 + WITNESS_WINDOW_MS);
}

// Flag 1 marks a release and flag 2 an extended key, whose scan code gains the 0xE0 prefix: 0x1D
// becomes 0xE01D. The general shift, control and alt codes become left or right ones, shift by its
// scan code and the other two by the extended flag. Where message and flags disagree about the
// direction, the flags win.
TEST(HookWitnessTest, ARawKeyRecordIsTheKeyTheHookNames) {
    const struct {
        const char* name;
        uint16_t vk, make, flags;
        uint32_t message;
        // False stands for a key with no device behind it, which must come out marked as injected.
        bool fromDevice;
        // Empty when the record must yield no key at all.
        std::optional<WitnessKey> key;
    } cases[] = {
        {"a letter", 'A', 0x1E, 0, 0x100, true, WitnessKey{KEY_MSG_DOWN, 'A', 0x1E, false, 7}},
        {"its release", 'A', 0x1E, 1, 0x101, true, WitnessKey{KEY_MSG_UP, 'A', 0x1E, false, 7}},
        {"left shift", 0x10, 0x2A, 0, 0x100, true, WitnessKey{KEY_MSG_DOWN, 0xA0, 0x2A, false, 7}},
        {"right shift", 0x10, 0x36, 1, 0x101, true, WitnessKey{KEY_MSG_UP, 0xA1, 0x36, false, 7}},
        {"the shift added around an extended key", 0x10, 0x2A, 2, 0x100, true, std::nullopt},
        {"left control", 0x11, 0x1D, 0, 0x100, true, WitnessKey{KEY_MSG_DOWN, 0xA2, 0x1D, false, 7}},
        {"right control", 0x11, 0x1D, 2, 0x100, true, WitnessKey{KEY_MSG_DOWN, 0xA3, 0xE01D, false, 7}},
        {"right alt released", 0x12, 0x38, 3, 0x105, true, WitnessKey{KEY_MSG_SYS_UP, 0xA5, 0xE038, false, 7}},
        {"left alt pressed", 0x12, 0x38, 0, 0x104, true, WitnessKey{KEY_MSG_SYS_DOWN, 0xA4, 0x38, false, 7}},
        {"an arrow", 0x27, 0x4D, 2, 0x100, true, WitnessKey{KEY_MSG_DOWN, 0x27, 0xE04D, false, 7}},
        {"sent by a program", 'B', 0, 0, 0x100, false, WitnessKey{KEY_MSG_DOWN, 'B', 0, true, 7}},
        {"a kind that does not fit the record", 'B', 0x30, 1, 0x100, true, WitnessKey{KEY_MSG_UP, 'B', 0x30, false, 7}},
        {"no key", 0, 0x30, 0, 0x100, true, std::nullopt},
        {"an overrun", 0xFF, 0xFF, 0, 0x100, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<WitnessKey> key = KeyOfRawInput(c.vk, c.make, c.flags, c.message, c.fromDevice, 7);
        // An assertion that ends the test, because the comparisons below read both optionals and
        // must not run when just one of them holds a key.
        ASSERT_EQ(key.has_value(), c.key.has_value());
        if (!key) continue;
        EXPECT_EQ(key->kind, c.key->kind);
        EXPECT_EQ(key->virtualKey, c.key->virtualKey);
        EXPECT_EQ(key->scanCode, c.key->scanCode);
        EXPECT_EQ(key->injected, c.key->injected);
        // The time passed in comes back unchanged, also for keys whose code was translated.
        EXPECT_EQ(key->timeMs, 7u);
    }
}

}  // namespace
}  // namespace kdx
