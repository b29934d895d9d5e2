/*
 * Pushes and pops descriptors through a shared slot, so they must end in reverse order; a parent
 * that is no path node reads as null.
 */
#include "graphics/vectorise/vectorizer/OdGiDrawableDesc.h"

OdGiLocalDrawableDesc::OdGiLocalDrawableDesc(OdGiDrawableDesc*& currentSlot)
    : m_currentSlot(currentSlot) {
  m_pParent = currentSlot;
  currentSlot = this;
}

OdGiLocalDrawableDesc::~OdGiLocalDrawableDesc() {
  m_currentSlot = m_pParent;
}

const OdGiPathNode* OdGiLocalDrawableDesc::parent() const {
  return dynamic_cast<const OdGiPathNode*>(m_pParent);
}
