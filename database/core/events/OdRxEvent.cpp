#include "database/core/events/OdRxEvent.h"

#include "database/core/events/OdRxEventImpl.h"
#include "runtime/containers/OdArray.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/system/OdMutex.h"
#include "runtime/system/RxInit.h"
#include "runtime/text/OdString.h"

OD_RX_DEFINE_CLASS(OdRxEventReactor, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdEditorReactor, OdRxEventReactor, nullptr)
OD_RX_DEFINE_CLASS(OdRxEvent, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdRxEventImpl, OdRxEvent, nullptr)

void OdRxEventReactor::onDatabaseCreated(OdDbDatabase*) {}
void OdRxEventReactor::onDatabaseDestroying(OdDbDatabase*) {}
void OdEditorReactor::onSysVarChanged(OdDbDatabase*, const OdString&) {}
void OdEditorReactor::onSysVarWillChange(OdDbDatabase*, const OdString&) {}

OdRxEventPtr odrxGetEvent() {
  OdRxObjectPtr entry;
  try {
    entry = odrxGetSystemRegistry()->getByKey(OdString(u"OdRxEvent"));
  } catch (const OdError&) {
    return OdRxEventPtr();
  }
  return OdRxEvent::cast(entry.get());
}

OdRxEventImplPtr odrxGetEventImpl() {
  const OdRxEventPtr event = odrxGetEvent();
  if (event.isNull())
    return OdRxEventImplPtr();
  return OdRxEventImpl::castChecked(event.get());
}

struct OdRxEventImpl::Data {
  OdArray<OdRxEventReactorPtr> m_reactors;
  OdMutex m_lock;
};

namespace {

// The walk of every fan-out: under the lock, over a counted snapshot, skipping reactors removed
// meanwhile. The snapshot holds a reference on each reactor until the walk ends.
template <class Notify>
void deliver(OdArray<OdRxEventReactorPtr>& live, OdMutex& lock, Notify notify) {
  const OdMutexAutoLock<OdMutex> held(lock);
  const OdArray<OdRxEventReactorPtr> snapshot = live;
  for (const OdRxEventReactorPtr& reactor : snapshot) {
    OdUInt32 index = 0;
    if (live.find(reactor, index))
      notify(reactor.get());
  }
}

} // namespace

OdRxEventImpl::OdRxEventImpl() : m_pData(new Data) {}

OdRxEventImpl::~OdRxEventImpl() {
  delete m_pData;
}

void OdRxEventImpl::addReactor(OdRxEventReactor* reactor) {
  const OdMutexAutoLock<OdMutex> held(m_pData->m_lock);
  OdUInt32 index = 0;
  if (reactor && !m_pData->m_reactors.find(OdRxEventReactorPtr(reactor), index))
    m_pData->m_reactors.append(OdRxEventReactorPtr(reactor));
}

void OdRxEventImpl::removeReactor(OdRxEventReactor* reactor) {
  const OdMutexAutoLock<OdMutex> held(m_pData->m_lock);
  OdUInt32 index = 0;
  if (m_pData->m_reactors.find(OdRxEventReactorPtr(reactor), index))
    m_pData->m_reactors.removeAt(index);
}

void OdRxEventImpl::fireDatabaseCreated(OdDbDatabase* database) {
  deliver(m_pData->m_reactors, m_pData->m_lock,
          [&](OdRxEventReactor* reactor) { reactor->onDatabaseCreated(database); });
}

void OdRxEventImpl::fireDatabaseWillBeDestroyed(OdDbDatabase* database) {
  deliver(m_pData->m_reactors, m_pData->m_lock,
          [&](OdRxEventReactor* reactor) { reactor->onDatabaseDestroying(database); });
}

void OdRxEventImpl::fireVariableWillChange(OdDbDatabase* database, const OdString& name) {
  deliver(m_pData->m_reactors, m_pData->m_lock, [&](OdRxEventReactor* reactor) {
    if (const OdEditorReactorPtr editor = OdEditorReactor::cast(reactor))
      editor->onSysVarWillChange(database, name);
  });
}

void OdRxEventImpl::fireVariableChanged(OdDbDatabase* database, const OdString& name) {
  deliver(m_pData->m_reactors, m_pData->m_lock, [&](OdRxEventReactor* reactor) {
    if (const OdEditorReactorPtr editor = OdEditorReactor::cast(reactor))
      editor->onSysVarChanged(database, name);
  });
}
