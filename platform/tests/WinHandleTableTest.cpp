#include "platform/win32/WinHandleTable.h"
#include "platform/win32/WinHandleTableImpl.h"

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

// Once every id was given, the ids of closed handles are given again, each to its new object,
// while the open ones keep theirs; a table whose ids are all open gives none.
TEST(WinHandleTable, ClosedIdsAreGivenAgainOnceEveryIdWasGiven) {
  struct Numbered : lumdex::HandleObject {
    explicit Numbered(int n) : number(n) {}
    int number;
  };
  constexpr int kIds = 200; // more than a page
  lumdex::WinHandleTable table(kIds * lumdex::WinHandleTable::kIdStep);
  std::vector<std::uint32_t> ids;
  for (int i = 0; i < kIds; ++i)
    ids.push_back(table.add(HandleKind::Pen, std::make_shared<Numbered>(i)));
  ASSERT_EQ(ids.back(), kIds * lumdex::WinHandleTable::kIdStep);
  EXPECT_EQ(table.add(HandleKind::Pen, std::make_shared<Numbered>(-1)), 0u);
  // Close all but every tenth, then open as many again: every new id is a closed one.
  for (int i = 0; i < kIds; ++i)
    if (i % 10 != 0) {
      ASSERT_NE(table.remove(ids[i], {HandleKind::Pen}), nullptr);
    }
  for (int round = 0; round < 3; ++round) {
    std::vector<std::uint32_t> again;
    for (int i = 0; i < kIds - kIds / 10; ++i) {
      const std::uint32_t id = table.add(HandleKind::Brush, std::make_shared<Numbered>(1000 + i));
      ASSERT_NE(id, 0u) << "round " << round << ", handle " << i;
      ASSERT_NE(id % 40, 4u) << "an open pen's id was given again";
      again.push_back(id);
    }
    EXPECT_EQ(table.add(HandleKind::Brush, std::make_shared<Numbered>(-1)), 0u);
    for (int i = 0; i < kIds; i += 10) {
      const auto pen = std::static_pointer_cast<Numbered>(table.find(ids[i], HandleKind::Pen));
      ASSERT_NE(pen, nullptr);
      EXPECT_EQ(pen->number, i);
    }
    for (std::size_t i = 0; i < again.size(); ++i) {
      const auto brush =
          std::static_pointer_cast<Numbered>(table.find(again[i], HandleKind::Brush));
      ASSERT_NE(brush, nullptr);
      EXPECT_EQ(brush->number, 1000 + static_cast<int>(i));
      EXPECT_EQ(table.find(again[i], HandleKind::Pen), nullptr);
    }
    for (const std::uint32_t id : again)
      ASSERT_NE(table.remove(id, {HandleKind::Brush}), nullptr);
  }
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
