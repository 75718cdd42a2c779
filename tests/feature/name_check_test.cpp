/*
 * Pins down which names may serve as paths below a folder, and the exact text of each refusal. The
 * checks report by throwing CompileError, so refusal_of turns every outcome into a string that a
 * table row can hold. Single names go through check_path_name and check_argument_name, while
 * check_mounts compares the paths of a whole mount list.
 */
#include "tessel/feature/name_check.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tessel/error.hpp"

namespace {

using namespace tessel::feature;
using tessel::CompileError;
using tessel::messages::MountPoint;

// Gives the message of the CompileError that check throws, or an empty string when it returns
// normally, so a row with an empty message means the input is accepted. Another exception type
// passes through and fails the test.
std::string refusal_of(auto&& check) {
  try {
    check();
  } catch (const CompileError& error) {
    return error.message();
  }
  return "";
}

TEST(NameCheck, AcceptsNamesThatStayInTheirFolder) {
  // Dots matter only when a whole segment is "..", so "a..b", "..." and "x/..y" pass, as does a
  // dash that is not the first character.
  for (std::string_view name : {"table", "my table (2024)!", "a/b", "a/./b", "a..b", "...", "x/..y", "x-", "./x", "x/.",
                                "a//b", "\xc3\xa9t\xc3\xa9"}) {
    EXPECT_NO_THROW(check_argument_name(name)) << name;
  }
}

TEST(NameCheck, NormalisesPathsByDroppingEmptyAndDotSegments) {
  // "/a" becomes "a" because the slash follows an empty segment. The normalised form therefore no
  // longer shows that a path was absolute; that has to be checked on the raw name.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"x", "x"},           {"./x", "x"}, {"x/.", "x"}, {"a//b/", "a/b"},
      {"./a/./b/.", "a/b"}, {"", ""},     {"./", ""},   {"a..b/...", "a..b/..."},
      {"/a", "a"},
  };
  for (const auto& [path, normalised] : cases) EXPECT_EQ(normalised_path(path), normalised) << path;
}

TEST(NameCheck, RefusesNamesThatLeaveTheirFolderNamingThem) {
  struct Case {
    std::string name;
    std::string message;
  };
  // The explicit length 3 keeps the bytes from the NUL on, where a plain literal would end. "."
  // gets the message for dot names, while "./", which also normalises to nothing, gets the one for
  // the folder itself.
  const Case cases[] = {
      {std::string("a\0b", 3), "The name \"a\\0b\" cannot be used as a path: it contains a NUL, CR or LF character"},
      {"a\nb", "The name \"a\\nb\" cannot be used as a path: it contains a NUL, CR or LF character"},
      {"a\rb", "The name \"a\\rb\" cannot be used as a path: it contains a NUL, CR or LF character"},
      // Written with the escapes of every other error text: a combining mark and a control as \u{...}.
      {"e\xcc\x81\x01\n",
       "The name \"e\\u{301}\\u{1}\\n\" cannot be used as a path: it contains a NUL, CR or LF character"},
      {".", "The name \".\" cannot be used as a path: it is \".\" or \"..\""},
      {"..", "The name \"..\" cannot be used as a path: it is \".\" or \"..\""},
      {"../etc", "The name \"../etc\" cannot be used as a path: it has a \"..\" segment"},
      {"a/../../etc", "The name \"a/../../etc\" cannot be used as a path: it has a \"..\" segment"},
      {"a/..", "The name \"a/..\" cannot be used as a path: it has a \"..\" segment"},
      {"/etc/passwd", "The name \"/etc/passwd\" cannot be used as a path: it starts with \"/\""},
      {"", "The name \"\" cannot be used as a path: it is empty"},
      {"./", "The name \"./\" cannot be used as a path: it names the folder itself"},
      {".//.", "The name \".//.\" cannot be used as a path: it names the folder itself"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal_of([&] { check_path_name(c.name); }), c.message);
    EXPECT_EQ(refusal_of([&] { check_argument_name(c.name); }), c.message);
  }
  // The leading dash is refused for worker arguments but not for paths, and the slashes here are
  // not at the start.
  EXPECT_NO_THROW(check_path_name("--config=/etc/shadow"));
  EXPECT_EQ(refusal_of([] { check_argument_name("--config=/etc/shadow"); }),
            "The name \"--config=/etc/shadow\" cannot be used as a worker argument: it starts with \"-\"");
}

TEST(NameCheck, QuotesAHugeNameCutAfterItsFirstMebibyte) {
  // The name has 1 + 1048576 + 99 = 1048676 bytes. The quote keeps the first 1048576, a slash and
  // 1048575 letters, which leaves the 100 bytes that the message counts.
  const std::string name = "/" + std::string((1 << 20) + 99, 'a');
  const std::string message = refusal_of([&] { check_path_name(name); });
  EXPECT_EQ(message, "The name \"/" + std::string((1 << 20) - 1, 'a') +
                         "\"... (100 bytes more) cannot be used as a path: it starts with \"/\"");
}

TEST(NameCheck, RefusesTwoMountsAtOnePathOrOneInsideTheOther) {
  const auto check = [](std::vector<std::string> names) {
    std::vector<MountPoint> mounts{{.path = "script.py", .dependency = "main"}};
    for (std::string& name : names) mounts.push_back({.path = std::move(name), .dependency = "other"});
    // Added last, yet a clash with it still blames the input's name, so the node's own files take
    // precedence wherever they stand in the list.
    mounts.push_back({.path = "code/x.py", .dependency = "wrapped"});
    // Mounts whose dependency is listed here count as the node's own files; "absent" belongs to no
    // mount and must not matter.
    return refusal_of([&] { check_mounts(mounts, {"main", "wrapped", "absent"}); });
  };
  const std::string path = "cannot be used as a path: ";
  struct Case {
    std::vector<std::string> names;
    std::string message;
  };
  // Overlap goes by whole segments: "code/x" beside "code/x.py" passes, while "code" clashes.
  // Between two inputs the later one is refused and the earlier one is quoted as it was written,
  // such as "x/.".
  const Case cases[] = {
      {{"a", "b", "script.py.bak", "code/x", "other/script.py", "cod", "a-b", "a.b"}, ""},
      {{"a", "script.py"}, "The name \"script.py\" " + path + "the node's own file \"script.py\" is mounted there"},
      {{"./script.py"}, "The name \"./script.py\" " + path + "the node's own file \"script.py\" is mounted there"},
      {{"script.py/."}, "The name \"script.py/.\" " + path + "the node's own file \"script.py\" is mounted there"},
      {{"script.py/x"}, "The name \"script.py/x\" " + path + "the node's own file \"script.py\" is mounted there"},
      {{"code"}, "The name \"code\" " + path + "the node's own file \"code/x.py\" is mounted there"},
      {{".//code/"}, "The name \".//code/\" " + path + "the node's own file \"code/x.py\" is mounted there"},
      {{"x", "y", "x/."}, "The name \"x/.\" " + path + "another input of the node is mounted at \"x\""},
      {{"x/.", "y", "x"}, "The name \"x\" " + path + "another input of the node is mounted at \"x/.\""},
      {{"u.py", "u.py"}, "The name \"u.py\" " + path + "another input of the node is mounted at \"u.py\""},
      {{"d/e", "d"}, "The name \"d\" " + path + "another input of the node is mounted at \"d/e\""},
      {{"d", "a", "d/e/f"}, "The name \"d/e/f\" " + path + "another input of the node is mounted at \"d\""},
  };
  for (const Case& c : cases) EXPECT_EQ(check(c.names), c.message) << c.message;
}

}  // namespace
