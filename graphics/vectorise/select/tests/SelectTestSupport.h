#pragma once
// What the selection tests share: a conveyor context whose current drawable is a stack of
// descriptors the test opens, a view with a render mode, and a reactor that records its reports
// and answers what the test says.

#include "graphics/vectorise/OdGsSelectionReactor.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "graphics/vectorise/vectorizer/OdGiDrawableDesc.h"

#include <functional>
#include <string>
#include <vector>

class OdTestSelectContext : public OdTestConveyorContext {
public:
  OdTestSelectContext() { m_pView = &m_view; }
  const OdGiDrawableDesc* currentDrawableDesc() const override { return m_pCurrent; }
  const OdGiDrawable* currentDrawable() const override {
    return m_pCurrent ? m_pCurrent->m_pDrawable : nullptr;
  }
  const OdGiPathNode* currentDrawablePath() const override {
    auto* desc = dynamic_cast<OdGiLocalDrawableDesc*>(m_pCurrent);
    if (desc)
      desc->m_selectionMarker = m_marker;
    return desc;
  }

  OdGiDrawableDesc* m_pCurrent = nullptr;
  OdGsMarker m_marker = -1;
  OdStaticRxObject<OdTestGsView> m_view;
};

// One drawable being drawn: its descriptor is current while the object lives.
class OdTestSelectDrawable {
public:
  OdTestSelectDrawable(OdTestSelectContext& context, std::uintptr_t id, OdUInt32 attributes = 0)
      : m_desc(context.m_pCurrent) {
    m_desc.m_persistId = odTestStub(id);
    m_desc.m_nDrawableFlags = attributes;
  }
  OdGiLocalDrawableDesc& desc() { return m_desc; }
  OdUInt32 flags() const { return m_desc.m_nSelectionFlags; }

private:
  OdGiLocalDrawableDesc m_desc;
};

class OdTestSelectionReactor : public OdGsSelectionReactor {
public:
  struct Report {
    std::string form; // "path" or "drawable"
    OdDbStub* id = nullptr;
    OdGsMarker marker = -1;
    int levels = 0;
    bool operator==(const Report& other) const {
      return form == other.form && id == other.id && marker == other.marker;
    }
  };

  OdUInt32 reportPath(const OdGiPathNode& path, const OdGiViewport&) override {
    if (m_throwOnProbe && !path.persistentDrawableId())
      throw std::runtime_error("probe");
    if (!path.persistentDrawableId() && !path.transientDrawable())
      return m_pathAnswer; // the probe
    if (m_pathAnswer & kNotImplemented)
      return kNotImplemented;
    int levels = 0;
    for (const OdGiPathNode* node = &path; node; node = node->parent())
      ++levels;
    m_reports.push_back({"path", path.persistentDrawableId(), path.selectionMarker(), levels});
    return m_answer ? m_answer(path) : m_pathAnswer;
  }
  bool reportDrawable(const OdGiDrawableDesc& desc) override {
    int levels = 0;
    for (const OdGiDrawableDesc* level = &desc; level; level = level->m_pParent)
      ++levels;
    m_reports.push_back({"drawable", desc.m_persistId, -1, levels});
    return true;
  }

  // The ids reported, in order.
  std::vector<OdDbStub*> ids() const {
    std::vector<OdDbStub*> result;
    for (const Report& report : m_reports)
      result.push_back(report.id);
    return result;
  }

  std::vector<Report> m_reports;
  OdUInt32 m_pathAnswer = 0;
  std::function<OdUInt32(const OdGiPathNode&)> m_answer;
  bool m_throwOnProbe = false;
};
