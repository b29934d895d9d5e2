#pragma once
// A result-buffer chain built by appending at its end, as the round-trip writers build theirs.

#include "database/core/values/OdResBuf.h"

class OdResBufChain {
public:
  // Appends the item together with the items that follow it; the chain then ends after the last
  // of them. A null item appends nothing.
  OdResBufChain& add(const OdResBufPtr& item) {
    if (item.isNull())
      return *this;
    if (m_first.isNull())
      m_first = item;
    else
      m_last->setNext(item.get());
    for (m_last = item; !m_last->next().isNull();)
      m_last = m_last->next();
    return *this;
  }
  // Appends the items of another chain (shared, not copied).
  OdResBufChain& add(const OdResBufChain& other) { return add(other.m_first); }
  OdResBufChain& addString(int groupCode, const OdString& value) {
    return add(OdResBuf::newRbFromOdString(groupCode, value));
  }
  OdResBufChain& addInt16(int groupCode, OdInt16 value) {
    return add(OdResBuf::newRbInt16(groupCode, value));
  }
  OdResBufChain& addInt32(int groupCode, OdInt32 value) {
    return add(OdResBuf::newRbInt32(groupCode, value));
  }
  OdResBufChain& addDouble(int groupCode, double value) {
    return add(OdResBuf::newRbDouble(groupCode, value));
  }
  OdResBufChain& addId(int groupCode, const OdDbObjectId& id) {
    return add(OdResBuf::newRbObjectId(groupCode, id));
  }

  bool isEmpty() const { return m_first.isNull(); }
  const OdResBufPtr& first() const { return m_first; }
  const OdResBufPtr& last() const { return m_last; }

private:
  OdResBufPtr m_first;
  OdResBufPtr m_last;
};
