/*
 * Supplies the factories of the two material item classes and makes their texture entries on
 * request, keeping each new entry in a smart pointer that the caller then shares.
 */
#include "graphics/vectorise/textures/OdGiMaterialItem.h"

#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

OdRxObjectPtr createMaterialItem() {
  return OdRxObjectImpl<OdGiMaterialItemImpl, OdGiMaterialItem>::createObject();
}

OdRxObjectPtr createMaterialRenderItem() {
  return OdRxObjectImpl<OdGiMaterialRenderItemImpl, OdGiMaterialRenderItem>::createObject();
}

} // namespace

OD_RX_DEFINE_CLASS(OdGiMaterialItem, OdRxObject, createMaterialItem)
OD_RX_DEFINE_CLASS(OdGiMaterialRenderItem, OdGiMaterialItem, createMaterialRenderItem)

OdGiMaterialItemImpl::~OdGiMaterialItemImpl() {
  m_diffuse.release();
  m_cachedData.release();
}

OdGiMaterialTextureEntryPtr OdGiMaterialItemImpl::createDiffuseTexture() {
  removeDiffuseTexture();
  m_diffuse = OdGiMaterialTextureEntry::createObject();
  return m_diffuse;
}

// A render item starts out with an inner material item of its own, which the destructor releases
// after the channels.
OdGiMaterialRenderItemImpl::OdGiMaterialRenderItemImpl()
    : m_inner(OdGiMaterialItem::createObject()) {}

OdGiMaterialRenderItemImpl::~OdGiMaterialRenderItemImpl() {
  for (OdGiMaterialTextureEntryPtr& channel : m_channels)
    channel.release();
  m_inner.release();
}

// The index must be a valid slot of m_channels. A repeated call replaces the slot's entry; the old
// one lives on only while others hold it.
OdGiMaterialTextureEntryPtr OdGiMaterialRenderItemImpl::createChannel(int index) {
  m_channels[index] = OdGiMaterialTextureEntry::createObject();
  return m_channels[index];
}
