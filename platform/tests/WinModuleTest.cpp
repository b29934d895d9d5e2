/*
 * Checks two ways of reaching procedures at run time: a process table that code fills by name and
 * reads through the Win32 loader calls, and a lookup of symbols in the engine's own shared
 * objects. A table test registers a name with its procedures, loads it, looks them up through the
 * handle and frees the handle once per successful load. The tests do not unregister their names,
 * so each table test uses a different one.
 */
#include "platform/win32/module/WinModule.h"

#include "platform/win32/module/EngineModule.h"

#include <gtest/gtest.h>

namespace {

std::intptr_t answerOne() {
  return 1;
}

std::intptr_t answerTwo() {
  return 2;
}

TEST(ModuleTable, EntriesLoadByNameAndHandTheirProcedures) {
  lumdex::registerModule(u"lumdextest", {{"Answer", &answerOne}});
  HMODULE module = LoadLibraryW(u"LumdexTest.dll");
  ASSERT_NE(module, nullptr) << "names compare ignoring case and the .dll extension";
  // The folder is dropped with either kind of slash, so both paths reach the same entry. Each
  // successful load adds a reference, while GetModuleHandleW below adds none, as the number of
  // frees at the end shows.
  EXPECT_EQ(LoadLibraryW(u"C:\\Windows\\System32\\lumdextest"), module);
  EXPECT_EQ(LoadLibraryW(u"/usr/lib/lumdextest.DLL"), module);
  EXPECT_EQ(GetModuleHandleW(u"lumdextest"), module);

  const FARPROC procedure = GetProcAddress(module, "Answer");
  ASSERT_NE(procedure, nullptr);
  EXPECT_EQ(procedure(), 1);
  EXPECT_EQ(GetProcAddress(module, "Missing"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(GetProcAddress(nullptr, "Answer"), nullptr);

  // A test hook replaces the procedure.
  lumdex::setModuleProcedure(u"lumdextest", "Answer", &answerTwo);
  EXPECT_EQ(GetProcAddress(module, "Answer")(), 2);

  // Three loads, three frees; a fourth free fails.
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_FALSE(FreeLibrary(module));
  EXPECT_EQ(GetModuleHandleW(u"lumdextest"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST(ModuleTable, EntrySwitchedOffIsNotFound) {
  lumdex::registerModule(u"lumdexoff", {{"Answer", &answerOne}});
  HMODULE module = LoadLibraryW(u"lumdexoff");
  ASSERT_NE(module, nullptr);
  lumdex::setModuleEnabled(u"lumdexoff", false);
  // Cleared first, so that the code read afterwards must come from this call and not from an
  // earlier failure.
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"lumdexoff"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(module, "Answer"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  lumdex::setModuleEnabled(u"lumdexoff", true);
  EXPECT_NE(GetProcAddress(module, "Answer"), nullptr);
  EXPECT_TRUE(FreeLibrary(module));

  EXPECT_EQ(LoadLibraryW(u"nosuchlibrary"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_NE(GetModuleHandleW(nullptr), nullptr) << "the program's own module";
}

// The engine's own modules load from the build tree; a missing module or symbol gives null
// without stopping the program.
TEST(EngineModule, LoadsOwnModulesAndAnswersNullForMissingOnes) {
  EXPECT_NE(lumdex::engineModuleSymbol("lumdex_text.so", "lumdex_text_libraries"), nullptr);
  EXPECT_NE(lumdex::engineModuleSymbol("lumdex_clipper.so", "lumdex_gpc_clip_functions"), nullptr);
  EXPECT_EQ(lumdex::engineModuleSymbol("lumdex_text.so", "no_such_entry"), nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(lumdex::engineModuleSymbol("lumdex_missing.so", "entry"), nullptr);
  EXPECT_EQ(lumdex::engineModuleSymbol("lumdex_missing.so", "entry"), nullptr);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("lumdex_missing.so"), std::string::npos);
  // The first and last positions agree when the name was printed once. They would also agree at
  // npos with nothing printed, which the check before rules out.
  EXPECT_EQ(said.find("lumdex_missing.so"), said.rfind("lumdex_missing.so")) << "said once";
  EXPECT_EQ(lumdex::engineModuleSymbol(nullptr, "entry"), nullptr);
}

} // namespace
