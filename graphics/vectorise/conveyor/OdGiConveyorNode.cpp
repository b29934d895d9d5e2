/*
 * Keeps the sources of a junction pointed at its current destination, whether a source joins late
 * or the destination is swapped afterwards.
 */
#include "graphics/vectorise/conveyor/OdGiConveyorNode.h"

#include "runtime/objects/RxClass.h"

// No creation function is registered, since input() and output() are pure virtual.
OD_RX_DEFINE_CLASS(OdGiConveyorNode, OdRxObject, nullptr)

void OdGiConveyorConnector::addSourceNode(OdGiConveyorOutput& sourceNode) {
  m_sources.append(&sourceNode);
  sourceNode.setDestGeometry(*m_pDestGeom);
}

void OdGiConveyorConnector::removeSourceNode(OdGiConveyorOutput& sourceNode) {
  OdGiConveyorOutputArray::size_type index = 0;
  if (m_sources.find(&sourceNode, index))
    m_sources.removeAt(index);
}

void OdGiConveyorConnector::setDestGeometry(OdGiConveyorGeometry& destGeometry) {
  m_pDestGeom = &destGeometry;
  for (OdGiConveyorOutputArray::size_type i = 0; i < m_sources.length(); ++i)
    m_sources[i]->setDestGeometry(destGeometry);
}
