#pragma once
// The world draws a block draws itself into so that it lists its entities: WorldDrawDummy drops
// every primitive and hands each nested drawable to drawNested; WorldDrawRegen makes or reuses one
// entity node per nested drawable, in drawing order; WorldDrawRegenUpdate also updates each node
// and drops new empty ones, for the contents of a block reference.

#include "geometry/values/OdGeExtents3d.h"
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"
#include "graphics/vectorise/vectorizer/OdGiDummyGeometry.h"
#include "graphics/vectorise/vectorizer/OdGiWorldDrawImpl.h"

class OdGsBaseModel;
class OdGsEntityNode;
class OdGsUpdateContext;
class OdSiSpatialIndex;

// A world draw (made on the stack: counting does nothing) whose drawing-context questions, model
// transforms and drawable path are the vectorizer's.
template <class Base>
class OdGsVectorizerWorldDraw : public Base {
public:
  explicit OdGsVectorizerWorldDraw(OdGsBaseVectorizer& vectorizer) : m_vectorizer(vectorizer) {}

  void addReference() override {}
  void releaseReference() override {}
  OdGiRegenType regenType() const override { return m_vectorizer.regenType(); }
  bool regenAbort() const override { return m_vectorizer.regenAbort(); }
  OdGiSubEntityTraits& subEntityTraits() const override { return m_vectorizer.subEntityTraits(); }
  double deviation(OdInt32 kind, const OdGePoint3d& point) const override {
    return m_vectorizer.deviation(kind, point);
  }
  OdUInt32 numberOfIsolines() const override { return m_vectorizer.numberOfIsolines(); }
  OdGiContext* context() const override { return m_vectorizer.context(); }
  void getModelToWorldTransform(OdGeMatrix3d& transform) const override {
    m_vectorizer.getModelToWorldTransform(transform);
  }
  void getWorldToModelTransform(OdGeMatrix3d& transform) const override {
    m_vectorizer.getWorldToModelTransform(transform);
  }
  const OdGiPathNode* currentDrawablePath() const override {
    return m_vectorizer.currentDrawablePath();
  }

protected:
  OdGsBaseVectorizer& m_vectorizer;
};

class WorldDrawDummy : public OdGsVectorizerWorldDraw<OdGiDummyGeometry<OdGiWorldDraw_>> {
public:
  explicit WorldDrawDummy(OdGsBaseVectorizer& vectorizer) : OdGsVectorizerWorldDraw(vectorizer) {}

  void pushModelTransform(const OdGeMatrix3d&) override {}
  void popModelTransform() override {}
  // drawNested for a drawable whose attributes lack 0x10.
  void draw(const OdGiDrawable* drawable) override;
  virtual bool drawNested(const OdGiDrawable* drawable) = 0;
};

class WorldDrawRegen : public WorldDrawDummy {
public:
  WorldDrawRegen(OdGsBaseVectorizer& vectorizer, OdGsBaseModel* model, OdGsEntityNode** listHead);

  bool drawNested(const OdGiDrawable* drawable) override;
  // The listed node of the drawable (kInContainerList; kSingleThreadOnly unless the drawable's
  // regeneration flags have 2); null when none is made.
  OdGsEntityNode* makeNode(const OdGiDrawable* drawable);
  // Cuts the old nodes that were not met off the list and hands back the first of them.
  OdGsEntityNode* cutRest() noexcept;

  OdInt32 count() const noexcept { return m_nCount; }
  OdInt32 singleThreadCount() const noexcept { return m_nSingleThread; }

protected:
  // The cursor node stands for the drawable.
  bool cursorMatches(const OdGiDrawable* drawable) const;
  void link(OdGsEntityNode* node);
  // kSingleThreadOnly unless the drawable's regeneration flags have 2.
  static void takeThreadFlag(OdGsEntityNode& node, const OdGiDrawable* drawable);
  // Counts the node just placed at the tail.
  void countTail() noexcept;

  OdGsBaseModel* m_pModel;
  OdGsEntityNode** m_pListHead;
  OdGsEntityNode* m_pCursor;
  OdGsEntityNode* m_pTail = nullptr;
  OdInt32 m_nCount = 0;
  OdInt32 m_nSingleThread = 0;
};

class WorldDrawRegenUpdate : public WorldDrawRegen {
public:
  WorldDrawRegenUpdate(OdGsUpdateContext& context, OdGsBaseModel* model, OdGsEntityNode** listHead,
                       OdSiSpatialIndex* spatialIndex);

  bool drawNested(const OdGiDrawable* drawable) override;
  // Updates the node and adds its results; false when the state became void or was cancelled.
  bool updateListedNode(OdGsEntityNode& node);

  bool listChanged() const noexcept { return m_listChanged; }
  OdUInt32 droppedAwareFlags() const noexcept { return m_droppedAwareFlags; }
  OdUInt32 awareFlags() const noexcept { return m_awareFlags; }
  const OdGeExtents3d& extents() const noexcept { return m_extents; }
  OdInt32 maxLineweightIndex() const noexcept { return m_maxLineweightIndex; }

private:
  bool m_viewIsLast;
  bool m_listChanged = false;
  OdUInt32 m_droppedAwareFlags = 0;
  OdSiSpatialIndex* m_pSpatialIndex;
  OdUInt32 m_awareFlags = 0;
  OdGsUpdateContext& m_context;
  OdUInt32 m_viewportId;
  OdGeExtents3d m_extents;
  OdInt32 m_maxLineweightIndex = 0;
};

// Takes a node out of its list's index and flags, and deletes it through its model.
void dropEntityNode(OdGsEntityNode* node, OdSiSpatialIndex* spatialIndex);
