/*
 * Tracks the objects a device calls after a reset, and the copies it makes of other devices'
 * textures. The manager owns only its device reference and walks a snapshot of its list, because
 * callbacks may change it. The provider keeps one entry per source texture; the entry lists its
 * holders, and each holder maps a device to its entry. Whichever side goes first clears the
 * other's pointers, through releaseShares for a holder or dropShares for a provider.
 */
#include "display/devices/directx/D3dLostStateManager.h"

#include "platform/d3d9/WinD3d9.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

D3dLostStateManager::D3dLostStateEntry::~D3dLostStateEntry() = default;

void D3dLostStateManager::D3dLostStateEntry::detach(D3dLostStateManager&) {}

D3dLostStateManager::~D3dLostStateManager() {
  // An entry may unregister itself while detaching.
  const std::vector<D3dLostStateEntry*> entries(m_entries.begin(), m_entries.end());
  // The device is still set while entries detach, so a callback can reach it through device(); it
  // is released last.
  for (D3dLostStateEntry* entry : entries)
    entry->detach(*this);
  m_entries.clear();
  setDevice(nullptr);
}

void D3dLostStateManager::setDevice(IDirect3DDevice9* device) {
  // Taking the new reference first keeps the device alive when the same one is set again.
  if (device)
    device->AddRef();
  if (m_device)
    m_device->Release();
  m_device = device;
}

void D3dLostStateManager::addEntry(D3dLostStateEntry* entry) {
  m_entries.push_back(entry);
}

void D3dLostStateManager::removeEntry(D3dLostStateEntry* entry) {
  m_entries.remove(entry);
}

void D3dLostStateManager::restoreAll() {
  const std::vector<D3dLostStateEntry*> entries(m_entries.begin(), m_entries.end());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The pointer is only compared, not followed, until it is found in the live list, so an entry
    // that unregistered and died is not touched.
    D3dLostStateEntry* entry = entries[i];
    // One visit per entry, and none for an entry that an earlier restore removed.
    const bool registered = std::find(m_entries.begin(), m_entries.end(), entry) != m_entries.end();
    const bool seen = std::find(entries.begin(), entries.begin() + i, entry) != entries.begin() + i;
    if (registered && !seen)
      entry->restore(*this);
  }
}

D3dResourceSharingProvider::D3dResourceShareRef::~D3dResourceShareRef() {
  releaseShares();
}

IDirect3DTexture9*
D3dResourceSharingProvider::D3dResourceShareRef::sharedCopy(IDirect3DDevice9* device) const {
  const auto found = m_shares.find(device);
  return found == m_shares.end() ? nullptr : found->second->copy;
}

void D3dResourceSharingProvider::D3dResourceShareRef::releaseShares() {
  // The holder's map is emptied first, since the walk may erase the entries it points to.
  const auto shares = std::move(m_shares);
  m_shares.clear();
  for (const auto& [device, entry] : shares) {
    entry->users.remove(this);
    if (entry->users.empty())
      entry->provider->removeShare(entry);
  }
}

D3dResourceSharingProvider::~D3dResourceSharingProvider() {
  dropShares();
}

namespace {

// A texture like `source` on `device` holding its texels; null when it cannot be made, with
// nothing written.
IDirect3DTexture9* copyTexture(IDirect3DDevice9* device, IDirect3DTexture9* source) {
  // Only level 0 is copied, into a texture with a single level; the caller owns the returned
  // reference.
  D3DSURFACE_DESC desc{};
  if (FAILED(source->GetLevelDesc(0, &desc)))
    return nullptr;
  IDirect3DTexture9* copy = nullptr;
  if (FAILED(device->CreateTexture(desc.Width, desc.Height, 1, desc.Usage, desc.Format, desc.Pool,
                                   &copy, nullptr)) ||
      !copy)
    return nullptr;
  D3DLOCKED_RECT from{};
  if (FAILED(source->LockRect(0, &from, nullptr, D3DLOCK_READONLY))) {
    copy->Release();
    return nullptr;
  }
  D3DLOCKED_RECT to{};
  if (FAILED(copy->LockRect(0, &to, nullptr, 0))) {
    source->UnlockRect(0);
    copy->Release();
    return nullptr;
  }
  // Each at its own pitch.
  const auto rowBytes = static_cast<std::size_t>(std::min(from.Pitch, to.Pitch));
  for (UINT y = 0; y < desc.Height; ++y)
    std::memcpy(static_cast<std::uint8_t*>(to.pBits) + static_cast<std::size_t>(y) * to.Pitch,
                static_cast<const std::uint8_t*>(from.pBits) +
                    static_cast<std::size_t>(y) * from.Pitch,
                rowBytes);
  source->UnlockRect(0);
  copy->UnlockRect(0);
  return copy;
}

} // namespace

IDirect3DTexture9* D3dResourceSharingProvider::shareTexture(D3dResourceShareRef* user,
                                                            IDirect3DDevice9* device,
                                                            IDirect3DTexture9* source) {
  if (!user || !device || !source)
    return nullptr;
  // The lookup compares the source alone, so one provider has to be used with one device.
  auto entry = std::find_if(m_shares.begin(), m_shares.end(),
                            [&](const D3dResourceShareEntry& e) { return e.source == source; });
  if (entry == m_shares.end()) {
    m_shares.push_back(D3dResourceShareEntry{source, nullptr, {}, this});
    // Holders keep the address of this list element, so it has to stay put while other entries
    // come and go.
    entry = std::prev(m_shares.end());
  }
  // An entry whose copy could not be made tries again.
  if (!entry->copy)
    entry->copy = copyTexture(device, source);

  auto& recorded = user->m_shares[device];
  if (recorded != &*entry) {
    // A holder uses one copy per device: it leaves the one it used before.
    if (D3dResourceShareEntry* previous = recorded) {
      previous->users.remove(user);
      if (previous->users.empty())
        previous->provider->removeShare(previous);
    }
    // The holder is recorded even when the copy is null, so the entry still goes with its last
    // holder.
    recorded = &*entry;
    entry->users.push_back(user);
  }
  return entry->copy;
}

void D3dResourceSharingProvider::removeShare(D3dResourceShareEntry* entry) {
  // Holders are not told, so the callers above empty the user list first; `entry` dangles after
  // the erase.
  auto found = std::find_if(m_shares.begin(), m_shares.end(), [&](const D3dResourceShareEntry& e) {
    return e.source == entry->source;
  });
  if (found == m_shares.end())
    return;
  found->users.clear();
  if (found->copy)
    found->copy->Release();
  m_shares.erase(found);
}

void D3dResourceSharingProvider::restore(D3dLostStateManager&) {}

void D3dResourceSharingProvider::detach(D3dLostStateManager&) {
  dropShares();
}

void D3dResourceSharingProvider::dropShares() {
  for (D3dResourceShareEntry& entry : m_shares) {
    // Pairs are matched by entry, so a holder keeps its copies on other devices.
    for (D3dResourceShareRef* user : entry.users)
      std::erase_if(user->m_shares, [&](const auto& pair) { return pair.second == &entry; });
    entry.users.clear();
    if (entry.copy)
      entry.copy->Release();
    entry.copy = nullptr;
  }
  m_shares.clear();
}
