/*
 * Assigns one traits record to another field by field; the list is kept by hand, so a field added
 * to the struct must be added here too, or assignment would drop it while the defaulted copy
 * constructor still carried it.
 */
#include "graphics/vectorise/traits/OdGiSubEntityTraitsValues.h"

OdGiSubEntityTraitsValues&
OdGiSubEntityTraitsValues::operator=(const OdGiSubEntityTraitsValues& other) {
  if (this == &other)
    return *this;
  m_flags = other.m_flags;
  m_color = other.m_color;
  m_layer = other.m_layer;
  m_linetype = other.m_linetype;
  m_fillType = other.m_fillType;
  m_lineWeight = other.m_lineWeight;
  m_linetypeScale = other.m_linetypeScale;
  m_thickness = other.m_thickness;
  m_plotStyleNameType = other.m_plotStyleNameType;
  m_plotStyleNameId = other.m_plotStyleNameId;
  m_material = other.m_material;
  m_hasMapper = other.m_hasMapper;
  m_mapper = other.m_mapper;
  m_visualStyle = other.m_visualStyle;
  m_transparency = other.m_transparency;
  m_drawFlags = other.m_drawFlags;
  m_shadowFlags = other.m_shadowFlags;
  m_selection = other.m_selection;
  return *this;
}
