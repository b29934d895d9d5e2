/*
 * Checks how a manager restores and detaches its registered entries, and how a sharing provider
 * copies a texture to another Direct3D device and counts those copies. The manager test reads a
 * log that the entries write. The sharing tests start from a source on the first device whose
 * texels follow from their position, so a copy can be checked without keeping the pixels. Both
 * parts meet in the last test, where a provider is itself an entry of a manager: once that manager
 * is destroyed the provider's copy is gone, while the same holder keeps the copy of another
 * provider.
 */
#include "display/devices/directx/D3dLostStateManager.h"

#include "platform/d3d9/D3d9TestHooks.h"
#include "platform/d3d9/WinD3d9.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Logs its restores and detaches; may remove entries while restoring.
class LoggingEntry : public D3dLostStateManager::D3dLostStateEntry {
public:
  LoggingEntry(std::string name, std::vector<std::string>& log)
      : m_name(std::move(name)), m_log(log) {}
  void restore(D3dLostStateManager& manager) override {
    // Logged before the removals, so an entry that takes itself out of the manager still shows up
    // as visited.
    m_log.push_back("restore " + m_name);
    for (D3dLostStateEntry* entry : removeOnRestore)
      manager.removeEntry(entry);
  }
  void detach(D3dLostStateManager&) override { m_log.push_back("detach " + m_name); }

  std::vector<D3dLostStateEntry*> removeOnRestore;

private:
  std::string m_name;
  // Held by reference: the vector has to outlive the entry and the manager too, whose destructor
  // still leads to detach.
  std::vector<std::string>& m_log;
};

TEST(D3dLostState, RestoreAllVisitsEachRegisteredEntryOnce) {
  std::vector<std::string> log;
  LoggingEntry a("a", log), b("b", log), c("c", log), d("d", log);
  {
    // The inner scope destroys the manager before the last check. Entries and log are declared
    // outside it because the manager detaches its remaining entries as it goes.
    D3dLostStateManager manager;
    EXPECT_FALSE(manager.isEnabled());
    for (LoggingEntry* entry : {&a, &b, &c, &d})
      manager.addEntry(entry);
    // b removes itself, and the entry after it: c is gone before its turn.
    b.removeOnRestore = {&b, &c};
    manager.restoreAll();
    EXPECT_EQ(log, (std::vector<std::string>{"restore a", "restore b", "restore d"}));

    // A pointer registered twice is removed twice over.
    log.clear();
    // b left the manager during the restore above, so it is added afresh. With its removal list
    // empty, its absence from the next log can come from removeEntry alone.
    b.removeOnRestore.clear();
    manager.addEntry(&b);
    manager.addEntry(&b);
    manager.removeEntry(&b);
    manager.restoreAll();
    EXPECT_EQ(log, (std::vector<std::string>{"restore a", "restore d"}));
    log.clear();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"detach a", "detach d"})) << "detached in order";
}

// Two Direct3D devices of the stand-in and textures on them.
class D3dSharing : public ::testing::Test {
protected:
  void SetUp() override {
    lumdex::d3d9::resetTestHooks();
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    for (IDirect3DDevice9*& device : devices) {
      D3DPRESENT_PARAMETERS parameters{};
      parameters.BackBufferWidth = 8;
      parameters.BackBufferHeight = 8;
      parameters.Windowed = TRUE;
      parameters.SwapEffect = D3DSWAPEFFECT_COPY;
      ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                  D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &device),
                S_OK);
    }
  }
  void TearDown() override {
    // Textures go before devices, and devices before the Direct3D object. The null checks are
    // needed because TearDown also runs after a failed assertion in SetUp.
    if (source)
      source->Release();
    for (IDirect3DDevice9* device : devices)
      if (device)
        device->Release();
    if (d3d)
      d3d->Release();
    lumdex::d3d9::resetTestHooks();
  }

  // A 5 × 3 texture on the first device whose texel (x, y) is (x, y, x + y, 255).
  void makeSource() {
    ASSERT_EQ(
        devices[0]->CreateTexture(5, 3, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &source, nullptr),
        S_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(source->LockRect(0, &locked, nullptr, 0), S_OK);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        // Rows start Pitch bytes apart, which can be more than the 5 × 4 = 20 bytes of their
        // texels. Texel (3, 2) starts at 2 × Pitch + 12 and holds 3, 2, 5, 255.
        auto* texel = static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4;
        texel[0] = static_cast<std::uint8_t>(x);
        texel[1] = static_cast<std::uint8_t>(y);
        texel[2] = static_cast<std::uint8_t>(x + y);
        texel[3] = 255;
      }
    ASSERT_EQ(source->UnlockRect(0), S_OK);
  }

  // Whether a texture holds the source's texels.
  static bool holdsTheSourceTexels(IDirect3DTexture9* texture) {
    D3DLOCKED_RECT locked{};
    if (texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) != S_OK)
      return false;
    bool same = true;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        const auto* texel =
            static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4;
        same = same && texel[0] == x && texel[1] == y && texel[2] == x + y && texel[3] == 255;
      }
    texture->UnlockRect(0);
    return same;
  }

  IDirect3D9* d3d = nullptr;
  // The source lives on devices[0]; devices[1] and devices[2] receive copies.
  IDirect3DDevice9* devices[3] = {};
  IDirect3DTexture9* source = nullptr;
};

TEST_F(D3dSharing, HoldersOfOneSourceShareOneCopyUntilTheLastLeaves) {
  // The source is written at a larger pitch than the copy gets: rows are copied one by one.
  lumdex::d3d9::setExtraLockPitch(12);
  makeSource();
  lumdex::d3d9::setExtraLockPitch(0);
  D3dResourceSharingProvider provider;
  auto first = std::make_unique<D3dResourceSharingProvider::D3dResourceShareRef>();
  auto second = std::make_unique<D3dResourceSharingProvider::D3dResourceShareRef>();
  IDirect3DTexture9* copy = provider.shareTexture(first.get(), devices[1], source);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, source);
  IDirect3DDevice9* owner = nullptr;
  ASSERT_EQ(copy->GetDevice(&owner), S_OK);
  EXPECT_EQ(owner, devices[1]);
  // GetDevice added a reference to the device it returned, which would otherwise keep the device
  // alive past TearDown.
  owner->Release();
  EXPECT_TRUE(holdsTheSourceTexels(copy)) << "unsheared rows";

  EXPECT_EQ(provider.shareTexture(second.get(), devices[1], source), copy);
  EXPECT_EQ(provider.shareTexture(second.get(), devices[1], source), copy) << "asked again";
  EXPECT_EQ(provider.shareCount(), 1u);
  EXPECT_EQ(first->sharedCopy(devices[1]), copy);
  EXPECT_EQ(first->sharedCopy(devices[2]), nullptr);

  // shareCount counts copies, not holders: it stays 1 while the second holder remains and falls to
  // 0 with that one.
  first.reset();
  EXPECT_EQ(provider.shareCount(), 1u);
  EXPECT_EQ(second->sharedCopy(devices[1]), copy);
  second.reset();
  EXPECT_EQ(provider.shareCount(), 0u) << "the copy went with the second holder";
}

TEST_F(D3dSharing, ACopyThatCannotBeMadeIsTriedAgain) {
  makeSource();
  D3dResourceSharingProvider provider;
  D3dResourceSharingProvider::D3dResourceShareRef holder;
  lumdex::d3d9::failNextCreateTexture();
  EXPECT_EQ(provider.shareTexture(&holder, devices[1], source), nullptr);
  EXPECT_EQ(holder.sharedCopy(devices[1]), nullptr);
  IDirect3DTexture9* copy = provider.shareTexture(&holder, devices[1], source);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(holdsTheSourceTexels(copy));
  EXPECT_EQ(holder.sharedCopy(devices[1]), copy);
}

TEST_F(D3dSharing, AGoneProviderLeavesTheCopiesOfOtherDevices) {
  makeSource();
  D3dResourceSharingProvider::D3dResourceShareRef holder;
  D3dResourceSharingProvider kept;
  // A copy on a third device, made by a provider that outlives the inner one, shows that the
  // holder loses just the copy of the provider that goes.
  IDirect3DTexture9* keptCopy = kept.shareTexture(&holder, devices[2], source);
  ASSERT_NE(keptCopy, nullptr);
  {
    // The provider of a device that goes, registered with its manager: the manager goes first.
    auto provider = std::make_unique<D3dResourceSharingProvider>();
    {
      D3dLostStateManager manager;
      manager.setDevice(devices[1]);
      manager.addEntry(provider.get());
      ASSERT_NE(provider->shareTexture(&holder, devices[1], source), nullptr);
      manager.restoreAll();
      EXPECT_NE(holder.sharedCopy(devices[1]), nullptr) << "a restore keeps managed copies";
    }
    // The manager has been destroyed but the provider has not, so the copy went when the manager
    // detached its entry.
    EXPECT_EQ(holder.sharedCopy(devices[1]), nullptr);
    EXPECT_EQ(provider->shareCount(), 0u);
  }
  EXPECT_EQ(holder.sharedCopy(devices[2]), keptCopy);
  EXPECT_EQ(kept.shareCount(), 1u);
}

} // namespace
