// Saves of a drawing whose class list a recover rebuilt: each class is listed once, under the
// number its objects carry (the numbers the rebuild holds no class for are left out), and the
// file written reads back with every object, as DXF 2013 and as DWG of the drawing's release.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "fileio/dwg/tests/DwgDamageSupport.h"
#include "fileio/dwg/tools/OdDwgSaveCheck.h"
#include "fileio/dxf/tests/DxfTestSupport.h"
#include "runtime/containers/RxDictionary.h"

#include <set>
#include <sstream>

namespace {

using namespace dxf_test;

// The C++ class names of the CLASS records of DXF text, in their order.
std::vector<std::string> dxfClassNames(const std::string& text) {
  std::vector<std::string> names;
  std::istringstream lines(text);
  std::string code;
  std::string value;
  bool inClass = false;
  const auto trimmed = [](std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
      line.pop_back();
    return line.substr(line.find_first_not_of(' ') == std::string::npos
                           ? line.size()
                           : line.find_first_not_of(' '));
  };
  while (std::getline(lines, code) && std::getline(lines, value)) {
    code = trimmed(code);
    value = trimmed(value);
    if (code == "0")
      inClass = value == "CLASS";
    else if (inClass && code == "2")
      names.push_back(value);
  }
  return names;
}

TEST(RebuiltClassesSave, EachClassIsSavedOnceAndEveryObjectReadsBack) {
  DxfEngineScope scope;
  struct Case {
    const char* sample;
    OdDb::DwgVersion release;
    OdUInt64 page; // the classes page's file offset
    OdUInt64 at;   // a file offset in its stored data
    bool invert;   // 16 bytes inverted, else the byte set to 0x0D
  };
  const Case cases[] = {
      {"libredwg/2004/Arc.dwg", OdDb::kAC1018, 0xE860, 0xE898, false},
      {"libredwg/2010/Leader.dwg", OdDb::kAC1024, 0x56A00, 0x56D04, true},
  };
  for (const Case& damage : cases) {
    SCOPED_TRACE(damage.sample);
    const std::string bytes = readText(corpusPath(damage.sample));
    std::vector<OdUInt8> copy(bytes.begin(), bytes.end());
    const std::size_t at = std::size_t(damage.at - damage.page) - OdDwgR18DataPageHeader::kSize;
    if (damage.invert)
      dwg_test::invertR18PageBytes(copy, damage.page, at);
    else
      dwg_test::patchR18Page(copy, damage.page, at, {0x0D});
    RecordingAuditInfo audit;
    const OdDbDatabasePtr database = scope.host().recoverDrawingStream(
        memoryStream(std::string(copy.begin(), copy.end())), &audit);
    ASSERT_FALSE(database.isNull());

    for (const bool dxf : {true, false}) {
      SCOPED_TRACE(dxf ? "DXF 2013" : "DWG");
      const OdDb::DwgVersion release = dxf ? OdDb::kAC1027 : damage.release;
      const OdDwgSaveCheck check(database.get(), release, dxf);
      const OdStreamBufPtr saved = OdMemoryStream::createWithPageSize(4096);
      ASSERT_NO_THROW(database->writeDrawing(saved.get(), dxf ? OdDb::kDxf : OdDb::kDwg, release));
      const std::string written = streamText(saved.get());
      const OdDbDatabasePtr readBack =
          scope.host().readDrawingStream(memoryStream(written), false, false);
      const OdDwgSaveCheck::Result result = check.compare(database.get(), readBack.get());
      EXPECT_TRUE(result.passes());
      EXPECT_EQ(result.missing, 0u);
      EXPECT_EQ(result.readBack, result.objects);
      for (const std::string& line : result.notReadBack)
        ADD_FAILURE() << "not read back: " << line;

      // No class is listed twice: no copies stand for numbers without a class.
      std::vector<std::string> names;
      if (dxf) {
        names = dxfClassNames(written);
      } else {
        const OdRxDictionary* classes =
            OdDbDatabaseImpl::getImpl(readBack)->m_pClassesDictionary.get();
        for (OdUInt32 id = 0; id < classes->entryCount(); ++id)
          names.push_back(classes->keyOf(id).ansiChars());
      }
      EXPECT_FALSE(names.empty());
      EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    }
  }
}

} // namespace
