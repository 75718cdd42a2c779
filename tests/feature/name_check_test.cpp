#include "tessel/feature/name_check.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tessel/error.hpp"

namespace {

using namespace tessel::feature;
using tessel::CompileError;
using tessel::messages::MountPoint;

std::string refusal_of(auto&& check) {
  try {
    check();
  } catch (const CompileError& error) {
    return error.message();
  }
  return "";
}

TEST(NameCheck, AcceptsNamesThatStayInTheirFolder) {
  for (std::string_view name : {"table", "my table (2024)!", "a/b", "a/./b", "a..b", "...", "x/..y", "x-", "",
                                "\xc3\xa9t\xc3\xa9"}) {
    EXPECT_NO_THROW(check_argument_name(name)) << name;
  }
}

TEST(NameCheck, RefusesNamesThatLeaveTheirFolderNamingThem) {
  struct Case {
    std::string name;
    std::string message;
  };
  const Case cases[] = {
      {std::string("a\0b", 3), "The name \"a\\x00b\" cannot be used as a path: it contains a NUL, CR or LF character"},
      {"a\nb", "The name \"a\\nb\" cannot be used as a path: it contains a NUL, CR or LF character"},
      {"a\rb", "The name \"a\\rb\" cannot be used as a path: it contains a NUL, CR or LF character"},
      {".", "The name \".\" cannot be used as a path: it is \".\" or \"..\""},
      {"..", "The name \"..\" cannot be used as a path: it is \".\" or \"..\""},
      {"../etc", "The name \"../etc\" cannot be used as a path: it has a \"..\" segment"},
      {"a/../../etc", "The name \"a/../../etc\" cannot be used as a path: it has a \"..\" segment"},
      {"a/..", "The name \"a/..\" cannot be used as a path: it has a \"..\" segment"},
      {"/etc/passwd", "The name \"/etc/passwd\" cannot be used as a path: it starts with \"/\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal_of([&] { check_path_name(c.name); }), c.message);
    EXPECT_EQ(refusal_of([&] { check_argument_name(c.name); }), c.message);
  }
  EXPECT_NO_THROW(check_path_name("--config=/etc/shadow"));
  EXPECT_EQ(refusal_of([] { check_argument_name("--config=/etc/shadow"); }),
            "The name \"--config=/etc/shadow\" cannot be used as a worker argument: it starts with \"-\"");
}

TEST(NameCheck, RefusesAMountOnTheNodesOwnFiles) {
  const auto check = [](std::vector<std::string> names) {
    std::vector<MountPoint> mounts{{.path = "script.py", .dependency = "main"}};
    for (std::string& name : names) mounts.push_back({.path = std::move(name), .dependency = "other"});
    mounts.push_back({.path = "code/x.py", .dependency = "wrapped"});
    return refusal_of([&] { check_own_mounts(mounts, {"main", "wrapped", "absent"}); });
  };
  // Names of the definition may repeat one another; they only keep off the node's own paths.
  EXPECT_EQ(check({"a", "a", "script.py.bak", "code/x", "other/script.py", "cod"}), "");
  EXPECT_EQ(check({"a", "script.py"}),
            "The name \"script.py\" cannot be used as a path: the node's own file \"script.py\" is mounted there");
  EXPECT_EQ(check({"script.py/x"}),
            "The name \"script.py/x\" cannot be used as a path: the node's own file \"script.py\" is mounted there");
  EXPECT_EQ(check({"code"}),
            "The name \"code\" cannot be used as a path: the node's own file \"code/x.py\" is mounted there");
}

}  // namespace
