// Each object a load or a recover reads is converted for the in-memory release once: counted
// through objects of the counted classes whose conversion after loading tallies their handles.

#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/blocks/OdDbBlockReferenceImpl.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/curves/OdDbCurvesImpl.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/polylines/OdDbPolylinesImpl.h"
#include "database/entities/text/OdDbText.h"
#include "database/entities/text/OdDbTextImpl.h"
#include "fileio/dwg/tests/DwgRecordSupport.h"
#include "fileio/dxf/tests/DxfTestSupport.h"

#include <map>
#include <sstream>

namespace {

using namespace dxf_test;

// Conversions after loading per handle, of the objects of the counted classes.
std::map<OdUInt64, int>& conversions() {
  static std::map<OdUInt64, int> counts;
  return counts;
}

template <class T, class TImpl>
class Counting : public OdObjectWithImpl<T, TImpl> {
public:
  static OdRxObjectPtr create() { return OdRxObjectPtr(new Counting, kOdRxObjAttach); }
  void convertAfterLoad(OdDb::SaveType format, OdDb::DwgVersion version,
                        OdAuditInfo* auditInfo) override {
    ++conversions()[OdUInt64(this->objectId().getHandle())];
    T::convertAfterLoad(format, version, auditInfo);
  }
};

// Lines, 2D vertices, attributes and SEQENDs are made counting while it lives.
class CountedClasses {
public:
  CountedClasses() {
    swap(OdDbLine::classDescriptor(), &Counting<OdDbLine, OdDbLineImpl>::create);
    swap(OdDb2dVertex::classDescriptor(), &Counting<OdDb2dVertex, OdDb2dVertexImpl>::create);
    swap(OdDbAttribute::classDescriptor(), &Counting<OdDbAttribute, OdDbAttributeImpl>::create);
    swap(OdDbSequenceEnd::classDescriptor(),
         &Counting<OdDbSequenceEnd, OdDbSequenceEndImpl>::create);
    conversions().clear();
  }
  ~CountedClasses() {
    for (const auto& [descriptor, constructor] : m_saved)
      descriptor->setPseudoConstructor(constructor);
  }
  CountedClasses(const CountedClasses&) = delete;
  CountedClasses& operator=(const CountedClasses&) = delete;

private:
  void swap(OdRxClass* descriptor, OdPseudoConstructorType constructor) {
    m_saved.emplace_back(descriptor, descriptor->pseudoConstructor());
    descriptor->setPseudoConstructor(constructor);
  }
  std::vector<std::pair<OdRxClass*, OdPseudoConstructorType>> m_saved;
};

// The handles converted more than once (the first few) with their counts, or "".
std::string convertedMoreThanOnce() {
  std::ostringstream text;
  int shown = 0;
  for (const auto& [handle, count] : conversions()) {
    if (count > 1 && shown++ < 6)
      text << std::hex << handle << std::dec << " " << count << " times; ";
  }
  return text.str();
}

// Lines, 2D vertices and attributes of the drawing, each converted once; no SEQEND twice (a load
// may make a missing one, which it never read).
TEST(LoadConversion, EachObjectReadIsConvertedOnce) {
  struct Case {
    const char* file;
    bool recover;
  };
  const Case cases[] = {
      {"libredwg/example_r14.dwg", false},     {"libredwg/example_r14.dwg", true},
      {"libredwg/example_r13.dwg", false},     {"libredwg/example_r13.dwg", true},
      {"acadsharp/sample_AC1015.dwg", false},  {"acadsharp/sample_AC1015.dwg", true},
      {"libredwg/r11/entities-2d.dwg", false}, {"libredwg/r11/entities-2d.dwg", true},
      {"libredwg/sample_r14.dxf", false},      {"libredwg/sample_r14.dxf", true},
      {"libredwg/example_r13.dxf", false},     {"libredwg/example_r13.dxf", true},
      {"libredwg/example_2000.dxf", false},    {"libredwg/example_2000.dxf", true},
      {"libredwg/example_r12.dxf", false},     {"libredwg/example_r12.dxf", true},
  };
  DxfEngineScope scope;
  for (const Case& row : cases) {
    SCOPED_TRACE(std::string(row.file) + (row.recover ? " recovered" : " loaded"));
    const CountedClasses counted;
    OdAuditInfo auditInfo;
    const OdDbDatabasePtr database =
        row.recover ? scope.host().recoverDrawingStream(corpusStream(row.file), &auditInfo)
                    : scope.host().readDrawingStream(corpusStream(row.file), false, false);
    ASSERT_FALSE(database.isNull());
    EXPECT_EQ(convertedMoreThanOnce(), "");
    int entities = 0;
    int neverConverted = 0;
    for (const OdDbObjectId& id : dwg_test::allIds(database.get())) {
      const OdDbObjectPtr object = id.openObjectOrNull();
      const OdRxClass* kind = object.isNull() ? nullptr : object->getRxClass();
      if (kind != OdDbLine::classDescriptor() && kind != OdDb2dVertex::classDescriptor() &&
          kind != OdDbAttribute::classDescriptor())
        continue;
      ++entities;
      neverConverted += conversions().count(OdUInt64(id.getHandle())) ? 0 : 1;
    }
    EXPECT_GT(entities, 0);
    EXPECT_EQ(neverConverted, 0);
  }
}

} // namespace
