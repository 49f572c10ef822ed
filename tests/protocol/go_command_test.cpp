/*
 * Tests how the go command reads its limits, searchmoves and bad numbers, and how BeginGoSearch
 * opens a search session. SearchMoveTexts and Read pass words straight to ReadSearchRequest, so a
 * test can inspect the parsed SearchRequest without running a search. Read also swaps OutputSink
 * to capture the info strings the reader sends, then puts the old sink back. GoCommand tests send
 * whole go lines through Exec and return to the start position after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "api/engine_fixture.h"
#include "board/notation.h"
#include "base/engine_values.h"
#include "protocol/go_command.h"
#include "protocol/interpreter.h"
#include "protocol/run_command.h"
#include "search/root/root_search.h"
#include "search/search_control.h"
#include "search/time_control.h"

// The search moves a go line asks for, read as the interpreter reads them.
static std::vector<std::string> SearchMoveTexts(const std::string& go) {
  std::vector<char> line(go.begin(), go.end());
  line.push_back(0);
  // ReadSearchRequest expects the cursor just past the command word; skipping two characters
  // assumes the line begins with exactly "go".
  char* cursor = line.data() + 2;  // past "go"
  SearchRequest request;
  ReadSearchRequest(&cursor, &request);
  std::vector<std::string> texts;
  // The list ends at the first zero Move.
  for (const Move* m = request.searchMoves; *m; ++m) {
    char text[16];
    MoveToText(text, *m);
    // The first character MoveToText writes is dropped, leaving coordinate text such as e2e4 to
    // compare.
    texts.push_back(text + 1);
  }
  return texts;
}

class GoCommand : public EngineFixture {
 protected:
  void TearDown() override { Exec("position startpos"); }
};

// A go line's search takes the lines MultiPV asks for and runs in a session of the line's
// kind; a second go inside it is refused.
TEST_F(GoCommand, BeginGoSearchTakesMultiPVAndTheSessionKind) {
  struct Case {
    const char* words;
    int32_t lines;
    SearchModeKind mode;
  } cases[] = {
      {"depth 3", 1, SearchThinking},
      {"ponder wtime 1000 btime 1000", 3, SearchPondering},
      {"infinite", 20, SearchThinking},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    // BeginGoSearch copies the MultiPV global into request.lines; the global is set back to 1
    // after the loop.
    MultiPV = c.lines;
    std::string line = c.words;
    char* cursor = line.data();
    SearchRequest request;
    ASSERT_TRUE(BeginGoSearch(&cursor, &request));
    EXPECT_EQ(request.lines, c.lines);
    EXPECT_EQ(SearchMode.load(), c.mode);
    // The second go must fail whatever its words; EndSearchSession closes the session so the next
    // case can open one.
    std::string again = "depth 1";
    cursor = again.data();
    EXPECT_FALSE(BeginGoSearch(&cursor, &request));
    EndSearchSession();
  }
  MultiPV = 1;
}

TEST_F(GoCommand, SearchmovesKeepsOnlyLegalMovesOfTheGamePosition) {
  struct Case {
    const char* position;
    const char* go;
    std::vector<std::string> moves;
  } cases[] = {
      {"position startpos", "go depth 1 searchmoves e2e4 xx d2d4", {"e2e4", "d2d4"}},
      {"position startpos", "go searchmoves e7e5 e2e5 g1f3 depth 1", {"g1f3"}},
      {"position startpos moves e2e4", "go depth 1 searchmoves e7e5 e2e4", {"e7e5"}},
      {"position startpos", "go depth 1 e2e4", {}},
      {"position startpos", "go depth 1", {}},
  };
  // Unreadable words and moves that are illegal where they are played, such as e7e5 for White or
  // e2e4 for Black, are dropped. A move word without the searchmoves keyword is not a search move,
  // and after each go returns the mode is idle (0) again.
  for (const Case& c : cases) {
    Exec(c.position);
    EXPECT_EQ(Exec(c.go), 1);
    EXPECT_EQ(SearchMoveTexts(c.go), c.moves) << c.go;
    EXPECT_EQ(SearchMode.load(), 0) << c.go;
  }
}

TEST_F(GoCommand, SearchmovesWordsOfAnyLengthAndNumber) {
  Exec("position startpos");
  // The 100000-character word must be refused without overflow, and the many copies of e2e4 must
  // be kept only once, with d2d4 still taken after them.
  std::string line = "go depth 1 searchmoves " + std::string(100000, 'a');
  for (int i = 0; i < 1000; ++i) line += " e2e4";  // repeats beyond the list's room
  line += " d2d4";
  Exec(line);
  std::vector<std::string> moves = SearchMoveTexts(line);
  ASSERT_EQ(moves, (std::vector<std::string>{"e2e4", "d2d4"}));  // each move once
}

TEST_F(GoCommand, NodesLowerThePollInterval) {
  Exec("go nodes 5000");
  EXPECT_EQ(RootTime.nodeLimit, 5000);
  // A node limit of 5000 also caps PollInterval at 101. A later go without nodes clears the limit
  // back to 0.
  EXPECT_LE(PollInterval, 101u);
  Exec("go depth 1");
  EXPECT_EQ(RootTime.nodeLimit, 0);
}

namespace {

// Reads a go line's words (after "go") and keeps the info strings it sent.
struct ReadResult {
  SearchRequest request;
  std::vector<std::string> infos;
};

// This is where KeepInfo appends; Read points it at the current result before reading.
std::vector<std::string>* InfoLines;

void KeepInfo(const char* text) { InfoLines->push_back(text); }

ReadResult Read(const char* words) {
  ReadResult result;
  InfoLines = &result.infos;
  OutputSinkFn saved = OutputSink;
  OutputSink = KeepInfo;
  // The words and their terminator are copied into a writable buffer, because the reader moves the
  // cursor through the line and the interpreter splits lines in place.
  std::vector<char> line(words, words + strlen(words) + 1);
  char* cursor = line.data();
  ReadSearchRequest(&cursor, &result.request);
  OutputSink = saved;
  return result;
}

class GoRequest : public EngineFixture {};

TEST_F(GoRequest, EveryLimitIsKept) {
  SearchRequest r =
      Read("wtime 300 btime 400 winc 5 binc 6 movestogo 7 depth 30 movetime 900 nodes 5000 mate 3").request;
  // Each keyword sets its own bit in given. Infinite stays false because depth, movetime, nodes,
  // mate and the clock times each end a search, and ponder stays false because the word is absent.
  EXPECT_EQ(r.given,
            LimitWhiteTime | LimitBlackTime | LimitMovesToGo | LimitDepth | LimitMoveTime | LimitNodes | LimitMate);
  EXPECT_EQ(r.time[0], 300);
  EXPECT_EQ(r.time[1], 400);
  EXPECT_EQ(r.increment[0], 5);
  EXPECT_EQ(r.increment[1], 6);
  EXPECT_EQ(r.movesToGo, 7);
  EXPECT_EQ(r.depth, 30);
  EXPECT_EQ(r.moveTime, 900);
  EXPECT_EQ(r.nodes, 5000);
  EXPECT_EQ(r.mate, 3);
  EXPECT_FALSE(r.infinite);
  EXPECT_FALSE(r.ponder);
}

// A search must end by itself only when a limit says so; otherwise it runs until stopped.
TEST_F(GoRequest, WithoutAnEndingLimitTheSearchIsInfinite) {
  struct Case {
    const char* words;
    bool infinite, ponder;
  } cases[] = {
      {"", true, false},
      {"ponder", true, true},
      {"movestogo 30", true, false},
      {"winc 100", true, false},
      {"infinite depth 4", true, false},
      {"depth 4", false, false},
      {"btime 100", false, false},
      {"ponder wtime 100", false, true},
      {"mate 2", false, false},
  };
  // movestogo or winc alone ends nothing, so the search runs as infinite. Ponder is a separate
  // flag: with "ponder wtime 100" it is set while infinite is not.
  for (const Case& c : cases) {
    SearchRequest r = Read(c.words).request;
    EXPECT_EQ(r.infinite, c.infinite) << c.words;
    EXPECT_EQ(r.ponder, c.ponder) << c.words;
  }
}

// Bad numbers are named in an info string and brought into range; the search still runs.
TEST_F(GoRequest, BadNumbersAreNamedAndMended) {
  struct Case {
    const char* words;
    uint32_t given;
    int64_t value;  // of the one limit given
    const char* info;
  } cases[] = {
      {"wtime -50", LimitWhiteTime, 0, "out of range"},
      {"depth 0", LimitDepth, 1, "out of range"},
      {"depth 1000", LimitDepth, 99, "out of range"},
      {"movetime 0", LimitMoveTime, 1, "out of range"},
      {"nodes -5", LimitNodes, 1, "out of range"},
      {"nodes 99999999999999999999999", LimitNodes, int64_t(1) << 50, "out of range"},
      {"wtime 99999999999", LimitWhiteTime, INT32_MAX, "out of range"},
      {"depth 3 depth 5", LimitDepth, 5, "given twice"},
      {"depth x7", LimitDepth, 1, "needs a number"},
      {"wtime abc", LimitWhiteTime, 0, "needs a number"},
      {"wtime 4883.8", LimitWhiteTime, 4883, "not a whole number"},
      {"depth", 0, 0, "needs a number"},
  };
  // For example, depth 1000 is clamped to 99, a 23-digit node count saturates at 2^50, and wtime
  // 4883.8 keeps 4883. Only a bare "depth" with no number leaves given empty.
  for (const Case& c : cases) {
    ReadResult result = Read(c.words);
    const SearchRequest& r = result.request;
    EXPECT_EQ(r.given, c.given) << c.words;
    // Reads the field of the single limit that was given; with no bit set the value is 0.
    int64_t value = r.given == LimitWhiteTime  ? r.time[0]
                    : r.given == LimitDepth    ? r.depth
                    : r.given == LimitMoveTime ? r.moveTime
                    : r.given == LimitNodes    ? r.nodes
                                               : 0;
    EXPECT_EQ(value, c.value) << c.words;
    std::string infos;
    for (const std::string& line : result.infos) infos += line;
    EXPECT_NE(infos.find(c.info), std::string::npos) << c.words << ": " << infos;
  }
}

TEST_F(GoRequest, SearchmovesWithoutALegalMoveSearchesEveryMove) {
  ReadResult result = Read("depth 2 searchmoves e2e5 zz");
  // With no legal move left, the list is empty (its first entry is 0), and the last info names the
  // fallback.
  EXPECT_EQ(result.request.searchMoves[0], 0u);
  ASSERT_FALSE(result.infos.empty());
  EXPECT_NE(result.infos.back().find("every move is searched"), std::string::npos);
}

}  // namespace
