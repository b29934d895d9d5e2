#pragma once
// The shared fixture of the tests on drawings written by other programs: the engine of
// lumdex-render with "TD_DynBlocks" in its module table for the life of a test suite, reading and
// writing drawings, the dynamic-block objects of a drawing and the ink of a picture. The
// dynamic-block DXF files are of a release the readers refuse; they are read through copies whose
// $ACADVER says AC1027 (their objects have the same groups in both).

#include "modules/dynblocks/graph/OdDbEvalGraph.h"
#include "modules/dynblocks/reference/OdDbDynBlockReference.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/services/ExHostAppServices.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "geometry/values/OdGeExtents3d.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxStaticModuleTable.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace dynblocks_corpus {

struct QuietHost : ExHostAppServices {
  OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
};

std::string narrow(const OdString& text);
// The path of a corpus file.
std::string corpus(const std::string& file);
std::string readBytes(const std::string& path);
// A copy of a dynamic-block DXF file whose release reads AC1027.
std::string relabelled(const std::string& file);
// A path in the test's scratch folder for a file derived from another (named after its base
// name and the suffix).
std::string scratchCopy(const std::string& source, const std::string& suffix);

// The class an object is of, or stands for: "proxy:" and the class of a proxy.
std::string classOf(const OdDbObject* object);
// Every object of the drawing that is of, or stands for, a class of the dynamic blocks (the graph,
// the parameters, grips, actions, grip expressions, properties tables and proxy nodes): its class
// as classOf names it, by handle.
std::map<OdUInt64, std::string> dynamicBlockObjects(OdDbDatabase* database);
// The graphs of the block records, by the handle of their record.
std::map<OdUInt64, OdDbEvalGraphPtr> graphsOf(OdDbDatabase* database);

void writeDrawing(OdDbDatabase* database, const std::string& path, OdDb::SaveType type,
                  OdDb::DwgVersion version);

// The block references of model space, in order, and the references of dynamic blocks among them.
std::vector<OdDbObjectId> modelReferences(OdDbDatabase* database);
std::vector<OdDbObjectId> dynamicReferences(OdDbDatabase* database);
// The block a reference shows.
OdDbObjectId blockOf(const OdDbObjectId& referenceId);
// The extents of every entity of the reference's block, in block order.
std::vector<OdGeExtents3d> entityExtents(const OdDbObjectId& referenceId);
// The reference's properties; the one of that name (null when there is none); its value as a real
// (-1 for none) or a text ("null" for none).
OdDbDynBlockReferencePropertyArray propertiesOf(const OdDbObjectId& referenceId);
OdDbDynBlockReferencePropertyPtr propertyNamed(const OdDbObjectId& referenceId, const char* name);
double realValue(const OdDbObjectId& referenceId, const char* name);
std::string textValue(const OdDbObjectId& referenceId, const char* name);

// Whether a non-black pixel lies within two pixels of the point (x right, y down).
bool inkNear(const ExRenderedImage& image, double x, double y);

class DynBlocksCorpus : public ::testing::Test {
protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override { setModuleLoaded(true); }

  static void setModuleLoaded(bool loaded);
  OdDbDatabasePtr read(const std::string& path);

  static inline ExRenderEngineScope* s_engine = nullptr;
  static inline std::vector<OdRxStaticModuleEntry> s_modules;
  OdStaticRxObject<QuietHost> host;
};

} // namespace dynblocks_corpus
