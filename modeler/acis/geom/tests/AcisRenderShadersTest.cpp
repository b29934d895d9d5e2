/*
 * Writes shaders to a stream and reads them back, in text and binary, to pin the names, value
 * codes and error codes of the render shader records. One test walks the shader table, fills the
 * parameters of each kind and compares the bytes of a second write with those of the first. The
 * other feeds hand-written text to the reader and looks at the fields it fills, or at the code it
 * throws. Both own the shaders they get through unique_ptr.
 */
#include "modeler/acis/geom/Shader.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/geom/tests/AcisGeomRoundTrip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace ACIS;
using acistest::kRoundTripVersions;
using acistest::readBytes;
using acistest::writeBytes;

// Returns 0 when the action ends normally. An exception of another type is not caught here and
// fails the test.
OdInt32 codeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ABException& error) {
    return error.code();
  }
  return 0;
}

// If the reader throws, reset is never reached and the exception passes on to the caller, which
// codeOf relies on.
std::unique_ptr<Shader> readText(File& file, const std::string& text) {
  std::unique_ptr<Shader> shader;
  readBytes(text, 700, false, [&](AUXStreamIn& in) { shader.reset(readShader(&file, in)); });
  return shader;
}

// A string is stored as its length and then its characters: at("none") gives "@4 none ". The
// trailing space separates it from the next token.
std::string at(const char* text) {
  return "@" + std::to_string(std::strlen(text)) + " " + text + " ";
}

TEST(RenderShaders, EveryKindRoundTripsWithItsValues) {
  File file;
  // The table has no count; an entry with a null name ends it.
  for (const ShaderTable::Entry* entry = acisShaderNames(); entry->name; ++entry) {
    std::unique_ptr<Shader> shader(entry->create(&file));
    ASSERT_NE(shader, nullptr) << entry->name;
    EXPECT_STREQ(shader->factoryName(700).chars(), entry->name);
    // Every parameter gets a value of its own.
    double next = 1.0;
    for (const Shader::Parameter& parameter : shader->parameters()) {
      // The value pointer is untyped, so the code must choose the cast. What is left after the
      // four tested codes is written as a vector.
      if (parameter.code == Shader::kReal)
        *static_cast<double*>(parameter.value) = next;
      else if (parameter.code == Shader::kInteger || parameter.code == Shader::kFlag)
        *static_cast<OdInt32*>(parameter.value) = static_cast<OdInt32>(next);
      else if (parameter.code == Shader::kColor)
        *static_cast<ShaderColor*>(parameter.value) = ShaderColor{next, next + 0.25, next + 0.5};
      else
        *static_cast<OdGeVector3d*>(parameter.value) = OdGeVector3d(next, -next, 2 * next);
      // A third parameter that is a colour gets 3, 3.25, 3.5, so two swapped fields would change
      // the bytes.
      next += 1.0;
    }
    for (OdInt32 version : kRoundTripVersions)
      for (bool binary : {false, true}) {
        const std::string first =
            writeBytes(version, binary, [&](AUXStreamOut& out) { writeShader(*shader, out); });
        std::unique_ptr<Shader> copy;
        readBytes(first, version, binary,
                  [&](AUXStreamIn& in) { copy.reset(readShader(&file, in)); });
        ASSERT_NE(copy, nullptr);
        // Comparing bytes covers whatever the record stores without naming the fields of each
        // kind.
        EXPECT_EQ(writeBytes(version, binary, [&](AUXStreamOut& out) { writeShader(*copy, out); }),
                  first)
            << entry->name << " " << version;
      }
  }
  // "none" writes its name and nothing else.
  Shader_none none(&file);
  EXPECT_EQ(writeBytes(700, false, [&](AUXStreamOut& out) { writeShader(none, out); }), at("none"));
}

TEST(RenderShaders, NamesCodesAndUnknownEntries) {
  File file;
  // Shader names keep their case; parameter names do not.
  EXPECT_EQ(codeOf([&] { readText(file, at("Chrome")); }), 6);
  // Each entry is a name, a negative value code and the value; -2 precedes a real. The five
  // numbers differ, so a value put in the wrong field shows.
  const std::string mirror = at("mirror") + at("AMBIENT FACTOR") + "-2 0.1 " +
                             at("diffuse factor") + "-2 0.2 " + at("specular factor") + "-2 0.3 " +
                             at("Mirror Factor") + "-2 0.7 " + at("roughness") + "-2 0.5 ";
  auto shader = readText(file, mirror);
  auto& read = dynamic_cast<Shader_mirror&>(*shader);
  EXPECT_EQ(read.ambientFactor, 0.1);
  EXPECT_EQ(read.specularFactor, 0.3);
  EXPECT_EQ(read.mirrorFactor, 0.7);
  EXPECT_EQ(read.roughness, 0.5);
  // An entry the kind does not know is skipped by its code, and the next one reads right.
  const std::string distant = at("distant") + at("glow") + "-4 1 2 3 " + at("location") +
                              "-5 1 2 3 " + at("intensity") + "-2 0.5 " + at("to") + "-5 0 0 0 " +
                              at("shadows") + "-6 1 " + at("shadow resolution") + "-1 256 " +
                              at("shadow quality") + "-1 2 " + at("shadow softness") + "-2 1 ";
  auto light = readText(file, distant);
  auto& lit = dynamic_cast<Shader_distant&>(*light);
  // Had "glow" not used up its three numbers, the reader would be out of step here.
  EXPECT_EQ(lit.location, OdGeVector3d(1, 2, 3));
  // Still 0, so the 1 2 3 of "glow" did not land in the light's own colour.
  EXPECT_EQ(lit.color.red, 0.0);
  EXPECT_EQ(lit.shadowResolution, 256);
  // A code that is not a value kind throws 2.
  EXPECT_EQ(codeOf([&] { readText(file, at("plain") + at("color") + "-3 1 "); }), 2);
  // Chrome tells its entries by their codes, whatever their names.
  auto chrome = readText(file, at("chrome") + at("x") + "-2 0.25 " + at("y") + "-5 0 0 1 " +
                                   at("z") + "-4 1 0 0 ");
  auto& shiny = dynamic_cast<Shader_chrome&>(*chrome);
  // The real goes to mix, the vector to chromeVector and the colour to baseColor, although x, y
  // and z name none of them.
  EXPECT_EQ(shiny.mix, 0.25);
  EXPECT_EQ(shiny.chromeVector, OdGeVector3d(0, 0, 1));
  EXPECT_EQ(shiny.baseColor.red, 1.0);
}

} // namespace
