#pragma once
// Direct3D resources across device resets and across devices: the objects a device tells after a
// reset, and the copies of textures that other devices made.

#include "runtime/containers/OdList.h"

#include <map>

struct IDirect3DDevice9;
struct IDirect3DTexture9;

// The objects of one device to restore after a reset that followed a loss. Not reference-counted;
// the list does not own its entries.
class D3dLostStateManager {
public:
  class D3dLostStateEntry {
  public:
    virtual ~D3dLostStateEntry();
    // The device was reset after D3DERR_DEVICENOTRESET.
    virtual void restore(D3dLostStateManager& manager) = 0;
    // The manager is going away: forget it. Does nothing here.
    virtual void detach(D3dLostStateManager& manager);
  };

  D3dLostStateManager() = default;
  // Detaches every entry, in order, and releases the device.
  ~D3dLostStateManager();
  D3dLostStateManager(const D3dLostStateManager&) = delete;
  D3dLostStateManager& operator=(const D3dLostStateManager&) = delete;

  // Holds a reference to the device; null releases it.
  void setDevice(IDirect3DDevice9* device);
  IDirect3DDevice9* device() const { return m_device; }
  void setEnabled(bool enabled) { m_enabled = enabled; }
  bool isEnabled() const { return m_enabled; }

  void addEntry(D3dLostStateEntry* entry);
  // Removes every occurrence of the entry.
  void removeEntry(D3dLostStateEntry* entry);
  // Restores, in order, every entry registered when the call begins and still registered when its
  // turn comes: an entry may remove itself or others while restoring.
  void restoreAll();

private:
  bool m_enabled = false;
  IDirect3DDevice9* m_device = nullptr;
  OdList<D3dLostStateEntry*> m_entries;
};

// One device's copies of textures made on other devices, shared by the holders of each source.
class D3dResourceSharingProvider : public D3dLostStateManager::D3dLostStateEntry {
public:
  class D3dResourceShareRef;

  struct D3dResourceShareEntry {
    // The texture of another device, a key only.
    IDirect3DTexture9* source = nullptr;
    // The texture on this provider's device (a reference); null when it could not be made.
    IDirect3DTexture9* copy = nullptr;
    OdList<D3dResourceShareRef*> users;
    D3dResourceSharingProvider* provider = nullptr;
  };

  // A base of texture holders: the copy it uses on each device.
  class D3dResourceShareRef {
  public:
    D3dResourceShareRef() = default;
    // Releases its shares.
    virtual ~D3dResourceShareRef();
    D3dResourceShareRef(const D3dResourceShareRef&) = delete;
    D3dResourceShareRef& operator=(const D3dResourceShareRef&) = delete;

    // The copy recorded for the device, or null.
    IDirect3DTexture9* sharedCopy(IDirect3DDevice9* device) const;
    // Leaves every copy it uses; a copy without users goes.
    void releaseShares();

  private:
    friend class D3dResourceSharingProvider;
    std::map<IDirect3DDevice9*, D3dResourceShareEntry*> m_shares;
  };

  D3dResourceSharingProvider() = default;
  // Drops every copy, and makes their holders forget them.
  ~D3dResourceSharingProvider() override;
  D3dResourceSharingProvider(const D3dResourceSharingProvider&) = delete;
  D3dResourceSharingProvider& operator=(const D3dResourceSharingProvider&) = delete;

  // The copy of `source` on `device` (made on first use: same size, usage, format and pool,
  // texels copied row by row), with `user` recorded as one of its holders. Null when the copy
  // cannot be made; nothing is then written.
  IDirect3DTexture9* shareTexture(D3dResourceShareRef* user, IDirect3DDevice9* device,
                                  IDirect3DTexture9* source);
  // Removes the entry of the entry's source, releasing its copy.
  void removeShare(D3dResourceShareEntry* entry);
  // Managed textures survive a reset: nothing to do.
  void restore(D3dLostStateManager& manager) override;
  void detach(D3dLostStateManager& manager) override;

  std::size_t shareCount() const { return m_shares.size(); }

private:
  void dropShares();

  OdList<D3dResourceShareEntry> m_shares;
};
