#pragma once
// OdAveScene: a scene of an old release's render data: a reference of block "AVE_RENDER" whose
// "AVE_RENDER" record names the scene, its view and its lights. References whose record name is
// reserved hold render settings and are no scenes. Transient.

#include "database/core/OdDbObjectId.h"
#include "runtime/containers/OdArray.h"
#include "runtime/containers/RxArrayIterator.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

class OdDbDatabase;

struct OdAveSceneImpl {
  OdString m_name;
  OdDbObjectId m_blockReferenceId;
  OdDbObjectId m_viewId;
  OdArray<OdDbObjectId> m_lightIds;
};

class OdAveScene : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdAveScene);

public:
  static OdRxObjectPtr pseudoConstructor();

  const OdString& name() const { return m_impl.m_name; }
  OdDbObjectId blockReferenceId() const { return m_impl.m_blockReferenceId; }
  OdDbObjectId viewId() const { return m_impl.m_viewId; }
  const OdArray<OdDbObjectId>& lightIds() const { return m_impl.m_lightIds; }
  OdAveSceneImpl& impl() { return m_impl; }

private:
  OdAveSceneImpl m_impl;
};
using OdAveScenePtr = OdSmartPtr<OdAveScene>;

// The eight names of render settings, compared exactly: "Pref", "Full Opt", "Quick Opt",
// "Scanl Opt", "Raytr Opt", "RFile Opt", "Fog Opt", "BG Opt".
bool odaveIsReservedSceneName(const OdString& name);
// Item 3 of the reference's "AVE_RENDER" record; empty when there is none.
OdString odaveSceneRecordName(const OdDbObjectId& referenceId);
// The record name unless it is reserved.
OdString odaveSceneNameOf(const OdDbObjectId& referenceId);
// The direct references of block "AVE_RENDER" that name a scene, in order.
void odaveFindSceneReferences(OdDbDatabase* database, OdArray<OdDbObjectId>& references);
// The scene of the reference, or null (no block reference, no record, a reserved name). A damaged
// record ends the reading; the scene keeps what was read.
OdAveScenePtr odaveReadScene(const OdDbObjectId& referenceId);
// Empties `scenes`, then appends the scene of every scene reference.
void odaveLoadScenes(OdDbDatabase* database, OdRxObjectPtrArray& scenes);
