/*
 * Keeps an xrecord's chain of tagged values private by copying it in both directions. The getter
 * and the setter pass the read or write gate and then run the chain through the same copying
 * helper, so a caller's later edits to its own buffers do not reach the stored data.
 */
#include "database/core/classes/OdDbXrecord.h"

#include "database/core/classes/OdDbXrecordImpl.h"

OD_DB_DEFINE_CONCRETE_CLASS(OdDbXrecord, OdDbObject, OdDbXrecordImpl)

namespace {

// A copy of every buffer of the chain, built without recursion so long chains cannot exhaust
// the stack.
OdResBufPtr copyChain(const OdResBuf* chain) {
  // A null chain skips the loop and gives back a null head.
  OdResBufPtr head;
  OdResBufPtr tail;
  for (const OdResBuf* source = chain; source; source = source->next().get()) {
    OdResBufPtr copy = OdResBuf::newRb(source->groupCode());
    copy->copyFrom(source);
    if (tail)
      tail->setNext(copy.get());
    else
      head = copy;
    tail = copy;
  }
  return head;
}

} // namespace

OdInt32 OdDbXrecord::mergeStyle() const {
  return static_cast<OdDbXrecordImpl*>(requireOpenForRead())->m_mergeStyle & 0x7F;
}

void OdDbXrecord::setMergeStyle(OdInt32 mergeStyle) {
  requireOpenForWrite();
  OdInt32& stored = static_cast<OdDbXrecordImpl*>(m_pImpl)->m_mergeStyle;
  // Storing 0x102 over 0x81 gives 0x80 | 0x02 = 0x82, which mergeStyle reads back as 2.
  stored = (stored & 0x80) | (mergeStyle & 0x7F);
}

OdResBufPtr OdDbXrecord::getResBufChain() const {
  return copyChain(static_cast<OdDbXrecordImpl*>(requireOpenForRead())->m_pData.get());
}

void OdDbXrecord::setFromResBufChain(const OdResBuf* chain) {
  requireOpenForWrite();
  // The copy is complete before the old data is replaced, so a failure while copying leaves the
  // old chain in place.
  OdResBufPtr copy = copyChain(chain);
  static_cast<OdDbXrecordImpl*>(m_pImpl)->m_pData = copy;
}
