#pragma once
// A device on a hidden popup of the render window class, for the Direct3D 9 stand-in's tests.

#include "platform/d3d9/D3d9TestHooks.h"
#include "platform/d3d9/WinD3d9.h"

#include "platform/gdi/WinGdi.h"
#include "platform/user/WinUser.h"
#include "platform/win32/module/WinModule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lumdex::d3d9::test {

// A hidden WS_POPUP of class "Reroru DirectXRender Window" with the given client size.
HWND makePopup(int width, int height);

// Registers the "d3d9" entry, reaches Direct3DCreate9 through it and undoes the hooks around
// each test.
class D3d9Test : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // A device on a new popup, its back buffer sized from the window's client area.
  HRESULT createDevice(int width, int height, DWORD behavior = D3DCREATE_SOFTWARE_VERTEXPROCESSING);
  // The back buffer through LockRect(READONLY): rows top-down, B, G, R, A, packed.
  std::vector<std::uint8_t> lockedFrame();
  // 0xRRGGBB of a pixel of a packed frame.
  std::uint32_t pixelAt(const std::vector<std::uint8_t>& frame, int x, int y) const;

  HMODULE module = nullptr;
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  HWND window = nullptr;
  D3DPRESENT_PARAMETERS parameters{};
};

// Writes bottom-up 24-bit rows as a PNG into the test output folder ($LUMDEX_TEST_OUTPUT_DIR,
// else "d3d9-test-output"); answers the path.
std::string savePng(const std::string& name, const std::vector<std::uint8_t>& bgr, int width,
                    int height, int stride);

} // namespace lumdex::d3d9::test
