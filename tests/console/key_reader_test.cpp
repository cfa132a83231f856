#include "key_reader.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string_view>
#include <thread>

#include "key_codes.hpp"

namespace {

// A reader on the read end of a pipe that the test writes into. A reader
// that waits for a key that never comes is stopped by the alarm.
class KeyReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    ::alarm(10);
    ASSERT_EQ(::pipe(ends_), 0);
    reader_.Fd = ends_[0];
  }
  void TearDown() override {
    ::close(ends_[0]);
    CloseInput();
    ::alarm(0);
  }

  void Send(std::string_view bytes) {
    ASSERT_EQ(::write(ends_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void CloseInput() {
    if (ends_[1] >= 0) ::close(ends_[1]);
    ends_[1] = -1;
  }

  std::string NextKeys(int count) {
    std::string keys;
    for (int index = 0; index < count; ++index) keys.push_back(NextKey(reader_));
    return keys;
  }

  int ends_[2] = {-1, -1};
  KeyReader reader_;
};

TEST_F(KeyReaderTest, SequenceSplitAcrossWritesWithinThePauseIsOneKey) {
  Send("\x1b[");
  std::thread rest([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Send("1~");
  });
  EXPECT_EQ(NextKeys(2), kHome);
  rest.join();
}

TEST_F(KeyReaderTest, LoneEscapeComesAfterThePause) {
  Send("\x1b");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(NextKeys(1), kEscape);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kEscapePauseMilliseconds));
  Send("[A");  // after the pause these are keys of their own
  EXPECT_EQ(NextKeys(2), "[A");
}

TEST_F(KeyReaderTest, KeyReadyTellsOnlyOfWholeKeys) {
  EXPECT_FALSE(KeyReady(reader_));
  Send("\x1b[1;5C");  // a key that is swallowed is no key waiting
  EXPECT_FALSE(KeyReady(reader_));
  Send("\x1b[");  // a sequence that stops short is dropped at the pause
  EXPECT_FALSE(KeyReady(reader_));
  Send("\x1b[D");
  EXPECT_TRUE(KeyReady(reader_));
  EXPECT_EQ(NextKeys(2), kLeft);
  EXPECT_FALSE(KeyReady(reader_));
}

TEST_F(KeyReaderTest, KeyReadyWaitsForTheRestOfABegunSequence) {
  Send("\x1b[");
  std::thread rest([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Send("D");
  });
  EXPECT_TRUE(KeyReady(reader_));
  rest.join();
  EXPECT_EQ(NextKeys(2), kLeft);
}

TEST_F(KeyReaderTest, EndOfInputIsEscapeForEverAndNoKeyWaiting) {
  Send("a\x1b");
  CloseInput();
  EXPECT_EQ(NextKeys(4), "a" + kEscape + kEscape + kEscape);
  EXPECT_FALSE(KeyReady(reader_));
}

}  // namespace
