#pragma once
// OdAveLight: a light of an old release's render data, read from a block reference of "overhead",
// "direct" or "sh_spot" (any letter case) that carries the "AVE_RENDER" light record in its
// extended data. Transient: it never belongs to a database.

#include "database/core/OdDbObjectId.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/OdGsLight.h"
#include "runtime/containers/OdArray.h"
#include "runtime/containers/RxArrayIterator.h"
#include "runtime/text/OdString.h"
#include "runtime/values/OdJulianDateTime.h"

class OdDbDatabase;
class OdResBuf;

// The values of a legacy light with the defaults of a light before any record is read.
struct OdAveLightImpl {
  OdAveLightImpl();

  OdInt32 m_lightType = 0;
  OdString m_name;
  OdGePoint3d m_position;
  OdGePoint3d m_target;
  double m_intensity = 22.01;
  double m_color[3] = {1.0, 1.0, 1.0};
  OdUInt16 m_flags = 672;
  double m_hotspot = 0.0;
  double m_falloff = 0.0;
  OdUInt16 m_shadowMapSize = 0;
  bool m_shadowType = true;
  double m_shadowSoftness = 3.0;
  OdArray<OdDbObjectId> m_referencedIds;
  // 21 September 2004, 15:00.
  OdJulianDateTime m_sunDate;
  double m_latitude = 37.62;
  double m_longitude = 122.37;
  OdDbObjectId m_blockReferenceId;
};

class OdAveLight : public OdGsLight {
  OD_RX_DECLARE_CLASS(OdAveLight);

public:
  enum Kind : OdInt32 { kPoint = 0, kDistant = 1, kSpot = 2 };

  static OdRxObjectPtr pseudoConstructor();

  virtual OdInt32 lightType() const;
  // The insertion point of the block reference.
  virtual OdGePoint3d position() const;
  virtual OdGePoint3d target() const;
  // Target minus position.
  virtual OdGeVector3d direction() const;
  // Red in bits 0-7, green 8-15, blue 16-23: each component times 255, truncated and held to a
  // byte.
  virtual OdUInt32 color() const;
  virtual double intensity() const;
  // 1 for flag bit 7, else 2 for flag bit 8, else 0.
  virtual OdInt32 attenuation() const;

  OdString name() const { return m_impl.m_name; }
  double hotspot() const { return m_impl.m_hotspot; }
  double falloff() const { return m_impl.m_falloff; }
  bool shadowsOn() const { return (m_impl.m_flags & 1) != 0; }
  bool shadowType() const { return m_impl.m_shadowType; }
  OdUInt16 shadowMapSize() const { return m_impl.m_shadowMapSize; }
  double shadowSoftness() const { return m_impl.m_shadowSoftness; }
  OdDbObjectId blockReferenceId() const { return m_impl.m_blockReferenceId; }

  OdAveLightImpl& impl() { return m_impl; }
  const OdAveLightImpl& impl() const { return m_impl; }

private:
  OdAveLightImpl m_impl;
};
using OdAveLightPtr = OdSmartPtr<OdAveLight>;

// Moves `current` to the next item of a result-buffer chain; OdError_InvalidResBuf (68) when
// there is none or its group code is not `groupCode`.
void odaveNextItem(OdSmartPtr<OdResBuf>& current, int groupCode);

// The kind of a light block by name (any letter case), or -1 for another block.
OdInt32 odaveLightKind(const OdString& blockName);

// The direct references of the blocks "overhead", "direct" and "sh_spot".
void odaveFindLightReferences(OdDbDatabase* database, OdArray<OdDbObjectId>& overhead,
                              OdArray<OdDbObjectId>& direct, OdArray<OdDbObjectId>& spot);

// The light of a block reference; null when the id opens no block reference, the reference has no
// "AVE_RENDER" data or inserts no light block. A damaged record ends the reading at the damaged
// item; the light keeps what was read before it.
OdAveLightPtr odaveReadLight(const OdDbObjectId& referenceId);

// Empties `lights`, then appends the lights of the "overhead", "direct" and "sh_spot" references.
void odaveLoadLights(OdDbDatabase* database, OdRxObjectPtrArray& lights);
