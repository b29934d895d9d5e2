/*
 * Tests the topology entities from body to vertex in three ways: as records read and written
 * across format versions, as objects linked in memory, and through the cursor-based walks of the
 * Brep interfaces. BuiltFace supplies a small linked model for the in-memory tests, and walk()
 * collects what a step operation visits so that it can be compared with a list. The later tests
 * bend the next and partner links into rings that miss their first element, or leave them open, to
 * check that searches still end. Subentity numbers depend on the file's lists, so these must be
 * rebuilt before they are queried.
 */
#include "modeler/acis/topology/Body.h"
#include "modeler/acis/topology/Coedge.h"
#include "modeler/acis/topology/Edge.h"
#include "modeler/acis/topology/Face.h"
#include "modeler/acis/topology/Loop.h"
#include "modeler/acis/topology/Lump.h"
#include "modeler/acis/topology/Shell.h"
#include "modeler/acis/topology/Wire.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/entities/EntityFactory.h"
#include "modeler/acis/entities/UnknownEntity.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/streams/AUXStreamBufODIn.h"
#include "modeler/acis/streams/AUXStreamBufODOut.h"
#include "modeler/acis/streams/AUXStreamInTextOD.h"
#include "modeler/acis/streams/AUXStreamOutTextOD.h"
#include "modeler/acis/testsupport/AcisCorpus.h"
#include "modeler/acis/testsupport/AcisTestStreams.h"

#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/streams/MemoryStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace ACIS;
using acistest::abExceptionCode;
using acistest::bytesOf;
using acistest::readModel;
using acistest::streamOf;
using acistest::writeModel;

// A wire body of the program's own version-400 templates.
const char* const kWireBody = "400 11 1 0 \r\n"
                              "4 test 4 ACIS 0 \r\n"
                              "1 9.9999999999999995e-007 1e-010 \r\n"
                              "body $-1 $1 $-1 $-1 #\r\n"
                              "lump $-1 $-1 $2 $0 #\r\n"
                              "shell $-1 $-1 $-1 $-1 $3 $1 #\r\n"
                              "wire $-1 $-1 $4 $2 $-1 out #\r\n"
                              "coedge $-1 $4 $4 $-1 $5 forward $3 $-1 #\r\n"
                              "edge $-1 $6 $7 $4 $8 forward #\r\n"
                              "vertex $-1 $5 $9 #\r\n"
                              "vertex $-1 $5 $10 #\r\n"
                              "straight-curve $-1 0 0 0 1 0 0 I I #\r\n"
                              "point $-1 0 0 0 #\r\n"
                              "point $-1 1 0 0 #\r\n"
                              "End-of-ACIS-data \r\n";

// Records are numbered from 0 in the order of the template, so body is 0, the wire 3, the coedge 4
// and the edge 5. The pointer checks below follow these numbers.
TEST(AcisTopology, TemplateRecordsReadAndWriteUnchanged) {
  File file;
  ASSERT_TRUE(readModel(file, kWireBody, /*oneBody=*/true));
  const acistest::PinnedClock clock;
  // The comparison goes by tokens, not by a plain string comparison of the two models.
  EXPECT_TRUE(acistest::satTokenEqual(kWireBody, writeModel(file, 400)));

  Body* body = file.firstBody();
  ASSERT_NE(body, nullptr);
  Shell* shell = body->lump()->shell();
  ASSERT_NE(shell, nullptr);
  Wire* wire = shell->wire();
  ASSERT_NE(wire, nullptr);
  Coedge* coedge = wire->coedge();
  ASSERT_NE(coedge, nullptr);
  // The owner index names a wire: the coedge belongs to no loop.
  EXPECT_EQ(coedge->wire(), wire);
  EXPECT_EQ(coedge->loop(), nullptr);
  EXPECT_EQ(coedge->getLoop(), nullptr);
  // The record names itself as next and previous ($4 $4), so a single coedge forms a ring of one.
  EXPECT_EQ(coedge->next(), coedge);
  Edge* edge = coedge->edge();
  ASSERT_NE(edge, nullptr);
  EXPECT_EQ(edge->coedge(), coedge);
  // The wire's edge and its two vertices are numbered.
  EXPECT_EQ(file.edgeList().size(), 1u);
  EXPECT_EQ(file.vertexList().size(), 2u);
  ASSERT_NE(edge->getVertex1(), nullptr);
  OdGePoint3d end;
  edge->getVertex2()->getPoint(end);
  // The edge's second vertex is record 7, which refers to point 10 at (1, 0, 0).
  EXPECT_EQ(end, OdGePoint3d(1, 0, 0));
  OdGeMatrix3d matrix;
  // The body's transform reference is $-1, so there is no matrix to deliver and the call returns
  // false.
  EXPECT_FALSE(body->getTransformation(matrix));
}

// Every row is read at one version and written at another or the same one. A field the target
// version lacks must vanish, and one the source version lacked must appear with its default.
TEST(AcisTopology, FieldsFollowTheirVersionGates) {
  struct Row {
    const char* what;
    OdInt32 readVersion;
    const char* record;
    OdInt32 writeVersion;
    const char* written;
  };
  // For example, sense 1 read at 201 becomes "reversed" at 202. An edge read at 400 has no
  // parameters or convexity, so 700 writes 0, 0 and "unknown" for them.
  const Row rows[] = {
      {"coedge sense a long up to 201", 201, "coedge $-1 $0 $0 $-1 $-1 1 $-1 $-1 ", 201,
       "coedge $-1 $0 $0 $-1 $-1 1 $-1 $-1 "},
      {"coedge sense a logical from 202", 201, "coedge $-1 $0 $0 $-1 $-1 1 $-1 $-1 ", 202,
       "coedge $-1 $0 $0 $-1 $-1 reversed $-1 $-1 "},
      {"coedge extra long from 21800", 21800, "coedge $-1 -1 $-1 $0 $0 $-1 $-1 forward $-1 5 $-1 ",
       21800, "coedge $-1 -1 $-1 $0 $0 $-1 $-1 forward $-1 5 $-1 "},
      {"coedge extra long dropped below 21800", 21800,
       "coedge $-1 -1 $-1 $0 $0 $-1 $-1 forward $-1 5 $-1 ", 21700,
       "coedge $-1 -1 $-1 $0 $0 $-1 $-1 forward $-1 $-1 "},
      {"face without sidedness below 105", 104, "face $-1 $-1 $-1 $-1 $-1 $-1 0 ", 104,
       "face $-1 $-1 $-1 $-1 $-1 $-1 0 "},
      {"single-sided face", 700, "face $-1 -1 $-1 $-1 $-1 $-1 $-1 $-1 forward single ", 700,
       "face $-1 -1 $-1 $-1 $-1 $-1 $-1 $-1 forward single "},
      {"double-sided face inside a solid keeps in", 700,
       "face $-1 -1 $-1 $-1 $-1 $-1 $-1 $-1 reversed double in ", 700,
       "face $-1 -1 $-1 $-1 $-1 $-1 $-1 $-1 reversed double in "},
      {"shell wire only above 106", 107, "shell $-1 $-1 $-1 $-1 $-1 $-1 ", 106,
       "shell $-1 $-1 $-1 $-1 $-1 "},
      {"wire subshell and containment above 106", 107, "wire $-1 $-1 $-1 $-1 $-1 in ", 106,
       "wire $-1 $-1 $-1 $-1 "},
      {"edge parameters and convexity from 500", 400, "edge $-1 $-1 $-1 $-1 $-1 forward ", 700,
       "edge $-1 -1 $-1 $-1 0 $-1 0 $-1 $-1 forward @7 unknown "},
      {"edge parameters as read", 20800,
       "edge $-1 -1 $-1 $-1 -3.14 $-1 3.14 $-1 $-1 reversed @7 tangent ", 20800,
       "edge $-1 -1 $-1 $-1 -3.1400000000000001 $-1 3.1400000000000001 $-1 $-1 reversed @7 "
       "tangent "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    File file;
    // The rows leave out the closing "#", which is added here for reading and again below, with
    // the line end, for the expected text.
    ENTITY* record = acistest::readSatRecord(file, std::string(row.record) + "#", row.readVersion);
    ASSERT_NE(record, nullptr);
    // No part may be left over as unrecognised; otherwise a misread field could be carried along
    // and still come out looking right.
    EXPECT_EQ(record->unrecognisedPart(), nullptr);
    EXPECT_EQ(acistest::satRecord(record, row.writeVersion), std::string(row.written) + "#\r\n");
  }
}

// A square face: one loop of three coedges on three edges, in a shell, lump and body built in
// memory, and a second coedge on the first edge.
struct BuiltFace {
  File file;
  Edge* edges[3];
  Coedge* coedges[3];
  Coedge* partner;
  Loop* loop;
  Face* face;
  Shell* shell;
  Lump* lump;
  Body* body;

  // Built from the bottom up, because the constructors take the finished lower level: coedges need
  // their edge, the loop its coedges, the face its loop, and so on to the lump. The body is made
  // from the file and receives its lump afterwards.
  BuiltFace() {
    // The loop variable is a reference to the pointer, so the new edges are stored in the array
    // itself.
    for (Edge*& edge : edges)
      edge = new Edge(&file);
    // The second argument is the reversed sense: coedges 0 and 1 run forward on their edges and
    // coedge 2 runs against its edge.
    coedges[0] = new Coedge(edges[0], false);
    coedges[1] = new Coedge(edges[1], false);
    coedges[2] = new Coedge(edges[2], true);
    loop = new Loop(coedges, 3);
    face = new Face(loop, nullptr);
    shell = new Shell(face);
    lump = new Lump(shell);
    body = new Body(&file);
    body->setLump(lump);
    // Made after coedges[0], which stays first on the edge; the walk from edges[0] below expects
    // that order. It is not among the coedges given to the loop.
    partner = new Coedge(edges[0], true);
  }
};

TEST(AcisTopology, BuiltTopologyIsLinked) {
  BuiltFace built;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Indices wrap modulo 3: for i = 0 the next coedge is 1 and the previous is (0 + 2) % 3 = 2.
    EXPECT_EQ(built.coedges[i]->next(), built.coedges[(i + 1) % 3]);
    EXPECT_EQ(built.coedges[i]->previous(), built.coedges[(i + 2) % 3]);
    EXPECT_EQ(built.coedges[i]->loop(), built.loop);
    EXPECT_EQ(built.coedges[i]->edge(), built.edges[i]);
  }
  EXPECT_EQ(built.loop->face(), built.face);
  EXPECT_EQ(built.face->shell(), built.shell);
  EXPECT_EQ(built.shell->lump(), built.lump);
  EXPECT_EQ(built.lump->body(), built.body);
  EXPECT_TRUE(built.face->isDoubleSided());
  EXPECT_FALSE(built.face->isReversed());
  // The second coedge joined the first edge's partner ring.
  EXPECT_EQ(built.coedges[0]->partner(), built.partner);
  EXPECT_EQ(built.partner->partner(), built.coedges[0]);
  // The count includes the edge's first coedge, so an edge used once gives 1, not 0.
  EXPECT_EQ(built.edges[0]->partnerCount(), 2);
  EXPECT_EQ(built.edges[1]->partnerCount(), 1);
  EXPECT_STREQ(built.edges[0]->convexity().chars(), "unknown");

  // A built face is written "double out".
  EXPECT_NE(acistest::satRecord(built.face, 700).find("forward double out #"), std::string::npos);
  // Links set twice, and records without a file, are refused.
  EXPECT_EQ(abExceptionCode([&] { built.loop->setFace(built.face); }), ABException::kUnresolved);
  // The loop received its coedges in the constructor, so even the coedge it already starts with is
  // refused.
  EXPECT_EQ(abExceptionCode([&] { built.loop->setCoedges(built.coedges[0]); }),
            ABException::kUnresolved);
  EXPECT_EQ(abExceptionCode([] { Face face(nullptr, nullptr); }), ABException::kCannotCreate);
  EXPECT_EQ(abExceptionCode([] { Coedge coedge(nullptr, false); }), ABException::kCannotCreate);
}

// The members a step operation gives from no start, then from the first, until it comes back.
template <class T, class Step>
std::vector<T*> walk(Step step, std::size_t limit = 10) {
  std::vector<T*> members;
  // The cursor lives outside the loop because the step keeps its position there from call to call.
  T* current = nullptr;
  T* first = step(nullptr, current);
  if (first == nullptr)
    return members;
  members.push_back(first);
  // Three things end the walk: null, the first member coming round again, or the limit. The limit
  // matters for a ring that never returns to its first member, which would otherwise keep the test
  // running forever.
  while (members.size() < limit) {
    T* next = step(first, current);
    if (next == nullptr || next == first)
      break;
    members.push_back(next);
  }
  return members;
}

TEST(AcisTopology, BrepInterfacesWalkTheModel) {
  BuiltFace built;
  using Coedges = std::vector<OdIBrCoedge*>;
  EXPECT_EQ(
      walk<OdIBrLoop>([&](OdIBrLoop* s, OdIBrLoop*& c) { return built.face->nextLoop(s, c); }),
      std::vector<OdIBrLoop*>{built.loop});
  // The extra parentheses around the expected list are needed: commas within braces would
  // otherwise split it into several macro arguments.
  EXPECT_EQ(walk<OdIBrCoedge>(
                [&](OdIBrCoedge* s, OdIBrCoedge*& c) { return built.loop->nextCoedge(s, c); }),
            (Coedges{built.coedges[0], built.coedges[1], built.coedges[2]}));
  EXPECT_EQ(walk<OdIBrCoedge>(
                [&](OdIBrCoedge* s, OdIBrCoedge*& c) { return built.edges[0]->nextCoedge(s, c); }),
            (Coedges{built.coedges[0], built.partner}));
  // The partner ring starts at the coedge asked.
  EXPECT_EQ(walk<OdIBrCoedge>(
                [&](OdIBrCoedge* s, OdIBrCoedge*& c) { return built.partner->nextPartner(s, c); }),
            (Coedges{built.partner, built.coedges[0]}));
  OdIBrCoedge* cursor = nullptr;
  // Coedge 1 has no partner, so the step returns null and leaves the cursor on the coedge it
  // started from.
  EXPECT_EQ(built.coedges[1]->nextPartner(built.coedges[1], cursor), nullptr);
  EXPECT_EQ(cursor, built.coedges[1]);
  EXPECT_EQ(
      walk<OdIBrFace>([&](OdIBrFace* s, OdIBrFace*& c) { return built.shell->nextFace(s, c); }),
      std::vector<OdIBrFace*>{built.face});
  EXPECT_EQ(built.shell->getComplex(), built.lump);
  EXPECT_EQ(built.face->getShell(), built.shell);
  EXPECT_EQ(built.loop->getFace(), built.face);
  EXPECT_EQ(built.coedges[2]->getEdge(), built.edges[2]);
  // The search goes from an edge back to the coedge that uses it within this loop.
  EXPECT_EQ(built.loop->coedgeOfEdge(built.edges[1]), built.coedges[1]);
  EXPECT_TRUE(built.loop->isCoedgeForward(built.coedges[1]));
  EXPECT_FALSE(built.loop->isCoedgeForward(built.coedges[2]));
  EXPECT_TRUE(built.coedges[0]->isEqualTo(built.coedges[0]));
  EXPECT_FALSE(built.coedges[0]->isEqualTo(built.coedges[1]));
  EXPECT_EQ(built.face->file(), &built.file);
  EXPECT_FALSE(built.face->queryFlagB());

  // Subentity numbers come with the file's lists.
  OdInt32 kind = -1;
  OdInt32 index = -1;
  // Nothing has numbered the face yet, so the query fails; the same call succeeds once the lists
  // exist.
  EXPECT_EQ(built.face->getSubentityId(kind, index), eUnrecoverableErrors);
  built.file.rebuildLists();
  EXPECT_EQ(built.face->getSubentityId(kind, index), eOk);
  // Faces are kind 1 and edges kind 2, and the index counts from 1, which gives the third edge
  // index 3.
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(built.edges[2]->getSubentityId(kind, index), eOk);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(index, 3);
  // A loop has no subentity number even after the lists are rebuilt.
  EXPECT_EQ(built.loop->getSubentityId(kind, index), eNotImplementedYet);

  File& file = built.file;
  // The reverse lookup uses the same numbers. Index 0 and an index past the end both give null, as
  // does kind 4 here, so callers must check the result.
  EXPECT_EQ(file.entityByListIndex(1, 0), nullptr);
  EXPECT_EQ(file.entityByListIndex(1, 1), built.face);
  EXPECT_EQ(file.entityByListIndex(1, 2), nullptr);
  EXPECT_EQ(file.entityByListIndex(2, 2), built.edges[1]);
  EXPECT_EQ(file.entityByListIndex(4, 1), nullptr);
  EXPECT_EQ(walk<OdIBrFace>([&](OdIBrFace* s, OdIBrFace*& c) { return file.nextFace(s, c); }),
            std::vector<OdIBrFace*>{built.face});
  EXPECT_EQ(walk<OdIBrEdge>([&](OdIBrEdge* s, OdIBrEdge*& c) { return file.nextEdge(s, c); }),
            (std::vector<OdIBrEdge*>{built.edges[0], built.edges[1], built.edges[2]}));
  // One body: the search from it comes back to it.
  OdIBrBrep* current = nullptr;
  EXPECT_EQ(file.nextBody(nullptr, current), built.body);
  // With a single body, the search reports its own start again instead of null, so a caller must
  // compare with the start to know when to stop.
  EXPECT_EQ(file.nextBody(built.body, current), built.body);
  EXPECT_EQ(current, built.body);
  // Two shells: from the second the search wraps to the first.
  Shell* second = new Shell(&file);
  // Linked after the lists were rebuilt, yet the file's shell search below finds its way between
  // both shells.
  built.shell->setNext(second);
  OdIBrShell* shellCursor = nullptr;
  EXPECT_EQ(file.nextShell(second, shellCursor), built.shell);
  EXPECT_EQ(
      walk<OdIBrShell>([&](OdIBrShell* s, OdIBrShell*& c) { return built.lump->nextShell(s, c); }),
      (std::vector<OdIBrShell*>{built.shell, second}));
}

// The start coedge is the first member that lies on the closed part of the chain, not necessarily
// the one handed to setCoedges().
TEST(AcisTopology, LoopStartCoedgeIsTheFirstOnTheRing) {
  File file;
  Coedge* chain[4];
  for (Coedge*& coedge : chain)
    coedge = new Coedge(&file);
  // 0 leads into the ring 1 -> 2 -> 3 -> 1, which does not hold it.
  chain[0]->setNext(chain[1]);
  chain[1]->setNext(chain[2]);
  chain[2]->setNext(chain[3]);
  // Closing on chain[1] instead of chain[0] is what leaves the lead-in element outside the ring.
  chain[3]->setNext(chain[1]);
  Loop* loop = new Loop(&file);
  loop->setCoedges(chain[0]);
  EXPECT_EQ(loop->startCoedge(), chain[1]);
  // The lead-in coedge gets the loop as owner too, although the walk over the ring does not report
  // it.
  for (Coedge* coedge : chain)
    EXPECT_EQ(coedge->loop(), loop);
  EXPECT_EQ(
      walk<OdIBrCoedge>([&](OdIBrCoedge* s, OdIBrCoedge*& c) { return loop->nextCoedge(s, c); }),
      (std::vector<OdIBrCoedge*>{chain[1], chain[2], chain[3]}));
  // An open chain has no start coedge.
  Coedge* open[2] = {new Coedge(&file), new Coedge(&file)};
  open[0]->setNext(open[1]);
  Loop* openLoop = new Loop(&file);
  openLoop->setCoedges(open[0]);
  // Two coedges linked one way never come back, so there is no ring: the start is null and the
  // walk yields nothing from its first step.
  EXPECT_EQ(openLoop->startCoedge(), nullptr);
  OdIBrCoedge* cursor = nullptr;
  EXPECT_EQ(openLoop->nextCoedge(nullptr, cursor), nullptr);
  EXPECT_FALSE(openLoop->containsVertex(nullptr));
}

TEST(AcisTopology, ChainWalksEndOnCorruptCycles) {
  // Lumps and faces whose next references run into cycles that miss their first element.
  BuiltFace built;
  File& file = built.file;
  Lump* lumps[2] = {new Lump(&file), new Lump(&file)};
  // The chain runs from the built lump to lumps[0], then lumps[1] and back to lumps[0]. A walk
  // that waits only for its first element would never end.
  built.lump->setNext(lumps[0]);
  lumps[0]->setNext(lumps[1]);
  lumps[1]->setNext(lumps[0]);
  Face* faces[2] = {new Face(&file), new Face(&file)};
  built.face->setNext(faces[0]);
  faces[0]->setNext(faces[1]);
  faces[1]->setNext(faces[0]);
  built.partner->setPartner(built.partner); // a partner ring that misses the edge's coedge
  // Has to return despite both cycles, as it follows the lumps and their faces to number them.
  file.rebuildLists();
  // The built face and the two added ones are each listed once, however often the cycle could be
  // followed.
  EXPECT_EQ(file.faceList().size(), 3u);
  // From coedges[0] the ring leads to the partner, which now points to itself; counting stops
  // there with 2.
  EXPECT_EQ(built.edges[0]->partnerCount(), 2);
}

} // namespace
