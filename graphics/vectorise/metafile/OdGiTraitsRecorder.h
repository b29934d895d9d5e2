#pragma once
// The traits recorders of the metafiler and the trait records they append. A recorder remembers
// the traits it recorded last and records only what changed: one small record per changed trait
// when fewer than 8 changed, else one record of the full set. The last single record of a
// recording (its TM form) tells the playing vectoriser that traits changed.
//
// The sub-entity recorder's records set the playing vectoriser's sub-entity traits. The ByBlock
// recorder's records set a store of ByBlock traits that the metafile's records share by
// reference (so a metafile plays correctly after its metafiler is gone); a RecByLayerTraits makes
// that store the vectoriser's ByBlock traits. Each metafile gets a store of its own.

#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/metafile/OdGiGeometryMetafile.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "graphics/vectorise/traits/OdGiSubEntityTraitsForData.h"
#include "graphics/vectorise/traits/OdGiSubEntityTraitsValues.h"

#include <atomic>

class OdGiFaceData;
class OdGiEdgeData;
class OdGiMetafiler;
class OdGiVertexData;

using OdGiByBlockTraitsStorePtr = OdSmartPtr<OdGiSubEntityTraitsForData>;

// Base of the single-trait records: they set one trait on the context's sub-entity traits, or,
// with a store, on the store.
class RecTraitsSubBase : public CBaseRecord {
public:
  RecTraitsSubBase(OdGiSubEntityTraitsForData* store, bool notify);
  void play(OdGiConveyorGeometry& geometry, OdGiConveyorContext* context) const final;
  bool drawsGeometry() const final { return false; }
  // Whether playing calls onTraitsModified (TM forms of the sub-entity recorder only).
  bool notifies() const { return m_notify && m_store.isNull(); }

protected:
  virtual void apply(OdGiSubEntityTraits& traits) const = 0;

private:
  OdGiByBlockTraitsStorePtr m_store;
  bool m_notify;
};

#define ODGI_TRAIT_RECORD(Name, Members)                                                           \
  class Name : public RecTraitsSubBase {                                                           \
  public:                                                                                          \
    Name(OdGiSubEntityTraitsForData* store, bool notify, const OdGiSubEntityTraitsValues& values,  \
         OdGiSubEntityTraits* subEntityTraits);                                                    \
    Members protected : void apply(OdGiSubEntityTraits& traits) const override;                    \
  };                                                                                               \
  class Name##TM : public Name {                                                                   \
  public:                                                                                          \
    Name##TM(OdGiSubEntityTraitsForData* store, const OdGiSubEntityTraitsValues& values,           \
             OdGiSubEntityTraits* subEntityTraits)                                                 \
        : Name(store, true, values, subEntityTraits) {}                                            \
  };

ODGI_TRAIT_RECORD(RecTraitsSubTrueColor, OdCmPackedColor m_color;)
ODGI_TRAIT_RECORD(RecTraitsSubFillType, OdInt32 m_fillType;)
ODGI_TRAIT_RECORD(RecTraitsSubLayer, OdDbStub* m_layer; OdCmPackedColor m_color;)
ODGI_TRAIT_RECORD(RecTraitsSubLineType, OdDbStub* m_linetype; double m_scale;)
ODGI_TRAIT_RECORD(RecTraitsSubLineWeight, OdInt32 m_lineWeight;)
ODGI_TRAIT_RECORD(RecTraitsSubPlotStyle, OdInt32 m_type; OdDbStub * m_id;)
ODGI_TRAIT_RECORD(RecTraitsSubMaterial, OdDbStub* m_material;)
ODGI_TRAIT_RECORD(RecTraitsSubMapper, bool m_hasMapper; OdGiMapper m_mapper;)
ODGI_TRAIT_RECORD(RecTraitsSubVisualStyle, OdDbStub* m_visualStyle;)
ODGI_TRAIT_RECORD(RecTraitsSubTransparency, OdCmPackedTransparency m_transparency;)
ODGI_TRAIT_RECORD(RecTraitsSubDrawFlags, OdUInt32 m_drawFlags;)
ODGI_TRAIT_RECORD(RecTraitsSubSelectionGeom, bool m_selectionGeom;)
ODGI_TRAIT_RECORD(RecTraitsSubShadowFlags, OdUInt8 m_shadowFlags;)
ODGI_TRAIT_RECORD(RecTraitsSubSectionable, bool m_sectionable;)
ODGI_TRAIT_RECORD(RecTraitsSubSelectionFlags, OdUInt8 m_selectionFlags;)
#undef ODGI_TRAIT_RECORD

// The fill plane (from the sub-entity traits), set or cleared; never notifies.
class RecTraitsSubFillPlane : public RecTraitsSubBase {
public:
  explicit RecTraitsSubFillPlane(OdGiSubEntityTraits& subEntityTraits);
  bool m_hasPlane = false;
  OdGeVector3d m_normal;

protected:
  void apply(OdGiSubEntityTraits& traits) const override;
};

// The secondary colour (from the sub-entity traits); never notifies.
class RecTraitsSubSecondaryTrueColor : public RecTraitsSubBase {
public:
  explicit RecTraitsSubSecondaryTrueColor(const OdGiSubEntityTraits& subEntityTraits);
  OdCmPackedColor m_color;

protected:
  void apply(OdGiSubEntityTraits& traits) const override;
};

// A full set of sub-entity traits that the full records of equal sets share: most entities of a
// drawing record one of a few sets. Counted; it never changes once made.
class OdGiSharedTraitsValues : public OdGiSubEntityTraitsValues {
public:
  // A set equal to the values, with one reference.
  static OdGiSharedTraitsValues* create(const OdGiSubEntityTraitsValues& values);
  void addRef() noexcept { m_refs.fetch_add(1, std::memory_order_relaxed); }
  // Deletes the set with its last reference.
  void release() noexcept;
  OdUInt32 numRefs() const noexcept { return m_refs.load(std::memory_order_relaxed); }
  // Every field equal (doubles bit for bit, the mapper too).
  bool sameAs(const OdGiSubEntityTraitsValues& values) const;

private:
  explicit OdGiSharedTraitsValues(const OdGiSubEntityTraitsValues& values)
      : OdGiSubEntityTraitsValues(values) {}
  ~OdGiSharedTraitsValues() = default;

  std::atomic<OdUInt32> m_refs{1};
};

// The full set of sub-entity traits, set in one go, then onTraitsModified; traits that all equal
// the context's as set are not set again.
class RecTraits : public CBaseRecord {
public:
  // Shares the set: one more reference, released with the record.
  explicit RecTraits(OdGiSharedTraitsValues& values);
  ~RecTraits() override;
  void play(OdGiConveyorGeometry& geometry, OdGiConveyorContext* context) const override;
  bool drawsGeometry() const override { return false; }
  const OdGiSubEntityTraitsValues& values() const { return m_values; }

private:
  OdGiSharedTraitsValues& m_values;
};

// The full set of ByBlock traits: restores the store and makes it the playing vectoriser's
// ByBlock traits.
class RecByLayerTraits : public CBaseRecord {
public:
  explicit RecByLayerTraits(OdGiSubEntityTraitsForData& store);
  void play(OdGiConveyorGeometry& geometry, OdGiConveyorContext* context) const override;
  bool drawsGeometry() const override { return false; }
  const OdGiSubEntityTraitsForData* store() const { return m_store.get(); }

private:
  OdGiByBlockTraitsStorePtr m_store;
  OdGiSubEntityTraitsValues m_values;
};

class OdGiTraitsRecorder : public OdRxObject {
public:
  // One bit per trait, in recording order.
  enum Traits : OdUInt32 {
    kTrueColor = 0x1,
    kFillType = 0x2,
    kLayer = 0x4,
    kLineType = 0x8,
    kLineWeight = 0x10,
    kPlotStyle = 0x20,
    kMaterial = 0x40,
    kMapper = 0x80,
    kVisualStyle = 0x100,
    kTransparency = 0x200,
    kDrawFlags = 0x400,
    kSelectionGeom = 0x800,
    kShadowFlags = 0x1000,
    kSectionable = 0x2000,
    kSelectionFlags = 0x4000,
    kFillPlane = 0x8000,
    kSecondaryColor = 0x10000,
  };
  // At this many changed traits one full record replaces the single ones.
  static constexpr int kFullRecordThreshold = 8;

  // Appends what changed through the metafiler; true when something was appended.
  bool recordTraits(OdGiMetafiler& metafiler, const OdGiSubEntityTraitsValues& traits,
                    OdGiSubEntityTraits* subEntityTraits);
  // The changed traits, the forced ones included. Remembers the secondary colour and fill plane
  // it compared, unless `compareOnly`.
  OdUInt32 changedTraits(const OdGiSubEntityTraitsValues& traits,
                         OdGiSubEntityTraits* subEntityTraits, bool compareOnly = false);
  // The forced mask from a shell's or mesh's attribute arrays (each may be null).
  OdUInt32 setAttributeMask(const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                            const OdGiVertexData* vertexData);
  OdUInt32 forcedMask() const { return m_forcedMask; }
  void setForcedMask(OdUInt32 mask) { m_forcedMask = mask; }

  bool isEnabled() const { return m_enabled; }
  void setEnabled(bool enabled) { m_enabled = enabled; }
  bool isPrimed() const { return m_primed; }
  // Before a new metafile: the next recording is a full one.
  virtual void reset();
  // The values recorded last.
  virtual const OdGiSubEntityTraitsValues& recordedValues() const = 0;

protected:
  OdGiTraitsRecorder() = default;

  virtual OdGiSubEntityTraitsValues& recorded() = 0;
  // The store single records act on; null for the sub-entity recorder.
  virtual OdGiSubEntityTraitsForData* store() = 0;
  // Appends the full record of the recorded values.
  virtual void saveFull(OdGiMetafiler& metafiler) = 0;

private:
  bool secondaryColorChanged(const OdGiSubEntityTraitsValues& traits,
                             const OdGiSubEntityTraits& subEntityTraits, bool compareOnly);
  bool fillPlaneChanged(OdGiSubEntityTraits& subEntityTraits, bool compareOnly);
  void appendSingle(OdGiMetafiler& metafiler, OdUInt32 bit, bool last,
                    const OdGiSubEntityTraitsValues& traits, OdGiSubEntityTraits* subEntityTraits);

  bool m_enabled = true;
  bool m_primed = false;
  OdUInt32 m_forcedMask = 0;
  OdCmPackedColor m_secondaryColor{0xC2000000u};
  bool m_secondaryColorValid = false;
  OdGeVector3d m_fillNormal;
  OdUInt8 m_fillPlaneFlags = 0;
};
using OdGiTraitsRecorderPtr = OdSmartPtr<OdGiTraitsRecorder>;

// Records full sets as RecTraits, sharing the set of one of the last kRecentSets full records
// whose set is equal.
class OdGiTraitsRecorderForSubEntityTraits : public OdGiTraitsRecorder {
public:
  static constexpr int kRecentSets = 8;

  OdGiTraitsRecorderForSubEntityTraits() = default;
  ~OdGiTraitsRecorderForSubEntityTraits() override;
  OdGiTraitsRecorderForSubEntityTraits(const OdGiTraitsRecorderForSubEntityTraits&) = delete;
  OdGiTraitsRecorderForSubEntityTraits&
  operator=(const OdGiTraitsRecorderForSubEntityTraits&) = delete;

  const OdGiSubEntityTraitsValues& recordedValues() const override { return m_values; }

protected:
  OdGiSubEntityTraitsValues& recorded() override { return m_values; }
  OdGiSubEntityTraitsForData* store() override { return nullptr; }
  void saveFull(OdGiMetafiler& metafiler) override;

private:
  // An equal set of the recent ones (moved to the front), else a new one in front.
  OdGiSharedTraitsValues& sharedSet();

  OdGiSubEntityTraitsValues m_values;
  // Most recently recorded first; each holds one reference.
  OdGiSharedTraitsValues* m_recent[kRecentSets] = {};
};

// Disabled until the metafiler enables it; records full sets as RecByLayerTraits.
class OdGiTraitsRecorderForByBlockTraits : public OdGiTraitsRecorder {
public:
  OdGiTraitsRecorderForByBlockTraits();
  // Also disables the recorder and starts a new store.
  void reset() override;
  const OdGiSubEntityTraitsValues& recordedValues() const override { return m_store->values(); }

protected:
  OdGiSubEntityTraitsValues& recorded() override { return m_store->values(); }
  OdGiSubEntityTraitsForData* store() override { return m_store.get(); }
  void saveFull(OdGiMetafiler& metafiler) override;

private:
  OdGiByBlockTraitsStorePtr m_store;
};
