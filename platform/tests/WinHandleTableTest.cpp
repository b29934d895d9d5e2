#include "platform/win32/WinHandleTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using lumdex::HandleKind;

TEST(WinHandleTable, HandlesAreKindCheckedAndNeverReused) {
  const auto object = std::make_shared<lumdex::HandleObject>();
  const std::uint32_t file = lumdex::addHandle(HandleKind::File, object);
  ASSERT_NE(file, 0u);
  EXPECT_EQ(file % 4, 0u);
  EXPECT_EQ(lumdex::findHandle(file, HandleKind::File), object);
  EXPECT_EQ(lumdex::findHandle(file, HandleKind::Font), nullptr);
  EXPECT_EQ(lumdex::removeHandle(file, {HandleKind::Font, HandleKind::Mapping}), nullptr);
  EXPECT_EQ(lumdex::removeHandle(file, {HandleKind::File}), object);
  EXPECT_EQ(lumdex::findHandle(file, HandleKind::File), nullptr);
  const std::uint32_t next = lumdex::addHandle(HandleKind::File, object);
  EXPECT_GT(next, file);
  lumdex::removeHandle(next, {HandleKind::File});
}

// A static destroyed after the table would be (made first, so destroyed last) still closes its
// handle at exit: an engine stopped from a static's destructor releases fonts and contexts.
TEST(WinHandleTableDeathTest, HandlesCloseFromStaticDestructorsAtExit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        struct Closer {
          std::uint32_t id = 0;
          ~Closer() {
            if (lumdex::removeHandle(id, {HandleKind::DeviceContext}))
              std::_Exit(0);
            std::_Exit(3);
          }
        };
        static Closer closer;
        closer.id =
            lumdex::addHandle(HandleKind::DeviceContext, std::make_shared<lumdex::HandleObject>());
        std::exit(1);
      },
      testing::ExitedWithCode(0), "");
}

} // namespace
