#pragma once
// The counted reactors of a notifier, each at most once, in the order they were added. The owner
// locks around every call.

#include "runtime/containers/OdArray.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/SmartPtr.h"

template <class TReactor>
class OdRxReactorList {
public:
  using ReactorArray = OdArray<OdSmartPtr<TReactor>>;

  // OdError 5 for null; a reactor already in the list is not added again.
  void add(TReactor* reactor) {
    if (!reactor)
      throw OdError(eInvalidInput);
    OdUInt32 index = 0;
    if (!m_reactors.find(reactor, index))
      m_reactors.append(reactor);
  }

  void remove(TReactor* reactor) {
    OdUInt32 index = 0;
    if (m_reactors.find(reactor, index))
      m_reactors.removeAt(index);
  }

  // The reactors as they are now: the copy shares the buffer until the list changes.
  const ReactorArray& reactors() const { return m_reactors; }
  bool isEmpty() const { return m_reactors.isEmpty(); }

  // Calls `notification` for each reactor of the list as it is now. The copy shares the buffer,
  // so reactors added or removed meanwhile make the list copy its array instead of changing the
  // one walked; a reactor removed meanwhile is skipped.
  template <class Notification>
  void notify(Notification notification) const {
    const ReactorArray reactors = m_reactors;
    for (const OdSmartPtr<TReactor>& reactor : reactors) {
      OdUInt32 index = 0;
      if (m_reactors.find(reactor, index))
        notification(reactor.get());
    }
  }

private:
  ReactorArray m_reactors;
};
