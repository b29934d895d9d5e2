/*
 * Checks the error text that DXError builds from a flag and an HRESULT, and the step between
 * neighbouring floats that floatResolution returns for a magnitude. Both tests run a table of
 * inputs against exact expected values, without a device.
 */
#include "display/devices/directx/D3dFloatResolution.h"
#include "display/devices/directx/DXError.h"

#include "platform/d3d9/WinD3d9.h"
#include "runtime/text/OdString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Cuts each wide character down to one char, which keeps the text intact only while it is plain
// ASCII, as the expected texts are.
std::string narrow(const OdString& text) {
  std::string out;
  for (int i = 0; i < text.length(); ++i)
    out.push_back(static_cast<char>(text.wideChars()[i]));
  return out;
}

TEST(DXError, TextsNameTheKindTheDescriptionAndTheCode) {
  struct Case {
    bool apiError;
    HRESULT hr;
    const char* text;
  };
  // The flag picks the leading words and the HRESULT the rest; a code with no known name yields
  // "n/a" and "Unknown" but still prints its hex value.
  const Case cases[] = {
      {true, D3DERR_DEVICELOST,
       "DirectX API error (Device lost (HRESULT: 0x88760868 (D3DERR_DEVICELOST)))"},
      {false, E_POINTER,
       "WinDirectX vectorizer internal error (Invalid pointer (HRESULT: 0x80004003 "
       "(E_POINTER)))"},
      {false, D3DERR_DRIVERINTERNALERROR,
       "WinDirectX vectorizer internal error (Driver internal error (HRESULT: 0x88760827 "
       "(D3DERR_DRIVERINTERNALDXERROR)))"},
      {true, static_cast<HRESULT>(0x80001234u),
       "DirectX API error (n/a (HRESULT: 0x80001234 (Unknown)))"},
  };
  for (const Case& c : cases) {
    try {
      throw DXError(c.apiError, c.hr);
    } catch (const DXError& error) {
      EXPECT_EQ(error.apiError(), c.apiError);
      EXPECT_EQ(error.hresult(), c.hr);
      // Caught as the engine's error, it keeps its context.
      const OdError& engineError = error;
      EXPECT_EQ(narrow(engineError.description()), c.text);
      EXPECT_EQ(engineError.code(), 312);
    }
  }
}

TEST(FloatResolution, SpacingOfFloatsAtAMagnitude) {
  struct Case {
    double x;
    double expected;
  };
  // The step is 2^(bits - 24), where bits counts the integer part: 300 lies between 256 and 512,
  // so 9 bits give 2^-15. Below 1 the count is 0, and the exponent stops at 31.
  const Case cases[] = {
      {300.0, std::ldexp(1.0, -15)}, // 9 bits
      {-300.0, std::ldexp(1.0, -15)},
      {1.0e7, 1.0}, // 24 bits
      {0.0, std::ldexp(1.0, -24)},
      {0.75, std::ldexp(1.0, -24)},
      {std::ldexp(1.0, 23), 1.0},
      {std::ldexp(1.0, 24), 2.0},
      {std::ldexp(1.0, 54), 2147483648.0}, // exponent 31
      {std::ldexp(1.0, 55), 2147483648.0}, // exponent 32 and up
      {1.0e30, 2147483648.0},              // clamped to 1e18
      {std::numeric_limits<double>::quiet_NaN(), std::ldexp(1.0, -24)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(floatResolution(c.x), c.expected) << c.x;
}

} // namespace
