/*
 * Holds five on/off settings as fields that can be reached by direct accessors or by name through
 * the dictionary base. Both ways work on the same field, and the setters store the value without
 * any further effect.
 */
#pragma once
// OdCommonDeviceProps: the five properties every display device has, in their fill order
// "DoubleBufferEnabled", "DrawSelection", "DrawDragging", "BlocksCache", "EnableMultithread".

#include "runtime/objects/OdRxDispatchImpl.h"

class OdCommonDeviceProps : public OdRxDispatchImpl<OdRxDictionary> {
public:
  OdRxDictionaryPtr propertyMap() const override;
  // An override that adds properties calls this one first, so that the common ids stay the same.
  void fillPropertyMap(OdRxDictionary* map) const override;

  bool drawSelection() const { return m_drawSelection; }
  void setDrawSelection(bool value) { m_drawSelection = value; }
  bool doubleBufferEnabled() const { return m_doubleBufferEnabled; }
  void setDoubleBufferEnabled(bool value) { m_doubleBufferEnabled = value; }
  bool drawDragging() const { return m_drawDragging; }
  void setDrawDragging(bool value) { m_drawDragging = value; }
  bool blocksCache() const { return m_blocksCache; }
  void setBlocksCache(bool value) { m_blocksCache = value; }
  bool multithreadEnabled() const { return m_multithreadEnabled; }
  void setMultithreadEnabled(bool value) { m_multithreadEnabled = value; }

private:
  bool m_drawSelection = false;
  // The one setting that starts on; the other four start off.
  bool m_doubleBufferEnabled = true;
  bool m_drawDragging = false;
  bool m_blocksCache = false;
  bool m_multithreadEnabled = false;
};
