// What the simulated mouse records as a fault fails the test whose world it
// was (see DeviceWorld).
#include <gtest/gtest.h>

#include "device_fixture.h"

namespace kdx::testing {
namespace {

const bool kInstalled = (gReportDeviceFault = [](const std::string& fault) { ADD_FAILURE() << fault; }, true);

}  // namespace
}  // namespace kdx::testing
