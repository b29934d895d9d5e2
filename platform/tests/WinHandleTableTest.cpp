#include "platform/win32/WinHandleTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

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

// Handles kept open among many closed ones (whose ids are never given again) stay found, each
// with its own object and kind, and the closed ones stay gone.
TEST(WinHandleTable, KeptHandlesSurviveTheClosingOfTheirNeighbours) {
  struct Numbered : lumdex::HandleObject {
    explicit Numbered(int n) : number(n) {}
    int number;
  };
  std::vector<std::uint32_t> ids;
  for (int i = 0; i < 1000; ++i)
    ids.push_back(lumdex::addHandle(i % 2 ? HandleKind::Pen : HandleKind::Brush,
                                    std::make_shared<Numbered>(i)));
  for (int i = 0; i < 1000; ++i) {
    if (i % 97 == 0)
      continue;
    ASSERT_NE(lumdex::removeHandle(ids[i], {HandleKind::Pen, HandleKind::Brush}), nullptr);
  }
  for (int i = 0; i < 1000; ++i) {
    const HandleKind kind = i % 2 ? HandleKind::Pen : HandleKind::Brush;
    const auto found = lumdex::findHandleAs<Numbered>(lumdex::handleOf<void*>(ids[i]), kind);
    HandleKind kindFound{};
    if (i % 97 == 0) {
      ASSERT_NE(found, nullptr) << i;
      EXPECT_EQ(found->number, i);
      EXPECT_TRUE(lumdex::handleKind(ids[i], kindFound));
      EXPECT_EQ(kindFound, kind);
    } else {
      EXPECT_EQ(found, nullptr) << i;
      EXPECT_FALSE(lumdex::handleKind(ids[i], kindFound)) << i;
    }
  }
  // An id between two handles, or past the last one, names nothing.
  EXPECT_EQ(lumdex::findHandle(ids[0] + 1, HandleKind::Brush), nullptr);
  EXPECT_EQ(lumdex::findHandle(ids.back() + 4000, HandleKind::Pen), nullptr);
  for (int i = 0; i < 1000; i += 97)
    EXPECT_NE(lumdex::removeHandle(ids[i], {HandleKind::Pen, HandleKind::Brush}), nullptr);
}

// Threads that open, look up and close handles side by side each find their own objects.
TEST(WinHandleTable, ThreadsOpenFindAndCloseSideBySide) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &failures] {
      std::vector<std::pair<std::uint32_t, std::shared_ptr<lumdex::HandleObject>>> open;
      for (int round = 0; round < kRounds; ++round) {
        auto object = std::make_shared<lumdex::HandleObject>();
        const std::uint32_t id = lumdex::addHandle(HandleKind::Region, object);
        open.emplace_back(id, object);
        // Every third round closes the oldest handle still open.
        if (round % 3 == 2) {
          const auto [oldest, kept] = open.front();
          open.erase(open.begin());
          if (lumdex::removeHandle(oldest, {HandleKind::Region}) != kept ||
              lumdex::findHandle(oldest, HandleKind::Region) != nullptr)
            ++failures[t];
        }
        if (lumdex::findHandle(id, HandleKind::Region) != object ||
            lumdex::findHandle(open.front().first, HandleKind::Region) != open.front().second)
          ++failures[t];
      }
      for (const auto& [openId, openObject] : open)
        if (lumdex::removeHandle(openId, {HandleKind::Region}) != openObject)
          ++failures[t];
    });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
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
