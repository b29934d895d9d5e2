#pragma once
// OdGiSubEntityTraitsValues: the traits record of one primitive, as a drawable set it or as the
// vectoriser resolved it (ByLayer and ByBlock values replaced, layer states in the flags).

#include "graphics/vectorise/OdGiMapper.h"
#include "graphics/vectorise/OdGiTypes.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"

struct OdGiSubEntityTraitsValues {
  // Bits of m_flags, written by the vectoriser's layer resolution.
  enum Flags : OdUInt16 {
    kLayerOff = 0x1,
    // A frozen layer, a layer not plotted while plotting, or a layer the view does not show.
    kHidden = 0x2,
  };
  // Bits of m_selection above the low byte of selection flags.
  enum Selection : OdUInt16 {
    kSelectionFlagsMask = 0xFF,
    kSelectionGeom = 0x100,
    kSectionable = 0x200,
  };

  OdUInt16 m_flags = 0;
  OdCmPackedColor m_color{0xC3000007u};
  OdDbStub* m_layer = nullptr;
  OdDbStub* m_linetype = nullptr;
  OdInt32 m_fillType = kOdGiFillNever;
  // -1 ByLayer, -2 ByBlock, -3 the default lineweight.
  OdInt32 m_lineWeight = 0;
  double m_linetypeScale = 1.0;
  double m_thickness = 0.0;
  // 0 ByLayer, 1 ByBlock, 2 by name, 3 by id.
  OdInt32 m_plotStyleNameType = 2;
  OdDbStub* m_plotStyleNameId = nullptr;
  OdDbStub* m_material = nullptr;
  bool m_hasMapper = false;
  OdGiMapper m_mapper;
  OdDbStub* m_visualStyle = nullptr;
  // Method in the top byte (0 ByLayer, 1 ByBlock, 2 by alpha), alpha in the low byte.
  OdCmPackedTransparency m_transparency{0x020000FFu};
  OdUInt32 m_drawFlags = 0;
  OdUInt32 m_shadowFlags = 0;
  OdUInt16 m_selection = 0;

  OdGiSubEntityTraitsValues() = default;
  OdGiSubEntityTraitsValues(const OdGiSubEntityTraitsValues& other) = default;
  // Every field; the mapper only between different records.
  OdGiSubEntityTraitsValues& operator=(const OdGiSubEntityTraitsValues& other);

  bool selectionGeom() const { return (m_selection & kSelectionGeom) != 0; }
  bool sectionable() const { return (m_selection & kSectionable) != 0; }
  OdUInt8 selectionFlags() const { return OdUInt8(m_selection & kSelectionFlagsMask); }
};
