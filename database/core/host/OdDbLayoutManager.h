#pragma once
// OdDbLayoutManager: the host's manager of the layouts of its drawings. Its layout operations pass
// to the database's; it keeps the listeners (OdDbLayoutManagerReactor) that hear of every layout
// made, removed, renamed, copied and switched. The host services make one through this class's
// descriptor on first use; it is shared by every drawing of the host, so its listener list is
// guarded by a lock of its own.

#include "database/core/OdDbObjectId.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObject.h"
#include "runtime/system/OdMutex.h"
#include "runtime/text/OdString.h"

class OdDbDatabase;
class OdDbObject;

// A listener of the layout manager; every notice does nothing by default.
class OdDbLayoutManagerReactor : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbLayoutManagerReactor);

public:
  virtual void layoutCreated(const OdString& name, const OdDbObjectId& layoutId);
  virtual void layoutToBeRemoved(const OdString& name, const OdDbObjectId& layoutId);
  virtual void layoutRemoved(const OdString& name, const OdDbObjectId& layoutId);
  virtual void abortLayoutRemoved(const OdString& name, const OdDbObjectId& layoutId);
  virtual void layoutToBeCopied(const OdString& name, const OdDbObjectId& layoutId);
  virtual void layoutCopied(const OdString& name, const OdDbObjectId& layoutId,
                            const OdString& newName, const OdDbObjectId& newId);
  virtual void abortLayoutCopied(const OdString& name, const OdDbObjectId& layoutId);
  virtual void layoutToBeRenamed(const OdString& oldName, const OdString& newName,
                                 const OdDbObjectId& layoutId);
  virtual void layoutRenamed(const OdString& oldName, const OdString& newName,
                             const OdDbObjectId& layoutId);
  virtual void abortLayoutRename(const OdString& oldName, const OdString& newName,
                                 const OdDbObjectId& layoutId);
  virtual void layoutSwitched(const OdString& name, const OdDbObjectId& layoutId);
  // Never sent.
  virtual void plotStyleTableChanged(const OdString& name, const OdDbObjectId& layoutId);
  virtual void layoutToBeDeactivated(const OdString& name, const OdDbObjectId& layoutId);
};
using OdDbLayoutManagerReactorPtr = OdSmartPtr<OdDbLayoutManagerReactor>;

// The listener list: the reactors in the order added, each held once, under a lock.
class OdDbLayoutManagerImpl {
public:
  OdMutex m_lock;
  OdArray<OdDbLayoutManagerReactorPtr> m_reactors;
};

class OdDbLayoutManager : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbLayoutManager);

public:
  // "OdDbLayoutManager" with its pseudo-constructor and "OdDbLayoutManagerReactor": OdError 312
  // when registered already; unregisterClass: 254 when not registered.
  static void registerClass();
  static void unregisterClass();

  // The database's operations of the same names.
  virtual void setCurrentLayout(OdDbDatabase* database, const OdString& name);
  virtual OdString findActiveLayout(OdDbDatabase* database, bool allowModel);
  virtual OdDbObjectId activeLayoutBlockId(OdDbDatabase* database);
  virtual OdDbObjectId findLayoutNamed(OdDbDatabase* database, const OdString& name);
  virtual void deleteLayout(OdDbDatabase* database, const OdString& name);
  virtual OdDbObjectId createLayout(OdDbDatabase* database, const OdString& name,
                                    OdDbObjectId* blockId = nullptr);
  virtual void renameLayout(OdDbDatabase* database, const OdString& oldName,
                            const OdString& newName);
  // The copy of a layout into a database under a new name and tab order (0 keeps the last
  // tab). Copying needs deep and wblock cloning, which the engine lacks: the reactors hear
  // layoutToBeCopied and abortLayoutCopied, and the result is the null id.
  virtual OdDbObjectId cloneLayout(OdDbObject* layout, OdDbDatabase* database,
                                   const OdString& newName, OdInt16 tabOrder = 0);
  // Both throw OdError 3.
  virtual void reservedOperation1(OdDbDatabase* database);
  virtual void reservedOperation2(OdDbDatabase* database);
  virtual OdUInt32 countLayouts(OdDbDatabase* database);
  // Appended, holding a reference, unless it is listed already.
  virtual void addReactor(OdDbLayoutManagerReactor* reactor);
  // Removes its first occurrence; nothing when it is not listed.
  virtual void removeReactor(OdDbLayoutManagerReactor* reactor);

  // The notices, sent to a copy of the list taken under the lock: a reactor removed by an
  // earlier one is skipped, one added meanwhile is not called.
  void fireLayoutCreated(const OdString& name, const OdDbObjectId& layoutId);
  void fireLayoutToBeRemoved(const OdString& name, const OdDbObjectId& layoutId);
  void fireLayoutRemoved(const OdString& name, const OdDbObjectId& layoutId);
  void fireAbortLayoutRemoved(const OdString& name, const OdDbObjectId& layoutId);
  void fireLayoutToBeCopied(const OdString& name, const OdDbObjectId& layoutId);
  void fireLayoutCopied(const OdString& name, const OdDbObjectId& layoutId, const OdString& newName,
                        const OdDbObjectId& newId);
  void fireAbortLayoutCopied(const OdString& name, const OdDbObjectId& layoutId);
  void fireLayoutToBeRenamed(const OdString& oldName, const OdString& newName,
                             const OdDbObjectId& layoutId);
  void fireLayoutRenamed(const OdString& oldName, const OdString& newName,
                         const OdDbObjectId& layoutId);
  void fireAbortLayoutRename(const OdString& oldName, const OdString& newName,
                             const OdDbObjectId& layoutId);
  void fireLayoutSwitched(const OdString& name, const OdDbObjectId& layoutId);
  void fireLayoutToBeDeactivated(const OdString& name, const OdDbObjectId& layoutId);

private:
  template <class Notice>
  void fire(const Notice& notice);

  OdDbLayoutManagerImpl m_impl;
};

using OdDbLayoutManagerPtr = OdSmartPtr<OdDbLayoutManager>;

// The layout manager of the database's host services; null without services or while the
// manager's class is not registered.
OdDbLayoutManagerPtr oddbLayoutManagerOf(const OdDbDatabase* database);
