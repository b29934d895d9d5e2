/*
 * Registers the dictionary classes, creates two ready-made variants and implements a class list
 * whose ids are item positions. In that list removals clear the object in place and moves append,
 * so the item array never shrinks. Keys reach items only through the sorted index; items appended
 * without an index entry are reachable by id alone.
 */
#include "runtime/containers/RxDictionary.h"

#include "runtime/containers/RxDictionaryImpl.h"
#include "runtime/internal/RxInit.h"
#include "runtime/objects/RxClass.h"

namespace {

// What "OdRxDictionary" creates: case-sensitive, locked only while several threads run.
OdRxObjectPtr newDictionary() {
  return OdRxObjectImpl<OdRxDictionaryImpl<std::less<OdString>, OdMutexAux>,
                        OdRxDictionary>::createObject();
}

} // namespace

OD_RX_DEFINE_CLASS(OdRxIterator, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdRxDictionaryIterator, OdRxIterator, nullptr)
OD_RX_DEFINE_CLASS(OdRxDictionary, OdRxObject, newDictionary)

OdRxDictionaryPtr odrxCreateSyncDictionary() {
  return OdRxObjectImpl<OdRxDictionaryImpl<lessnocase<OdString>, OdMutex>,
                        OdRxDictionary>::createObject();
}

OdRxObjectPtr OdRxClassesDictionaryImpl::removeById(OdUInt32 id) {
  OdMutexAutoLock lock(m_mutex);
  if (id >= m_items.length())
    throw OdError_InvalidIndex();
  // The base call locks again, so the mutex must be recursive.
  return OdRxDictionaryImpl::removeById(id);
}

bool OdRxClassesDictionaryImpl::moveToEnd(const OdString& key) {
  OdUInt32 position = 0;
  if (!find(key, position))
    return false;
  // Copied out first, since the append may move the array's storage. With five items, a key at id
  // 2 ends up at id 5.
  const OdRxDictionaryItemImpl item = m_items[m_sortedItems[position]];
  m_items.append(OdRxDictionaryItemImpl(item.m_key, item.m_val.get()));
  m_sortedItems[position] = m_items.length() - 1;
  return true;
}

void OdRxClassesDictionaryImpl::appendCopyOfFirst() {
  if (m_items.isEmpty())
    throw OdError_InvalidIndex();
  const OdRxDictionaryItemImpl first = m_items[0];
  m_items.append(OdRxDictionaryItemImpl(first.m_key, first.m_val.get()));
}

void OdRxClassesDictionaryImpl::appendEmpty() {
  m_items.append(OdRxDictionaryItemImpl(OdString(), nullptr));
}

// Even the last slot stays and nothing joins the free list, so the next new key gets a fresh id.
OdRxObjectPtr OdRxClassesDictionaryImpl::removeAt(OdUInt32 position) {
  const OdUInt32 id = m_sortedItems[position];
  OdRxObjectPtr removed = m_items[id].m_val;
  m_items[id].m_val.release();
  m_sortedItems.removeAt(position);
  return removed;
}
