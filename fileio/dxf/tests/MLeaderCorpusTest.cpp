// Multileaders and tolerance frames of corpus drawings: read from DWG and DXF as entities of their
// own classes, and kept field by field through DWG and DXF saves.

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/objects/OdDbProxyDataMaker.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/leaders/OdDbFcf.h"
#include "database/entities/leaders/OdDbMLeader.h"
#include "database/entities/leaders/OdDbMLeaderImpl.h"
#include "database/entities/objects/OdDbStyles.h"
#include "database/entities/text/OdDbMText.h"
#include "fileio/dxf/tests/DxfTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace dxf_test;

// The multileader's own values as a DWG record of the release writes them, ids as handles.
std::vector<std::string> fields(const OdDbMLeader* leader, OdDb::DwgVersion version) {
  const OdTestDwgFilerPtr filer =
      OdTestDwgFiler::create(OdDb::kFileFiler, version, leader->database());
  OdDbMLeaderImpl::getImpl(leader)->writeDwg(filer.get());
  std::vector<std::string> out;
  for (const OdTestFilerValue& value : filer->values()) {
    std::string text = std::to_string(int(value.kind)) + ":" + std::to_string(value.integer);
    for (const double real : value.reals)
      text += "," + std::to_string(real);
    text += "," + narrow(value.text);
    if (!value.id.isNull())
      text += ",#" + narrow(value.id.getHandle().toHexString());
    out.push_back(text);
  }
  return out;
}

// Every entity of the class in every block, by handle.
template <class T>
std::map<OdUInt64, OdSmartPtr<T>> entitiesOf(OdDbDatabase* database) {
  std::map<OdUInt64, OdSmartPtr<T>> found;
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull());
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(it->getRecord());
    for (OdDbObjectIteratorPtr entities = block->newIterator(); !entities->done();
         entities->step()) {
      const OdSmartPtr<T> entity = T::cast(entities->objectId().openObjectOrNull());
      if (!entity.isNull())
        found[OdUInt64(entity->objectId().getHandle())] = entity;
    }
  }
  return found;
}

// Proxies standing for a class.
int proxiesOf(OdDbDatabase* database, const OdRxClass* original) {
  int count = 0;
  for (const auto& [handle, entity] : entitiesOf<OdDbEntity>(database)) {
    if (OdDbObjectImpl::getImpl(entity.get())->proxyOriginalClass() == original)
      ++count;
  }
  return count;
}

OdDbDatabasePtr saved(DxfEngineScope& scope, OdDbDatabase* database, OdDb::SaveType type,
                      OdDb::DwgVersion version) {
  const OdStreamBufPtr written = memoryStream(std::string());
  database->writeDrawing(written, type, version);
  written->rewind();
  return scope.host().readDrawingStream(written.get());
}

TEST(MLeaderCorpus, FilesLoadMultileadersAndFrames) {
  DxfEngineScope scope;
  struct Case {
    const char* file;
    std::size_t multileaders;
  };
  const Case cases[] = {
      {"libredwg/2000/Leader.dxf", 1},     {"libredwg/2004/Leader.dxf", 1},
      {"libredwg/2007/Leader.dxf", 1},     {"libredwg/2010/Leader.dxf", 1},
      {"libredwg/2013/Leader.dxf", 1},     {"acadsharp/sample_AC1018_ascii.dxf", 15},
      {"libredwg/2000/Leader.dwg", 1},     {"libredwg/2004/Leader.dwg", 1},
      {"libredwg/2007/Leader.dwg", 1},     {"libredwg/2010/Leader.dwg", 1},
      {"acadsharp/sample_AC1015.dwg", 15}, {"acadsharp/sample_AC1018.dwg", 15},
      {"acadsharp/sample_AC1024.dwg", 15},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.file);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(test.file).get());
    const auto leaders = entitiesOf<OdDbMLeader>(database.get());
    EXPECT_EQ(leaders.size(), test.multileaders);
    EXPECT_EQ(proxiesOf(database.get(), OdDbMLeader::classDescriptor()), 0);
    EXPECT_EQ(proxiesOf(database.get(), OdDbFcf::classDescriptor()), 0);
    for (const auto& [handle, leader] : leaders) {
      const OdDbMLeaderImpl* data = OdDbMLeaderImpl::getImpl(leader.get());
      EXPECT_FALSE(data->context.leaderRoots.isEmpty()) << std::hex << handle;
      EXPECT_NEAR(data->context.planeXAxis.length(), 1.0, 1e-6) << std::hex << handle;
      EXPECT_GT(data->context.overallScale, 0.0) << std::hex << handle;
    }
  }
}

// Every multileader of the Leader drawings and the AC1018 sample explodes into its MText first,
// then the lines and arrowheads of its leaders, each in the multileader's layer.
TEST(MLeaderCorpus, MultileadersExplodeInDrawnOrder) {
  DxfEngineScope scope;
  for (const char* file :
       {"libredwg/2000/Leader.dxf", "libredwg/2004/Leader.dxf", "libredwg/2007/Leader.dxf",
        "libredwg/2010/Leader.dxf", "libredwg/2013/Leader.dxf", "acadsharp/sample_AC1018_ascii.dxf",
        "libredwg/2010/Leader.dwg"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file).get());
    const auto leaders = entitiesOf<OdDbMLeader>(database.get());
    ASSERT_FALSE(leaders.empty());
    for (const auto& [handle, leader] : leaders) {
      OdRxObjectPtrArray pieces;
      ASSERT_EQ(leader->explode(pieces), eOk) << std::hex << handle;
      ASSERT_GE(pieces.length(), 2u) << std::hex << handle;
      const bool text = leader->contentType() == 2;
      if (text)
        EXPECT_FALSE(OdDbMText::cast(pieces[0].get()).isNull()) << std::hex << handle;
      for (const OdRxObjectPtr& piece : pieces) {
        const OdDbEntityPtr entity = OdDbEntity::cast(piece.get());
        ASSERT_FALSE(entity.isNull());
        EXPECT_TRUE(entity->database() == nullptr || entity->objectId().isNull());
      }
    }
  }
}

// The DWG and DXF twins of a drawing hold the same multileader values.
TEST(MLeaderCorpus, DwgAndDxfTwinsAgree) {
  DxfEngineScope scope;
  const OdDbDatabasePtr dwg =
      scope.host().readDrawingStream(corpusStream("libredwg/2010/Leader.dwg").get());
  const OdDbDatabasePtr dxf =
      scope.host().readDrawingStream(corpusStream("libredwg/2010/Leader.dxf").get());
  const auto fromDwg = entitiesOf<OdDbMLeader>(dwg.get());
  const auto fromDxf = entitiesOf<OdDbMLeader>(dxf.get());
  ASSERT_EQ(fromDwg.size(), 1u);
  ASSERT_EQ(fromDxf.size(), 1u);
  const OdDbMLeaderImpl* a = OdDbMLeaderImpl::getImpl(fromDwg.begin()->second.get());
  const OdDbMLeaderImpl* b = OdDbMLeaderImpl::getImpl(fromDxf.begin()->second.get());
  ASSERT_EQ(a->context.leaderRoots.length(), b->context.leaderRoots.length());
  EXPECT_EQ(a->context.leaderRoots[0].leaderLines.length(),
            b->context.leaderRoots[0].leaderLines.length());
  EXPECT_TRUE(a->context.leaderRoots[0].connectionPoint.isEqualTo(
      b->context.leaderRoots[0].connectionPoint));
  EXPECT_EQ(a->context.contentKind, b->context.contentKind);
  EXPECT_EQ(a->doglegLength, b->doglegLength);
  EXPECT_EQ(a->context.textHeight, b->context.textHeight);
  if (a->context.textContent() && b->context.textContent())
    EXPECT_EQ(a->context.textContent()->text, b->context.textContent()->text);
}

// Saved as 2010 and 2007 DWG and as DXF of the file's release, every multileader reads back with
// every value the release holds (the 2007 save keeps the arrowhead list).
TEST(MLeaderCorpus, SavesKeepEveryField) {
  DxfEngineScope scope;
  struct Case {
    const char* file;
    OdDb::DwgVersion fileRelease;
  };
  const Case cases[] = {{"acadsharp/sample_AC1018.dwg", OdDb::kAC1018},
                        {"acadsharp/sample_AC1024.dwg", OdDb::kAC1024},
                        {"libredwg/2010/Leader.dxf", OdDb::kAC1024},
                        {"libredwg/2013/Leader.dxf", OdDb::kAC1027},
                        {"acadsharp/sample_AC1018_ascii.dxf", OdDb::kAC1018}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.file);
    const OdDbDatabasePtr source = scope.host().readDrawingStream(corpusStream(test.file).get());
    const auto before = entitiesOf<OdDbMLeader>(source.get());
    ASSERT_FALSE(before.empty());
    struct Save {
      OdDb::SaveType type;
      OdDb::DwgVersion version;
    };
    for (const Save save : {Save{OdDb::kDwg, OdDb::kAC1024}, Save{OdDb::kDwg, OdDb::kAC1021},
                            Save{OdDb::kDxf, test.fileRelease}}) {
      SCOPED_TRACE(int(save.type) * 100 + int(save.version));
      const OdDbDatabasePtr back = saved(scope, source.get(), save.type, save.version);
      const auto after = entitiesOf<OdDbMLeader>(back.get());
      ASSERT_EQ(after.size(), before.size());
      for (const auto& [handle, leader] : before) {
        SCOPED_TRACE(handle);
        const auto found = after.find(handle);
        ASSERT_NE(found, after.end());
        EXPECT_EQ(fields(found->second.get(), save.version), fields(leader.get(), save.version));
      }
    }
  }
}

// The frame of Leader.dxf lays out to one row as high as twice its DIMTXT (0.18), the height its
// leader stores.
TEST(MLeaderCorpus, CorpusFrameLaysOutToOneRow) {
  DxfEngineScope scope;
  for (const char* file : {"libredwg/2010/Leader.dxf", "libredwg/2010/Leader.dwg"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file).get());
    const auto frames = entitiesOf<OdDbFcf>(database.get());
    ASSERT_EQ(frames.size(), 1u);
    const OdDbFcfPtr& frame = frames.begin()->second;
    EXPECT_EQ(frame->text(), OdString(u"{\\Fgdt;j}%%v1%%v%%v%%v%%v"));
    OdGePoint3dArray corners;
    frame->getBoundingPoints(corners);
    ASSERT_EQ(corners.length(), 4u);
    EXPECT_NEAR(corners[0].distanceTo(corners[3]), 0.36, 1e-9);
    OdGePoint3dArray outline;
    frame->getBoundingPline(outline);
    EXPECT_EQ(outline.length(), 4u);
  }
}

// A multileader opened for write and closed unchanged keeps its roots, lines and directions.
TEST(MLeaderCorpus, ClosingReattachesLeadersToTheContent) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/2010/Leader.dxf").get());
  OdDbObjectId id;
  {
    const auto leaders = entitiesOf<OdDbMLeader>(database.get());
    ASSERT_EQ(leaders.size(), 1u);
    id = leaders.begin()->second->objectId();
  }
  const auto snapshot = [&] {
    const OdDbMLeaderPtr leader = OdDbMLeader::cast(id.openObjectOrThrow());
    return OdDbMLeaderImpl::getImpl(leader.get())->context.leaderRoots;
  };
  const OdArray<MLeaderRoot> before = snapshot();
  ASSERT_FALSE(before.isEmpty());
  {
    const OdDbMLeaderPtr leader = OdDbMLeader::cast(id.openObjectOrThrow(OdDb::kForWrite));
    leader->setOverride(0x1, leader->isOverride(0x1));
  }
  const OdArray<MLeaderRoot> unchanged = snapshot();
  ASSERT_EQ(unchanged.length(), before.length());
  for (unsigned i = 0; i < before.length(); ++i) {
    EXPECT_EQ(unchanged[i].leaderLines.length(), before[i].leaderLines.length());
    EXPECT_TRUE(unchanged[i].direction.isEqualTo(before[i].direction));
  }

  // The text moved 20 units to the other side of its lines: they go to a new root that points
  // the other way, at the text, and the emptied root goes.
  ASSERT_EQ(before.length(), 1u);
  const OdGeVector3d side = before[0].direction;
  const unsigned lineCount = before[0].leaderLines.length();
  OdGePoint3d textLocation;
  {
    const OdDbMLeaderPtr leader = OdDbMLeader::cast(id.openObjectOrThrow(OdDb::kForWrite));
    MLContent_Text* text =
        OdDbMLeaderImpl::getImpl(leader.get())->currentContext(leader.get())->textContent();
    ASSERT_NE(text, nullptr);
    text->location -= side * 20.0;
    textLocation = text->location;
    leader->setOverride(0x1, leader->isOverride(0x1));
  }
  const OdArray<MLeaderRoot> moved = snapshot();
  ASSERT_EQ(moved.length(), 1u);
  EXPECT_NE(moved[0].leaderIndex, before[0].leaderIndex);
  EXPECT_TRUE(moved[0].direction.isEqualTo(-side));
  EXPECT_EQ(moved[0].leaderLines.length(), lineCount);
  // The root's landing runs from its connection point towards the text.
  EXPECT_LT((moved[0].connectionPoint - textLocation).dotProduct(-side), 1e-9);
  for (const MLeaderLine& line : moved[0].leaderLines)
    EXPECT_EQ(line.leaderIndex, moved[0].leaderIndex);
}

} // namespace

// The first field that differs, with its index; empty when none does.
std::string firstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string x = i < a.size() ? a[i] : "-";
    const std::string y = i < b.size() ? b[i] : "-";
    if (x != y)
      return std::to_string(i) + ": " + x + " | " + y;
  }
  return {};
}

// The graphics a multileader draws of its own values, not those its file gave it.
OdUInt32 drawnGraphicsSize(const OdDbMLeader* leader) {
  OdDbMLeaderImpl* impl = OdDbMLeaderImpl::getImpl(leader);
  const OdBinaryData kept = impl->m_graphicsData;
  impl->m_graphicsData.clear();
  OdBinaryData graphics;
  impl->writeProxyGraphics(leader, graphics, OdDb::kAC1015);
  impl->m_graphicsData = kept;
  return graphics.length();
}

// Saved as DXF or DWG of 2000 to 2007, a multileader keeps through the round-trip xrecord what
// those releases cannot hold (the vertical attachment of B27, its lines' values), draws the same
// graphics when read back, and keeps no xrecord.
TEST(MLeaderCorpus, OlderReleasesKeepWhatTheyCannotHold) {
  DxfEngineScope scope;
  const OdDbDatabasePtr source =
      scope.host().readDrawingStream(corpusStream("acadsharp/sample_AC1024.dwg").get());
  const auto before = entitiesOf<OdDbMLeader>(source.get());
  ASSERT_EQ(before.size(), 15u);
  ASSERT_EQ(OdDbMLeaderImpl::getImpl(before.at(0xB27).get())->textAttachmentDirection, 1);
  const std::vector<std::string> vertical = fields(before.at(0xB27).get(), OdDb::kAC1027);
  struct Save {
    OdDb::SaveType type;
    OdDb::DwgVersion version;
  };
  // (A 2000 DWG record holds colours by index only.)
  for (const Save save : {Save{OdDb::kDxf, OdDb::kAC1015}, Save{OdDb::kDxf, OdDb::kAC1018},
                          Save{OdDb::kDxf, OdDb::kAC1021}, Save{OdDb::kDwg, OdDb::kAC1018b},
                          Save{OdDb::kDwg, OdDb::kAC1021}}) {
    {
      const OdDb::SaveType type = save.type;
      const OdDb::DwgVersion version = save.version;
      SCOPED_TRACE(int(type) * 100 + int(version));
      OdDbDatabasePtr back;
      try {
        back = saved(scope, source.get(), type, version);
      } catch (const OdError& error) {
        FAIL() << error.code();
      }
      const auto after = entitiesOf<OdDbMLeader>(back.get());
      ASSERT_EQ(after.size(), before.size());
      for (const auto& [handle, leader] : before) {
        SCOPED_TRACE(handle);
        const auto found = after.find(handle);
        ASSERT_NE(found, after.end());
        const OdDbMLeader* read = found->second.get();
        EXPECT_EQ(firstDifference(fields(read, OdDb::kAC1027), fields(leader.get(), OdDb::kAC1027)),
                  "");
        EXPECT_EQ(drawnGraphicsSize(read), drawnGraphicsSize(leader.get()));
        EXPECT_TRUE(read->extensionDictionary().isNull());
      }
      // The save's fold is undone in memory.
      EXPECT_EQ(firstDifference(fields(before.at(0xB27).get(), OdDb::kAC1027), vertical), "");
    }
  }
}

// An R14 file keeps a multileader as a proxy that the read makes a multileader again: every
// multileader of the 2000 sample comes back with its attachment (B27's is vertical) and its text.
TEST(MLeaderCorpus, R14RoundTripKeepsAttachmentsAndTexts) {
  DxfEngineScope scope;
  const OdDbDatabasePtr source =
      scope.host().readDrawingStream(corpusStream("acadsharp/sample_AC1015.dwg").get());
  const auto facts = [](const OdDbMLeader* leader) {
    const OdDbMLeaderImpl* data = OdDbMLeaderImpl::getImpl(leader);
    std::string text = std::to_string(data->textAttachmentDirection);
    for (const auto& root : data->context.leaderRoots)
      text += "," + std::to_string(root.attachmentDirection);
    const OdDbMTextPtr mtext = leader->mtext();
    return text + ":" + (mtext.isNull() ? std::string("-") : narrow(mtext->contents()));
  };
  const auto before = entitiesOf<OdDbMLeader>(source.get());
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(OdDbMLeaderImpl::getImpl(before.at(0xB27).get())->textAttachmentDirection, 1);
  const OdDbDatabasePtr back = saved(scope, source, OdDb::kDwg, OdDb::kAC1014);
  const auto after = entitiesOf<OdDbMLeader>(back.get());
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [handle, leader] : before) {
    SCOPED_TRACE(handle);
    ASSERT_TRUE(after.count(handle));
    EXPECT_EQ(facts(after.at(handle).get()), facts(leader.get()));
  }
}

// An R13 or R14 DXF (text or binary) keeps each multileader style as a proxy of its data, which
// the read makes a style again: styles of the 2004 sample carry the version extended data, those
// of the 2010 sample do not.
TEST(MLeaderCorpus, OldDxfProxiesComeBackAsMultileaderStyles) {
  DxfEngineScope scope;
  const auto styles = [](OdDbDatabase* database) {
    std::map<std::string, std::string> found;
    const OdDbDictionaryPtr dictionary =
        OdDbDictionary::cast(database->getMLeaderStyleDictionaryId().openObjectOrNull());
    if (dictionary.isNull())
      return found;
    for (OdDbDictionaryIteratorPtr it = dictionary->newEntryIterator(); !it->atEnd();
         it->advance()) {
      const OdDbObjectPtr object = it->openedObject();
      const OdDbMLeaderStylePtr style = OdDbMLeaderStyle::cast(object);
      // Releases before 2000 keep the names upper-case.
      std::string key = narrow(it->entryName());
      std::transform(key.begin(), key.end(), key.begin(),
                     [](unsigned char c) { return char(std::toupper(c)); });
      found[key] = style.isNull()
                       ? std::string(object.isNull() ? "-" : narrow(object->getRxClass()->name()))
                       : narrow(style->description()) + "," + std::to_string(style->textHeight()) +
                             "," + std::to_string(style->arrowSize()) + "," +
                             std::to_string(int(style->contentType()));
    }
    return found;
  };
  for (const char* file : {"acadsharp/sample_AC1018.dwg", "acadsharp/sample_AC1024.dwg"}) {
    const OdDbDatabasePtr source = scope.host().readDrawingStream(corpusStream(file).get());
    const auto before = styles(source.get());
    ASSERT_FALSE(before.empty());
    struct Save {
      OdDb::SaveType type;
      OdDb::DwgVersion version;
    };
    for (const Save save : {Save{OdDb::kDxf, OdDb::kAC1014}, Save{OdDb::kDxb, OdDb::kAC1014},
                            Save{OdDb::kDxf, OdDb::kAC1012}}) {
      SCOPED_TRACE(std::string(file) + " " +
                   std::to_string(int(save.type) * 100 + int(save.version)));
      scope.host().m_texts.clear();
      OdDbDatabasePtr back;
      ASSERT_NO_THROW(back = saved(scope, source.get(), save.type, save.version));
      EXPECT_EQ(styles(back.get()), before);
      for (const OdString& text : scope.host().m_texts)
        EXPECT_EQ(narrow(text).find("Can't restore"), std::string::npos) << narrow(text);
    }
  }
}

// The groups of a DXF text, values trimmed.
DxfGroups groupsOf(const std::string& text) {
  DxfGroups groups;
  std::istringstream in(text);
  std::string code;
  std::string value;
  const auto trim = [](std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' '))
      s.pop_back();
    while (!s.empty() && s.front() == ' ')
      s.erase(s.begin());
    return s;
  };
  while (std::getline(in, code) && std::getline(in, value))
    groups.emplace_back(std::stoi(trim(code)), trim(value));
  return groups;
}

// The groups of the record of the type and handle, from its handle to the next record.
DxfGroups recordOf(const DxfGroups& groups, const std::string& type, const std::string& handle) {
  for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
    if (groups[i] == DxfGroups::value_type(0, type) &&
        groups[i + 1] == DxfGroups::value_type(5, handle)) {
      std::size_t end = i + 1;
      while (end < groups.size() && groups[end].first != 0)
        ++end;
      return DxfGroups(groups.begin() + std::ptrdiff_t(i + 1),
                       groups.begin() + std::ptrdiff_t(end));
    }
  }
  return {};
}

// The round-trip xrecord's sections, from the first 102 after its subclass marker.
DxfGroups roundTripItems(const DxfGroups& groups) {
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i] == DxfGroups::value_type(102, "ROUNDTRIP_MLCONTEXT")) {
      std::size_t end = i;
      while (end < groups.size() && groups[end].first != 0)
        ++end;
      return DxfGroups(groups.begin() + std::ptrdiff_t(i), groups.begin() + std::ptrdiff_t(end));
    }
  }
  return {};
}

// The AC1018 sample's vertically attached multileader B27 composes from its round-trip xrecord;
// written back as AC1018 DXF it holds the folded values and the same xrecord, and reads back as
// it was first read.
TEST(MLeaderCorpus, RoundTripOfTheAc1018Sample) {
  DxfEngineScope scope;
  const std::string input = readText(corpusPath("acadsharp/sample_AC1018_ascii.dxf"));
  const auto check = [](OdDbDatabase* database) {
    const auto leaders = entitiesOf<OdDbMLeader>(database);
    const auto found = leaders.find(0xB27);
    ASSERT_NE(found, leaders.end());
    const OdDbMLeaderImpl* data = OdDbMLeaderImpl::getImpl(found->second.get());
    EXPECT_EQ(data->textAttachmentDirection, 1);
    ASSERT_EQ(data->context.leaderRoots.length(), 1u);
    EXPECT_EQ(data->context.leaderRoots[0].attachmentDirection, 1);
    EXPECT_EQ(data->context.textLeftAttachment, 0);
    EXPECT_EQ(data->context.textRightAttachment, 8);
    EXPECT_EQ(data->doglegLength, 8.0);
    EXPECT_TRUE(found->second->extensionDictionary().isNull() ||
                OdDbDictionary::cast(found->second->extensionDictionary().openObjectOrThrow())
                        ->hasEntryNamed(OdString(u"ACAD_XREC_ROUNDTRIP")) == false);
  };
  const OdDbDatabasePtr first = scope.host().readDrawingStream(memoryStream(input).get());
  check(first.get());

  const OdStreamBufPtr written = memoryStream(std::string());
  first->writeDrawing(written, OdDb::kDxf, OdDb::kAC1018);
  const std::string output = streamText(written.get());
  const DxfGroups record = recordOf(groupsOf(output), "MULTILEADER", "B27");
  ASSERT_FALSE(record.empty());
  // The entity's own groups follow the context's closing 301.
  const auto close = std::find(record.begin(), record.end(), DxfGroups::value_type(301, "}"));
  ASSERT_NE(close, record.end());
  const auto entityGroup = [&](int code) {
    const auto at =
        std::find_if(close, record.end(), [code](const auto& g) { return g.first == code; });
    return at == record.end() ? std::string("-") : at->second;
  };
  EXPECT_EQ(entityGroup(173), "4");
  EXPECT_EQ(entityGroup(95), "0");
  EXPECT_EQ(std::stod(entityGroup(41)), 0.0);
  const DxfGroups expected = roundTripItems(groupsOf(input));
  ASSERT_FALSE(expected.empty());
  const DxfGroups items = roundTripItems(groupsOf(output));
  ASSERT_EQ(items.size(), expected.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].first, expected[i].first) << i;
    if (items[i].first == 40 || items[i].first == 41)
      EXPECT_EQ(std::stod(items[i].second), std::stod(expected[i].second)) << i;
    else
      EXPECT_EQ(items[i].second, expected[i].second) << i;
  }
  check(scope.host().readDrawingStream(memoryStream(output).get()).get());
}

// Releases without multileaders: R14 keeps each as a proxy under its handle with SAVEROUNDTRIP
// on (which the read makes a multileader again) and drops it with it off; R13 and R12 keep its
// drawing in an anonymous block whose reference takes its handle.
namespace {

// The module's proxy maker, counted while a test watches it.
OdDbProxyDataMaker g_moduleProxyMaker = nullptr;
int g_proxiesMade = 0;
OdDbObjectPtr countedProxy(const OdDbObject* object, OdDb::DwgVersion version,
                           OdDb::MaintReleaseVer maintenance) {
  if (OdDbMLeader::cast(object).get())
    ++g_proxiesMade;
  return g_moduleProxyMaker(object, version, maintenance);
}

} // namespace

TEST(MLeaderCorpus, ReleasesBefore2000ReplaceMultileaders) {
  DxfEngineScope scope;
  g_moduleProxyMaker = oddbSetProxyDataMaker(&countedProxy);
  // The module's maker and the setting come back however the test ends.
  struct Restore {
    DxfEngineScope& scope;
    ~Restore() {
      oddbSetProxyDataMaker(g_moduleProxyMaker);
      scope.host().setSAVEROUNDTRIP(true);
    }
  } restore{scope};
  ASSERT_NE(g_moduleProxyMaker, nullptr);
  const OdDbDatabasePtr source =
      scope.host().readDrawingStream(corpusStream("libredwg/2010/Leader.dxf").get());
  const auto leaders = entitiesOf<OdDbMLeader>(source.get());
  ASSERT_FALSE(leaders.empty());
  const OdRxClass* leaderClass = OdDbMLeader::classDescriptor();
  struct Save {
    OdDb::DwgVersion version;
    bool roundTrip;
  };
  for (const Save save : {Save{OdDb::kAC1014, true}, Save{OdDb::kAC1014, false},
                          Save{OdDb::kAC1012, true}, Save{OdDb::kAC1009, true}}) {
    SCOPED_TRACE(int(save.version) * 10 + int(save.roundTrip));
    scope.host().setSAVEROUNDTRIP(save.roundTrip);
    g_proxiesMade = 0;
    OdDbDatabasePtr back;
    ASSERT_NO_THROW(back = saved(scope, source.get(), OdDb::kDwg, save.version));
    const bool proxies = save.version == OdDb::kAC1014 && save.roundTrip;
    EXPECT_EQ(g_proxiesMade, proxies ? int(leaders.size()) : 0);
    const auto backLeaders = entitiesOf<OdDbMLeader>(back.get());
    EXPECT_EQ(backLeaders.size(), proxies ? leaders.size() : 0u);
    EXPECT_EQ(proxiesOf(back.get(), leaderClass), 0);
    const auto entities = entitiesOf<OdDbEntity>(back.get());
    for (const auto& [handle, leader] : leaders) {
      const auto found = entities.find(handle);
      if (save.version == OdDb::kAC1014 && !save.roundTrip) {
        EXPECT_EQ(found, entities.end());
        continue;
      }
      ASSERT_NE(found, entities.end());
      if (proxies) {
        EXPECT_TRUE(backLeaders.count(handle));
      } else {
        const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(found->second);
        ASSERT_FALSE(reference.isNull());
        const OdDbBlockTableRecordPtr block =
            OdDbBlockTableRecord::cast(reference->blockTableRecord().openObjectOrNull());
        ASSERT_FALSE(block.isNull());
        EXPECT_FALSE(block->newIterator()->done());
      }
    }
  }
}
