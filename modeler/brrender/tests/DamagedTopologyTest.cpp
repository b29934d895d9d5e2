// Solids whose face chain or coedge ring circles short of its start: every walk ends within the
// model's record count, and the shaded draw ends and says what it left out.
#include "modeler/brrender/OdBrepRendererImpl.h"

#include "modeler/br/OdBrBrep.h"
#include "modeler/br/OdBrEnums.h"
#include "modeler/br/OdBrTraverser.h"

#include "modeler/acis/file/File.h"
#include "modeler/acis/testsupport/AcisCorpus.h"
#include "modeler/acis/testsupport/AcisTestStreams.h"

#include "graphics/vectorise/testsupport/OdTestGiDrawRecorder.h"
#include "runtime/testsupport/TestSupport.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The SAT body of the corpus file that holds the line, with the line changed by `edit`.
std::string damagedBody(const std::string& file, const std::string& line,
                        const std::function<std::string(const std::string&)>& edit) {
  for (const std::string& sat : acistest::satBodiesFromDxf(LUMDEX_CORPUS_DIR "/" + file)) {
    std::istringstream in(sat);
    std::string out;
    bool found = false;
    for (std::string text; std::getline(in, text);) {
      if (!found && text.rfind(line, 0) == 0) {
        found = true;
        out += edit(text);
      } else {
        out += text + "\n";
      }
    }
    if (found)
      return out;
  }
  ADD_FAILURE() << "no body of " << file << " holds " << line;
  return {};
}

// A coedge's partner pointing into another coedge's ring.
std::string loopingPartnerRing() {
  const std::string line = "coedge $-1 -1 $-1 $80 $61 $64 $81 forward $26 $-1 #";
  return damagedBody("acadsharp/sample_AC1018_ascii.dxf", line, [](const std::string&) {
    return std::string("coedge $-1 -1 $-1 $80 $61 $49 $81 forward $26 $-1 #\n");
  });
}

// The swept surface's fourteenth line (a face) repeated five times: the records after it shift,
// and the shell's face chain runs into a cycle.
std::string loopingFaceChain() {
  const std::vector<std::string> bodies =
      acistest::satBodiesFromDxf(LUMDEX_CORPUS_DIR "/libredwg/2004/Surface.dxf");
  if (bodies.size() != 5u) {
    ADD_FAILURE() << "Surface.dxf holds " << bodies.size() << " bodies";
    return {};
  }
  std::istringstream in(bodies[3]);
  std::string out;
  int number = 0;
  for (std::string text; std::getline(in, text);) {
    const int copies = ++number == 14 ? 6 : 1;
    for (int i = 0; i < copies; ++i)
      out += text + "\n";
  }
  return out;
}

// Steps the traverser until it is done or has taken `limit` steps; the steps taken and whether a
// step answered 121.
struct Walk {
  std::size_t steps = 0;
  bool cut = false;
};
Walk walk(OdBrTraverser& traverser, std::size_t limit) {
  Walk result;
  while (!traverser.done() && result.steps < limit) {
    if (traverser.next() == brErrUnrecoverable)
      result.cut = true;
    ++result.steps;
  }
  return result;
}

struct Case {
  const char* name;
  std::string sat;
  // Faces the shaded draw gives: the partner ring's faces all walk; the shifted records leave no
  // face whose loops close.
  std::size_t shells;
};

std::vector<Case> damagedCases() {
  return {{"partner ring", loopingPartnerRing(), 6u}, {"face chain", loopingFaceChain(), 0u}};
}

// Every face, loop, coedge and partner walk of the model ends within the record count; the
// damaged ones answer 121 once.
TEST(DamagedTopology, EveryWalkEndsWithinTheRecordCount) {
  for (const Case& c : damagedCases()) {
    SCOPED_TRACE(c.name);
    ACIS::File file;
    ASSERT_TRUE(acistest::readModel(file, c.sat));
    const std::size_t limit = std::size_t(file.entityCount()) + 1;
    OdBrBrep brep;
    brep.setImplementation(&file);
    bool anyCut = false;
    const auto check = [&](OdBrTraverser& traverser) {
      const Walk w = walk(traverser, limit);
      EXPECT_TRUE(traverser.done()) << "still walking after " << w.steps << " steps";
      anyCut = anyCut || w.cut;
    };
    OdBrBrepFaceTraverser faces;
    ASSERT_EQ(faces.setBrep(brep), eOk);
    for (std::size_t f = 0; !faces.done() && f < limit; ++f, faces.next()) {
      OdBrFaceLoopTraverser loops;
      if (loops.setFace(faces.getFace()) != eOk)
        continue;
      for (std::size_t l = 0; !loops.done() && l < limit; ++l, loops.next()) {
        OdBrLoopEdgeTraverser coedges;
        if (coedges.setLoop(loops.getLoop()) != eOk)
          continue;
        for (std::size_t e = 0; !coedges.done() && e < limit; ++e, coedges.next()) {
          OdBrEdgeLoopTraverser partners;
          if (partners.setEdgeAndLoop(coedges) == eOk)
            check(partners);
        }
        coedges.restart();
        check(coedges);
      }
      loops.restart();
      check(loops);
    }
    faces.restart();
    check(faces);
    OdBrBrepComplexTraverser complexes;
    ASSERT_EQ(complexes.setBrep(brep), eOk);
    for (std::size_t k = 0; !complexes.done() && k < limit; ++k, complexes.next()) {
      OdBrComplexShellTraverser shells;
      if (shells.setComplex(complexes.getComplex()) != eOk)
        continue;
      for (std::size_t s = 0; !shells.done() && s < limit; ++s, shells.next()) {
        OdBrShellFaceTraverser shellFaces;
        if (shellFaces.setShell(shells.getShell()) == eOk)
          check(shellFaces);
      }
    }
    EXPECT_TRUE(anyCut);
  }
}

// The shaded draw ends, draws the faces it can walk and reports the damage to its caller, which
// tells the user; nothing goes to the system services, which no user reads.
TEST(DamagedTopology, ShadedDrawEndsAndReportsTheDamage) {
  OdStaticRxObject<OdTestSystemServices> services;
  const OdTestServicesScope scope(&services);
  for (const Case& c : damagedCases()) {
    SCOPED_TRACE(c.name);
    services.m_warnings.clear();
    ACIS::File file;
    ASSERT_TRUE(acistest::readModel(file, c.sat));
    OdBrBrep brep;
    brep.setImplementation(&file);
    OdBrepRendererImpl renderer;
    renderer.attachBrep(&brep);
    OdTestGiDrawRecorder recorder;
    EXPECT_TRUE(renderer.drawBrep(&recorder.draw(), OdBrepRenderer::kDrawShells));
    std::size_t shells = 0;
    for (const OdTestGiPrimitive& p : recorder.m_primitives)
      shells += p.kind == "shell" ? 1 : 0;
    EXPECT_EQ(shells, c.shells);
    EXPECT_NE(renderer.damageReport().findSubstring(u"Damaged solid"), -1);
    EXPECT_TRUE(services.m_warnings.empty());
    // Another mode reports what it met itself.
    EXPECT_TRUE(renderer.drawBrep(&recorder.draw(), OdBrepRenderer::kDrawEdges));
    EXPECT_TRUE(renderer.damageReport().isEmpty());
  }
}

} // namespace
