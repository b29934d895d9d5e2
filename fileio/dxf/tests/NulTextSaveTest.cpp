// A text and MTEXTs holding a NUL character saved to every form, all from one drawing: each file
// either holds the whole text (DWG from 2007 on, ASCII DXF from 2007 on as "^@", but for an MTEXT
// long enough for pieces) or ends it at the NUL, and then the save names the text; no save
// changes the drawing saved.

#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/text/OdDbMText.h"
#include "database/entities/text/OdDbText.h"
#include "fileio/dxf/tests/DxfTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace dxf_test;

const OdChar kText[] = u"abc\0def";
const OdChar kMText[] = u"mt\0text";

// A text, a short MTEXT (group 1) and an MTEXT long enough to be written to DXF in pieces
// (groups 3), its NUL in the first piece: the pieces end at the NUL in every DXF form.
struct Subject {
  OdDbHandle handle;
  OdString whole;
  OdString cut;
  const char* className;
  bool inPieces;
};

// Every unit of the text, a NUL among them (OdString compares up to the first NUL).
std::u16string units(const OdString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.wideChars()),
                        std::size_t(text.length()));
}

OdString textOf(const OdDbObjectPtr& object) {
  if (const OdDbTextPtr text = OdDbText::cast(object); !text.isNull())
    return text->textString();
  if (const OdDbMTextPtr mtext = OdDbMText::cast(object); !mtext.isNull())
    return mtext->contents();
  return OdString(u"(no text)");
}

TEST(NulTextSave, KeptWholeOrTheCutIsNamed) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
  std::vector<Subject> subjects;
  {
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbTextPtr text = OdDbText::createObject();
    text->setDatabaseDefaults(database.get());
    text->setTextString(OdString(kText, 7));
    space->appendEntity(text.get());
    subjects.push_back(
        {text->objectId().getHandle(), OdString(kText, 7), OdString(u"abc"), "AcDbText"});
    const OdString tail(std::u16string(400, u'x').c_str());
    for (const OdString& contents : {OdString(kMText, 7), OdString(kMText, 7) + tail}) {
      const OdDbMTextPtr mtext = OdDbMText::createObject();
      mtext->setDatabaseDefaults(database.get());
      mtext->setContents(contents);
      space->appendEntity(mtext.get());
      subjects.push_back({mtext->objectId().getHandle(), contents, OdString(u"mt"), "AcDbMText",
                          contents.length() > 250});
    }
  }
  struct Case {
    OdDb::SaveType format;
    OdDb::DwgVersion version;
    bool whole;
  };
  const Case cases[] = {
      {OdDb::kDxf, OdDb::kAC1009, false}, {OdDb::kDxf, OdDb::kAC1012, false},
      {OdDb::kDxf, OdDb::kAC1014, false}, {OdDb::kDxf, OdDb::kAC1018b, false},
      {OdDb::kDxf, OdDb::kAC1021, true},  {OdDb::kDxf, OdDb::kAC1027, true},
      {OdDb::kDxb, OdDb::kAC1009, false}, {OdDb::kDxb, OdDb::kAC1014, false},
      {OdDb::kDxb, OdDb::kAC1021, false}, {OdDb::kDxb, OdDb::kAC1027, false},
      {OdDb::kDwg, OdDb::kAC1009, false}, {OdDb::kDwg, OdDb::kAC1012, false},
      {OdDb::kDwg, OdDb::kAC1014, false}, {OdDb::kDwg, OdDb::kAC1018b, false},
      {OdDb::kDwg, OdDb::kAC1021, true},  {OdDb::kDwg, OdDb::kAC1027, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "format " << int(row.format) << ", release " << int(row.version));
    scope.host().m_texts.clear();
    const OdStreamBufPtr written = memoryStream(std::string());
    database->writeDrawing(written, row.format, row.version);
    written->rewind();
    const OdDbDatabasePtr back = scope.host().readDrawingStream(written);
    for (const Subject& subject : subjects) {
      SCOPED_TRACE(::testing::Message() << subject.className << " " << subject.whole.length());
      const bool whole = row.whole && !(subject.inPieces && row.format != OdDb::kDwg);
      const OdString read = textOf(back->getObjectIdByHandle(subject.handle).openObjectOrNull());
      EXPECT_EQ(units(read), units(whole ? subject.whole : subject.cut));
      const std::string said = std::string(subject.className) +
                               ": 1 entity cut at the first NUL character: the format written "
                               "cannot hold one (" +
                               narrow(subject.handle.toHexString()) + ")";
      const std::string several = std::string(subject.className) + ": 2 entities cut at the first "
                                                                   "NUL character: the format "
                                                                   "written cannot hold one (";
      const bool named = std::any_of(
          scope.host().m_texts.begin(), scope.host().m_texts.end(), [&](const OdString& line) {
            const std::string text = narrow(line);
            return text == said ||
                   (text.rfind(several, 0) == 0 &&
                    text.find(narrow(subject.handle.toHexString())) != std::string::npos);
          });
      EXPECT_EQ(named, !whole);
    }
  }
}

} // namespace
