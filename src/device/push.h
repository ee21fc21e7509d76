// Feature reports to the mouse: the push of the whole configuration, the DPI
// report and the release report, all through the one shared report buffer.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "device/device_link.h"

namespace kdx {

struct Program;
struct ProfileSettings;

// Button b (1..8) with stored code `code`; false when the code has no device
// function and the button gets no report.
bool ButtonReport(int button, int32_t code, ReportHead& head);
ReportHead WheelReport(int32_t wheelStatus);
// ((code + 8) * 16 + led) mod 256 in byte 3; `level` goes out as its low byte.
ReportHead DpiLightReport(int32_t level, uint8_t dpiCode, uint8_t led);
ReportHead ReleaseReport();
// The DPI code the mouse was given for `level`, or 0 for a level that no
// table holds (only a hand-edited file gives one).
uint8_t AppliedDpiCodeAt(const uint8_t (&appliedDpiSet)[4], int32_t level);

// What a push of these settings sends, in order: the button reports (code 19
// as 12), the wheel report and the DPI-and-light report built from the
// settings' own DPI codes and lighting mode. Pure; kdxctl prints it.
std::vector<ReportHead> PushReports(const ProfileSettings& settings);

// Builds the report in the shared buffer (zero-padded to the write
// collection's feature length) and sends it if the write handle is valid.
// Takes Program::lock for the whole step. True when the bus took the report
// (the program does not look; kdxctl tells its user).
bool SendFeatureReport(Program& program, const ReportHead& head);

// The listener's DPI report for the model's current level.
bool SendDpiReport(Program& program);

void ApplyConfiguration(Program& program);
// Tells the mouse again what it was last told (DeviceLink::lastPush), then
// asks for the activation click as after that push. Changes no file and
// nothing of the model but the activation. True when the mouse took every
// report (also when nothing was ever pushed); false when one was refused or
// there is no write handle.
bool ResendLastPush(Program& program);
// Profile n of config.ini becomes the current one and is pushed (the
// next-profile button, the automatic switch). A profile that cannot be read
// changes nothing, pushes nothing and saves nothing: false.
bool PushProfile(Program& program, int profile);
void SendReleaseReport(Program& program);

}  // namespace kdx
